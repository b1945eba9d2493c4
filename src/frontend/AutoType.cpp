#include "frontend/AutoType.h"

#include "platform/core/Reflect.h"
#include "platform/ui/Widgets.h"

namespace furrow {

void AutoType::reflect(Reflector<AutoType>& r) {
  r.field("letterPause", &AutoType::letterPause).field("message", &AutoType::message);
}
FURROW_IMPLEMENT(AutoType)

RoutineHandle AutoType::typeText(Ref<Text> txt, std::string messg) {
  message = std::move(messg);
  txt->set_text("");
  return start_routine(TypeText(txt));
}

namespace {

// Length of the UTF-8 character that starts at s[i], so a letter is never split.
std::size_t letter_length(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

Routine AutoType::TypeText(Ref<Text> txt) {
  const std::string letters = message;  // as it is now; later changes do not reach this run
  for (std::size_t i = 0; i < letters.size();) {
    std::size_t n = letter_length(letters, i);
    // Appended, so whatever other code wrote meanwhile stays in front.
    txt->text.append(letters, i, n);
    i += n;
    co_await next_frame();
    co_await wait_seconds(letterPause);
  }
}

}  // namespace furrow
