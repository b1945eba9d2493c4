/*
 * Turns the tractor's trigger contacts into mission steps. on_trigger_enter matches the touched
 * object's tag or name and passes it to one handler, which switches cameras, effects, figures and
 * markers and reports through the shared gameplaycontroller. Some stages continue in routines:
 * after a mission point ResetTractor releases the vehicle again, and after the wheat drop
 * MissionComplete ends the level. The counters c and d carry the farmer and milk stages from one
 * contact to the next, up to the hand-over to the bus.
 */
#include "gameplay/tractorCon.h"

#include "gameplay/Human_Controller.h"
#include "gameplay/MapCamera.h"
#include "gameplay/VehicleTerms.h"
#include "gameplay/movetoward.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/nav/PathFollower.h"
#include "platform/render/Renderers.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

// bus_arrives and park_at_loader schedule Deavtivate by its string name, so the name registered
// here and the strings there have to stay the same.
void tractorCon::reflect(Reflector<tractorCon>& r) {
  r.field("RBB", &tractorCon::RBB)
      .field("gpc", &tractorCon::gpc)
      .field("ParticlesGrains", &tractorCon::ParticlesGrains)
      .field("QuadGrains", &tractorCon::QuadGrains, Required)
      .field("Arrow", &tractorCon::Arrow)
      .field("cylinder", &tractorCon::cylinder)
      .field("wheatDropCamera", &tractorCon::wheatDropCamera)
      .field("targetet", &tractorCon::targetet)
      .field("m_Transform", &tractorCon::m_Transform)
      .field("cam1", &tractorCon::cam1)
      .field("cam2", &tractorCon::cam2)
      .field("animalfal", &tractorCon::animalfal)
      .field("animal", &tractorCon::animal)
      .field("bus", &tractorCon::bus)
      .field("trali", &tractorCon::trali)
      .field("f1", &tractorCon::f1)
      .field("f2", &tractorCon::f2)
      .field("cm", &tractorCon::cm)
      .field("co1", &tractorCon::co1)
      .field("co2", &tractorCon::co2)
      .field("cd1", &tractorCon::cd1)
      .field("cd2", &tractorCon::cd2)
      .field("tc", &tractorCon::tc)
      .field("cf", &tractorCon::cf)
      .field("Farmer", &tractorCon::Farmer)
      .field("Farmer2", &tractorCon::Farmer2)
      .field("chase_cam", &tractorCon::chase_cam)
      .field("minimap", &tractorCon::minimap)
      .field("mapcanvas", &tractorCon::mapcanvas)
      .field("c", &tractorCon::c)
      .field("d", &tractorCon::d)
      .field("s1", &tractorCon::s1)
      .field("s2", &tractorCon::s2)
      .field("Can1", &tractorCon::Can1)
      .field("Can2", &tractorCon::Can2)
      .field("effect1", &tractorCon::effect1)
      .field("effect2", &tractorCon::effect2)
      .field("effect3", &tractorCon::effect3)
      .field("HitchSound", &tractorCon::HitchSound)
      .field("LoadSound", &tractorCon::LoadSound)
      .field("UnloadSound", &tractorCon::UnloadSound)
      .field("Back", &tractorCon::Back)
      .field("Attach", &tractorCon::Attach)
      .field("Plogh", &tractorCon::Plogh)
      .field("Water", &tractorCon::Water)
      .field("Seeder", &tractorCon::Seeder)
      .field("pflug", &tractorCon::pflug)
      .field("CheckPoint", &tractorCon::CheckPoint)
      .field("CheckPoint2", &tractorCon::CheckPoint2)
      .field("Mission", &tractorCon::Mission)
      .field("Complete", &tractorCon::Complete)
      .field("A1", &tractorCon::A1)
      .field("FieldC", &tractorCon::FieldC)
      .field("Loader", &tractorCon::Loader)
      .field("DropWheat", &tractorCon::DropWheat)
      .field("WheatSmall", &tractorCon::WheatSmall)
      .operation("StopVehicle", &tractorCon::StopVehicle)
      .operation("StartVehicle", &tractorCon::StartVehicle)
      .operation("Deavtivate", &tractorCon::Deavtivate);
}
FURROW_IMPLEMENT(tractorCon)

