// Tweens: the alpha of a canvas group or image, the local scale, or the X
// scale of an object, moved towards a value over a duration of scaled time,
// all with one easing. They run in the frame's animate stage (after routines),
// keep running while the object is inactive, and end with the object.
//
// NOTE: one tween per property of an object. A new one replaces the running one
// from wherever that one had got to (scale and X scale count as one property).
// So a menu that fades its overlay out and, a moment later, in again ends opaque.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/World.h"

namespace furrow {

enum class TweenProperty { Alpha, Scale };

// The easing every tween uses: quadratic ease-out, 0 at 0 and 1 at 1; t is clamped to 0..1.
float default_ease(float t);

class TweenSystem final : public FrameSystem {
 public:
  // Installs itself in the world (frame system and service).
  void attach(World& world);

  // Fades the object's canvas group, else its image, else its text, to `to`.
  // A duration of 0 or less sets the value at once.
  void alpha(SceneObject& obj, float to, float seconds);
  void scale(SceneObject& obj, Vec3 to, float seconds);
  void scale_x(SceneObject& obj, float to, float seconds);

  bool running(const SceneObject& obj, TweenProperty property) const;
  std::size_t count() const { return tweens_.size(); }

  void animate(World& world) override;

 private:
  enum class Kind { Alpha, Scale, ScaleX };
  struct Tween {
    ObjectId object;
    Kind kind;
    float* alpha;  // inside the faded component, for Alpha
    Vec3 from, to;
    double start;
    float duration;
  };
  static TweenProperty property_of(Kind k) { return k == Kind::Alpha ? TweenProperty::Alpha : TweenProperty::Scale; }
  void start(World& world, Tween t);
  static void step(SceneObject& obj, const Tween& t, float eased);

  std::vector<Tween> tweens_;
};

// What game code calls; each reaches the object's world's tween system.
void tween_alpha(SceneObject& obj, float to, float seconds);
void tween_scale(SceneObject& obj, Vec3 to, float seconds);
void tween_scale_x(SceneObject& obj, float to, float seconds);

}  // namespace furrow
