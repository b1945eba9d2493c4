/*
 * Adds the gameplay types to the type registry in a single pass. Each header included from
 * gameplay/ has one matching entry in the list, so a new type needs both its include and its entry
 * here. The groups in the list are only for reading; the loop treats every entry alike.
 */
#include "gameplay/BusStopZone.h"
#include "gameplay/CheckpointHelper.h"
#include "gameplay/DummyUI.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/HarvestorController.h"
#include "gameplay/Human_Controller.h"
#include "gameplay/MapCamera.h"
#include "gameplay/Mission.h"
#include "gameplay/OnTrigger.h"
#include "gameplay/TrailController.h"
#include "gameplay/animalonof.h"
#include "gameplay/final.h"
#include "gameplay/fruits.h"
#include "gameplay/fruits1.h"
#include "gameplay/gameplaycontroller.h"
#include "gameplay/l11.h"
#include "gameplay/l1s.h"
#include "gameplay/level9.h"
#include "gameplay/m5.h"
#include "gameplay/manscollider.h"
#include "gameplay/movetoward.h"
#include "gameplay/passangerController.h"
#include "gameplay/pickhlls.h"
#include "gameplay/tractorCon.h"
#include "gameplay/wheatCutter.h"
#include "platform/core/Reflection.h"

namespace furrow {

// gameplaycontroller and GamePlayController are two separate types whose names differ only in
// case, and both are listed; take care not to merge or swap them. The name final is legal for a
// class because C++ reserves that word only in certain positions.
void register_gameplay_types() {
  // The list holds pointers, so nothing is copied until add receives the dereferenced type.
  for (const TypeInfo* t : {
           // mission controller
           &gameplaycontroller::static_type(),
           &Mission::static_type(),
           &MapCamera::static_type(),
           // tractor and field triggers
           &tractorCon::static_type(),
           &CheckpointHelper::static_type(),
           &TrailController::static_type(),
           &wheatCutter::static_type(),
           &HarvestorController::static_type(),
           &OnTrigger::static_type(),
           &pickhlls::static_type(),
           // walkers and keyboard driving
           &Human_Controller::static_type(),
           &movetoward::static_type(),
           &DummyUI::static_type(),
           // level scenarios
           &l11::static_type(),
           &l1s::static_type(),
           &level9::static_type(),
           &m5::static_type(),
           &fruits::static_type(),
           &fruits1::static_type(),
           &animalonof::static_type(),
           &final::static_type(),
           &manscollider::static_type(),
           // bus route
           &GamePlayController::static_type(),
           &passangerController::static_type(),
           &BusStopZone::static_type(),
       })
    types().add(*t);
}

}  // namespace furrow