const std::vector<tractorCon::HitchPose>& tractorCon::hitch_poses() {
  // Tested in this order.
  static const std::vector<HitchPose> poses{
      {"Plogh", {-0.026f, -1.062f, -3.0f}, {0, 0, 0}},
      {"Water", {0, -0.65f, -4.0f}, {0, 0, 0}},
      {"pflug", {0, -1.25f, -3.7f}, {0, 180, 0}},
      {"Seeder", {-0.12f, -0.87f, -3.25f}, {0, 180, 0}},
  };
  return poses;
}

namespace {

// Position first, then rotation.
void move_to(Transform& t, const Transform& goal) {
  t.set_position(goal.position());
  t.set_rotation(goal.rotation());
}

// For a wheat drop this flag is more than display: drop_wheat reads it to tell whether the drop
// has already been used.
void marker_off(SceneObject& o) { o.require_component<MinimapMarker>().marker_active = false; }

// Only the collider goes off; the object stays active, so its children and renderers can still be
// shown.
void trigger_off(SceneObject& o) { o.require_component<Collider>().set_enabled(false); }

// The unloading arm (child 1) goes back to no rotation after a stage.
void straighten_arm(SceneObject& tractor) { tractor.require_child(1).transform().set_rotation(Quat::identity()); }

}  // namespace

void tractorCon::on_start() {
  // Replaces whatever the scene data put in m_Transform; tractor() and the arm lookups depend on
  // it being this object.
  m_Transform = object();
  m_Transform.set_field_name("m_Transform");
  // The flag is static and outlives the object, so without this reset a value set in an earlier
  // level would carry over.
  CollectCheckPoint = false;
}

void tractorCon::on_update() {
  gameplaycontroller& gc = *gameplaycontroller::instance;
  if (!gc.ShowBtn) return;
  // ShowBtn acts as a one-time request: clearing it here means one request shows the quad once,
  // not on every update.
  gc.ShowBtn = false;
  QuadGrains->set_active(true);
}

// The first test that matches decides; nothing further is tested.
void tractorCon::on_trigger_enter(SceneObject& other) {
  const std::string& tag = other.tag();
  const std::string& name = other.name();
  // Order matters when an object fits several tests. One named A1 that also carries the Complete
  // tag completes the mission here, because the tag is tested before the name.
  if (tag == Back) {
    hitch(other);
  } else if (tag == CheckPoint && CollectCheckPoint) {
    // Hiding the checkpoint keeps it from counting twice. While CollectCheckPoint is off the
    // branch is skipped, so the checkpoint stays in place and can count on a contact after the
    // flag is set.
    other.set_active(false);
    gameplaycontroller::instance->CheckpointCounter += 1;
  } else if (tag == CheckPoint2 && CollectCheckPoint) {
    trigger_off(other);  // stays visible
    gameplaycontroller::instance->CheckpointCounter += 1;
  } else if (tag == Mission) {
    reach_mission_point(other);
  } else if (tag == Complete) {
    gameplaycontroller::instance->MissionCompete = true;
  } else if (name == A1) {
    bus_arrives(other);
  } else if (tag == "l1") {
    farmer_fetches_can(other);
  } else if (tag == "milk") {
    can_delivered();
  } else if (name == FieldC) {
    field_reached(other);
  } else if (name == Loader) {
    park_at_loader(other);
  } else if (tag == DropWheat) {
    drop_wheat(other);
  } else if (tag == WheatSmall) {
    small_wheat(other);
  }
}

// Leaving the field stops the grain particles that field_reached turned on.
void tractorCon::on_trigger_exit(SceneObject& other) {
  if (other.name() == "FieldC") ParticlesGrains->set_active(false);
}

