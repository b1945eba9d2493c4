// Turns the back key into StartApp's exit ad: the ad is loaded at start, and a
// back press shows it (the application quits when it closes) or, when StartApp
// has none, quits at once.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class StartAppBackPlugin : public Behaviour {
  FURROW_BEHAVIOUR(StartAppBackPlugin)

 public:
  // Quits the application.
  void exit();

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace furrow
