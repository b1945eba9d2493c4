#include "platform/core/Reflection.h"

#include "gameplay/BusStopZone.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/passangerController.h"

namespace furrow {

void register_gameplay_types() {
  types().add(GamePlayController::static_type());
  types().add(passangerController::static_type());
  types().add(BusStopZone::static_type());
}

}  // namespace furrow