// T1. The tag changes first, so an implement hitches only once. A name that is
// not in the pose table is still joined, in the pose it had when touched.
void tractorCon::hitch(SceneObject& implement) {
  implement.set_tag(Attach);
  // Parenting has to come before the pose loop, because the local values in the table are relative
  // to the tractor. The true argument keeps the pose the implement had when touched, which is what
  // an implement missing from the table ends up with.
  implement.transform().set_parent(&object(), true);
  Arrow->set_active(false);
  for (const HitchPose& pose : hitch_poses()) {
    if (implement.name() != pose.name) continue;
    effect1->set_active(false);
    // An implement named Water skips the first entry and takes the second: no rotation, position
    // (0, -0.65, -4).
    implement.transform().set_local_euler(pose.rotation);
    implement.transform().set_local_position(pose.position);
    break;
  }
  // The joint is connected after the pose is set, so it links the two bodies in their final
  // arrangement.
  implement.require_component<ConfigurableJoint>().set_connected_body(&object().require_component<RigidBody>());
  AudioSource::play(HitchSound);
}

// T4.
void tractorCon::reach_mission_point(SceneObject& point) {
  // Besides stopping the tractor, this stores its body in RBB, which StartVehicle uses when
  // ResetTractor finishes 7 s later.
  StopVehicle();
  // The parking pose comes from the point's first child, so the tractor can stand somewhere other
  // than the point itself.
  move_to(tractor(), point.require_child(0).transform());
  Arrow->set_active(false);
  cam1->set_active(false);
  cam2->set_active(true);
  ParticlesGrains->set_active(true);
  gameplaycontroller::instance->ShowMap = true;
  // With the collider off, the point can't start a second ResetTractor while the first is still
  // waiting.
  trigger_off(point);
  effect1->set_active(false);
  effect2->set_active(true);
  marker_off(point);
  start_routine(ResetTractor());
}

// T6. The bus parks on its arrival point and the animals start walking.
void tractorCon::bus_arrives(SceneObject& a1) {
  a1.require_component<MeshRenderer>().set_enabled(false);
  effect1->set_active(false);
  cam1->set_active(false);
  cam2->set_active(true);
  take_control_and_freeze(*bus);
  bus->transform().set_rotation(a1.transform().rotation());
  bus->transform().set_position(a1.transform().position());
  // trali only gets the rotation; its position is not set here.
  trali->transform().set_rotation(a1.transform().rotation());
  // Each index of animal needs a partner in animalfal; require_entry does the lookup and is given
  // the list's name. Extra animalfal entries are left alone.
  for (int i = 0; i < static_cast<int>(animal.size()); ++i) {
    require_entry(animalfal, i, "animalfal")->set_active(false);
    animal[static_cast<std::size_t>(i)]->set_active(true);
  }
  // A separate pass, so no animal sets off before all of them are active.
  for (ObjectRef& a : animal) a->require_component<PathFollower>().set_enabled(true);
  marker_off(a1);
  gameplaycontroller::instance->ShowMap = true;
  // Deavtivate takes no argument, so the object to hide is passed to it through this member.
  targetet = a1;
  effect2->set_active(true);
  // The point stays active until the delayed call, so its collider goes off now to prevent a
  // second arrival in that half second.
  trigger_off(a1);
  call_later("Deavtivate", 0.5f);
}

