// Fuzz target: the scripted-play parser (walkthrough scripts and .play files).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<Script> script = parse_script(text, error);
  if (!script) {
    // A refusal names the line it is about.
    fuzz::expect(error.rfind("line ", 0) == 0, "a refused script's error does not start with \"line N:\"");
    return 0;
  }
  int last = 0;
  for (const ScriptCommand& c : script->commands) {
    fuzz::expect(c.line > last, "script commands are not in line order");
    fuzz::expect(!c.verb.empty(), "a script command without a verb");
    last = c.line;
  }
  return 0;
}
