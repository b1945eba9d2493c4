// An animator: float and bool parameters that behaviours set, and the clip its
// `controller` names, played on the object's parts every frame while it is enabled.
//
// NOTE: the clips are our own, made from a few sines rather than keyframes:
//   "walk"  a figure's legs and arms swing (a person's "LegL"/"LegR"/"ArmL"/"ArmR",
//           a four-legged animal's "LegFL".."LegBR", or a calf's "FrontLegs" and
//           "HindLegs" as two pairs), with a small bob, at a pace
//           that follows how fast the object really moves over the ground (not
//           counting what its parent carries it: a rider stands); still, it
//           breathes and sways a little. "velocity x" = 3 runs (longer, wider steps),
//           and a figure that moves backwards swings backwards. While one of `held`
//           is shown, the arms hold it out in front.
//   "unload", "tip"  the object tips about its x axis through `pivot` (in its own
//           space) to `reach` degrees over `seconds`, and swings there while it
//           pours, so long as the animator is enabled. When `parts` names objects,
//           they tip about that hinge instead and the object stays: a trailer's pose
//           belongs to its physics body, so it tips its bed and load. Below a named
//           part, objects named "Wheel..." and "Drawbar" stay where they are.
//   "fill"  each time the object is shown, it (or its `parts`) rises `reach` metres
//           into place over `seconds` (a negative reach sinks into it), then stands.
// The parts are found once, at the first frame the animator plays: the objects below
// it by name, not looking inside objects that have an animator of their own. Clips
// only turn and place the parts they move: give them looks, not physics bodies or
// colliders, and game logic and physics run as they would without them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace furrow {

class Animator : public Behaviour {
  FURROW_BEHAVIOUR(Animator)

 public:
  std::string controller;        // the clip the figure plays ("walk", "unload", "tip", "fill"), or none
  std::vector<ObjectRef> held;   // walk: things carried in the hands
  std::vector<ObjectRef> parts;  // tip and fill: what moves, when not the object itself
  Vec3 pivot{};                  // tip: the hinge, in the object's own space
  float reach = 0;               // tip: degrees; fill: metres (0 takes the clip's own)
  float seconds = 0;             // tip and fill: how long the move takes (0 takes the clip's own)

  // Whether `controller` can name this clip (an empty name plays none, and is fine too).
  static bool has_clip(std::string_view name);
  static constexpr std::string_view kClipNames = "walk, unload, tip, fill";

  // Parameters a figure never set read as 0 / false.
  void set_float(std::string_view name, float v);
  float get_float(std::string_view name) const;
  void set_bool(std::string_view name, bool v);
  bool get_bool(std::string_view name) const;

  // The walk's pace: the smoothed ground speed, metres per second (negative backwards).
  float pace() const { return pace_; }

 protected:
  void on_enable() override;
  void on_update() override;

 private:
  enum class Clip { None, Walk, Tip, Fill };
  struct Part {
    ObjectRef object;
    Vec3 position;  // at rest, in its parent's space
    Quat rotation;
    Vec3 hinge{}, axis{1, 0, 0};  // tip: the hinge line, in the same space
  };
  // The walk's parts, each kept with its pose at rest.
  struct Rig {
    std::vector<Part> legs_left, legs_right, arms_left, arms_right, heads, tails, roots;
    std::vector<Part> held;
    bool four_legged = false;
  };

  void bind();
  void walk(float dt);
  void tip(float dt);
  void fill(float dt);

  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;

  Clip clip_ = Clip::None;
  bool bound_ = false;
  Rig rig_;
  std::vector<Part> parts_;  // tip and fill: what moves
  Vec3 last_position_{};     // walk: where it stood at the last frame, in its parent's space
  float pace_ = 0;
  double cycles_ = 0;  // walk: strides taken (each a step of each foot)
  float clock_ = 0;    // seconds the clip has played since it was enabled (tip, fill) or made (walk)
  float idle_offset_ = 0;
  bool settled_ = false;  // fill: in place, nothing more to do
};

}  // namespace furrow