// T7. First contact: c 0 -> 2; second: 2 -> 3; later ones only the common steps.
void tractorCon::farmer_fetches_can(SceneObject& stage) {
  Can1->set_active(false);
  Can2->set_active(true);
  log_line("c=" + std::to_string(c));
  marker_off(stage);
  Farmer->require_component<SkinnedMeshRenderer>().set_enabled(false);
  Farmer2->require_component<SkinnedMeshRenderer>().set_enabled(true);
  f2->set_active(true);
  effect1->set_active(false);
  effect2->set_active(true);
  // f2 is placed where f1 stands at this moment, so the second figure appears in the first one's
  // place.
  move_to(f2->transform(), f1->transform());
  if (c == 0) {
    cm->set_active(true);
    co1->set_active(false);
    // Setting 1 makes the c == 2 test below fail on this same contact; the increment at the end
    // then leaves 2, ready for the next one.
    c = 1;
  }
  // On the second contact c leaves here as 3, and as it only grows from there, neither block runs
  // again.
  if (c == 2) {
    cm->set_active(true);
    co2->set_active(false);
  }
  c += 1;
}

// T8. Same counting scheme as T7; the second contact hands over to the bus.
void tractorCon::can_delivered() {
  // Reverses the renderer, can and effect switches of farmer_fetches_can, so the two handlers can
  // alternate. f1 is made active on each contact, while f2 is left alone until the hand-over
  // below.
  Farmer2->require_component<SkinnedMeshRenderer>().set_enabled(false);
  Farmer->require_component<SkinnedMeshRenderer>().set_enabled(true);
  f1->set_active(true);
  effect1->set_active(true);
  effect2->set_active(false);
  Can1->set_active(true);
  Can2->set_active(false);
  if (d == 0) {
    cm->set_active(false);
    cd1->set_active(true);
    // d goes from 0 to 1 here and to 2 at the end, so the hand-over has to wait for the second
    // contact.
    d = 1;
  }
  if (d == 2) {
    cm->set_active(false);
    cd2->set_active(true);
    // The controllers are disabled as well as the objects hidden: a further milk contact makes f1
    // active again, and its controller then stays off.
    f1->require_component<Human_Controller>().set_enabled(false);
    f2->require_component<Human_Controller>().set_enabled(false);
    f2->require_component<movetoward>().set_enabled(false);
    f2->set_active(false);
    f1->set_active(false);
    // Control, minimap target, map canvas and chase camera all move to the bus together, so that
    // the views follow the vehicle the player now drives.
    bus->require_component<VehicleController>().player_control = true;
    tc->set_active(true);
    cf->set_active(false);
    minimap->require_component<MapCamera>().Target = bus;
    mapcanvas->set_player(&*bus);
    chase_cam->require_component<FollowCamera>().set_target(&*bus);
    cylinder->set_active(true);
    effect3->set_active(true);
    // Undoes the effect1 switch made at the top of this method; effect3 takes its place from the
    // hand-over on.
    effect1->set_active(false);
  }
  d += 1;
}

// T9. In level 5 the field starts the farmer scene; elsewhere only the grain particles.
void tractorCon::field_reached(SceneObject& field) {
  // In this level the field object is hidden, so it gives no further contact. In other levels it
  // stays active, and each entry turns the particles on again.
  if (gpc->currentMission == 5) {
    Farmer->require_component<SkinnedMeshRenderer>().set_enabled(false);
    field.set_active(false);
    cam1->set_active(false);
    cam2->set_active(true);
    f2->set_active(true);
    move_to(f2->transform(), f1->transform());
  }
  ParticlesGrains->set_active(true);
  // The marker belongs to the field's parent, which stays active when the field itself is hidden.
  marker_off(field.require_parent());
}

// T10. Player control stays off here; the level's scenario script gives it back.
void tractorCon::park_at_loader(SceneObject& loader) {
  // The arrow is optional at this stage, hence the test.
  if (Arrow) Arrow->set_active(true);
  effect1->set_active(false);
  effect2->set_active(true);
  move_to(tractor(), loader.transform());
  take_control_and_freeze(object());
  // trali is turned to match the loader and its body frozen too, so that it does not drift while
  // the tractor is held. Its position is left as it is.
  trali->transform().set_rotation(loader.transform().rotation());
  trali->require_component<RigidBody>().freeze();
  loader.set_active(false);
  cam1->set_active(false);
  cam2->set_active(true);
  Farmer->set_active(false);
  f1->set_active(true);
  s1->set_active(false);
  s2->set_active(false);
  // f1 stands in for Farmer from here on. Farmer is already hidden, but its transform can still be
  // read for the pose.
  move_to(f1->transform(), Farmer->transform());
  marker_off(loader);
  targetet = loader;
  call_later("Deavtivate", 0.5f);
  cylinder->set_active(true);
  AudioSource::play(LoadSound);
}

