// The engine log: game lines are plain text, engine errors carry a module tag
// ("SCENE: ...", "PREFS: ..."). Tests capture lines with LogCapture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace furrow {

enum class LogLevel { Info, Warning, Error };

// Writes one game line, exactly as given; control characters are written as
// \xNN and a line is cut after 4096 bytes, so every entry stays one line.
void log_line(std::string_view text);
// Writes "<TAG>: <text>" at the given level.
void log_tagged(LogLevel level, std::string_view tag, std::string_view text);
inline void log_error(std::string_view tag, std::string_view text) { log_tagged(LogLevel::Error, tag, text); }
inline void log_warning(std::string_view tag, std::string_view text) { log_tagged(LogLevel::Warning, tag, text); }

// Where lines go besides captures; the default prints to stdout.
// NOTE: set_log_echo(false) keeps test output readable; captures still see everything.
void set_log_echo(bool echo);
bool log_echo();

// Collects every line written while it lives (nested captures all see the lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view line) const;           // an exact line
  bool contains_text(std::string_view fragment) const;  // a line holding fragment
  int count(std::string_view line) const;               // exact lines
  void clear() { lines_.clear(); }

 private:
  friend void emit(std::string_view line);
  std::vector<std::string> lines_;
};

}  // namespace furrow
