// A typewriter for a text widget: one letter, then a frame and letterPause
// seconds of game time, then the next.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class Text;

class AutoType : public Behaviour {
  FURROW_BEHAVIOUR(AutoType)

 public:
  float letterPause = 0.2f;
  std::string message;

  // Empties txt and types messg into it. An earlier run that is still going
  // keeps going beside the new one. Returns the new run.
  RoutineHandle typeText(Ref<Text> txt, std::string messg);

 private:
  Routine TypeText(Ref<Text> txt);
};

}  // namespace furrow