// T11.
void tractorCon::drop_wheat(SceneObject& drop) {
  // The tractor's loader touches the drop too, maybe in the same step: the grain goes in once.
  if (!drop.require_component<MinimapMarker>().marker_active) return;
  // Reaching this line needs a drop whose marker is still active, so a drop has to start its level
  // with the marker on.
  StopVehicle();
  ObjectRef main_camera = main_camera_object(world());
  main_camera.set_field_name("main camera");
  main_camera->set_active(false);
  wheatDropCamera->set_active(true);
  // As with mission points, the pose to park in is that of the first child, not of the drop.
  move_to(tractor(), drop.require_child(0).transform());
  // Closes the guard at the top: the next contact with this drop returns at once, and
  // MissionComplete is started once per drop.
  marker_off(drop);
  Animator* unloading = m_Transform->require_child(1).get_component_in_children<Animator>();
  // Child 1 is the unloading arm that MissionComplete later straightens. Without an Animator there
  // the drop can't be played, so the stage ends with an error that gives the object's path.
  if (!unloading) throw MissingReference("'" + object().path() + "' has no Animator on child 1 or below it");
  unloading->set_enabled(true);
  AudioSource::play(UnloadSound);
  start_routine(MissionComplete());
}

// T12.
void tractorCon::small_wheat(SceneObject& piece) {
  // The collider goes off so that each piece counts once. The piece itself must stay active, or
  // the two children shown next would remain hidden with it.
  trigger_off(piece);
  piece.require_child(0).set_active(true);
  piece.require_child(1).set_active(true);
  gameplaycontroller::instance->CheckpointCounter += 1;
}

// Holds the vehicle in place by clearing its velocity, raising both drags to 25 and freezing the
// body. The body is fetched again on each call and kept in RBB for StartVehicle.
void tractorCon::StopVehicle() {
  RBB = Ref<RigidBody>(&object().require_component<RigidBody>());
  RBB->set_velocity({0, 0, 0});
  RBB->set_drag(25);
  RBB->set_angular_drag(25);
  RBB->freeze();
}

// Works on the body the last StopVehicle took; player control is left as it is.
void tractorCon::StartVehicle() {
  cam2->set_active(false);
  cam1->set_active(true);
  // These fixed values replace the 25 set by StopVehicle; whatever drag the body had before the
  // stop is not restored.
  RBB->set_drag(0.03f);
  RBB->set_angular_drag(0.05f);
  RBB->unfreeze();
}

// Runs half a second after a bus arrival or a loader stop; both store targetet before they
// schedule it.
void tractorCon::Deavtivate() { targetet->set_active(false); }

// Timeline from the mission point: after 1 s the quad appears and the arm is straightened, after 7
// s the particles stop, the cylinder appears and the tractor is released.
Routine tractorCon::ResetTractor() {
  co_await wait_seconds(1.0);
  QuadGrains->set_active(true);
  straighten_arm(*m_Transform);
  co_await wait_seconds(6.0);
  ParticlesGrains->set_active(false);
  cylinder->set_active(true);
  StartVehicle();
}

// The countdown stops at the drop, so a drop with less than 10 s left still completes.
Routine tractorCon::MissionComplete() {
  gameplaycontroller::instance->StopTimerCoroutine();
  co_await wait_seconds(1.0);
  straighten_arm(*m_Transform);
  // With the 1 s above, the level ends 10 s after the drop.
  co_await wait_seconds(9.0);
  gameplaycontroller::instance->MissionCompleteFun();
}

}  // namespace furrow
