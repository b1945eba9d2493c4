/*
 * Adds the type records of the frontend behaviours to the shared type registry in one call, so a
 * new behaviour needs its header and an entry in the list here to be registered with the others.
 */
#include "frontend/AudioManager.h"
#include "frontend/AutoType.h"
#include "frontend/BackKey.h"
#include "frontend/LevelSelection.h"
#include "frontend/PrivacyPolicyController.h"
#include "frontend/Setting.h"
#include "frontend/Test.h"
#include "frontend/TestPromo.h"
#include "frontend/VehicalSelection.h"
#include "frontend/mainmenu.h"
#include "frontend/moveloading.h"
#include "platform/core/Reflection.h"

namespace furrow {

void register_frontend_types() {
  // The list holds pointers because an initializer list cannot hold references.
  for (const TypeInfo* t : {
           &mainmenu::static_type(),
           &VehicalSelection::static_type(),
           &LevelSelection::static_type(),
           &Setting::static_type(),
           &PrivacyPolicyController::static_type(),
           &moveloading::static_type(),
           &AutoType::static_type(),
           &AudioManager::static_type(),
           &Test::static_type(),
           &TestPromo::static_type(),
           &BackKey::static_type(),
       })
    types().add(*t);
}

}  // namespace furrow
