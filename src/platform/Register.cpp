/*
 * Hands the reflection registry the type descriptors of the platform's UI, physics, rendering,
 * navigation, audio and vehicle classes, among others, so that code working from types() can find
 * them once register_platform_types() has run.
 */
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Reflection.h"
#include "platform/minimap/Minimap.h"
#include "platform/nav/PathFollower.h"
#include "platform/physics/Physics.h"
#include "platform/render/FieldWork.h"
#include "platform/render/Particles.h"
#include "platform/render/Renderers.h"
#include "platform/scene/SceneLink.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/Wheels.h"

namespace furrow {

// The list is written out by hand: a class left off it isn't added here, so a new platform type
// needs both its include above and its line below.
void register_platform_types() {
  // The braces form one list of const TypeInfo pointers, which lets a single loop take otherwise
  // unrelated classes; add() is called in the order written.
  for (const TypeInfo* t : {
           &Button::static_type(),
           &Canvas::static_type(),
           &CanvasGroup::static_type(),
           &RectLayout::static_type(),
           &Text::static_type(),
           &Image::static_type(),
           &RawImage::static_type(),
           &Slider::static_type(),
           &RigidBody::static_type(),
           &Collider::static_type(),
           &ConfigurableJoint::static_type(),
           &MeshRenderer::static_type(),
           &SkinnedMeshRenderer::static_type(),
           &ParticleEmitter::static_type(),
           &FieldWork::static_type(),
           &Camera::static_type(),
           &Animator::static_type(),
           &MinimapController::static_type(),
           &MinimapMarker::static_type(),
           &PathFollower::static_type(),
           &DrivingButton::static_type(),
           &VehicleController::static_type(),
           &TrailerWheels::static_type(),
           &FollowCamera::static_type(),
           &EngineSound::static_type(),
           &AudioSource::static_type(),
           &SceneLink::static_type(),
       })
    types().add(*t);
}

}  // namespace furrow
