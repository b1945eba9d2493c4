/*
 * Sends log lines to the live captures and, while echo is on, to stdout. log_line and log_tagged
 * both end in emit, which escapes and shortens the text where needed before it takes the lock. One
 * mutex guards the capture list, the appending of lines and the echo flag, and a LogCapture enters
 * and leaves the list under it.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace furrow {

namespace {
std::mutex g_mutex;
std::vector<LogCapture*> g_captures;
bool g_echo = true;

constexpr std::size_t kMaxLine = 4096;

// Bytes from 0x80 up count as plain, so UTF-8 text passes unchanged. Without the unsigned cast
// they would be negative where char is signed, and fail the first test.
bool plain_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x20 && u != 0x7f) || c == '\t';
}

// Text from outside (a downloaded file, an address) may hold line breaks or
// terminal controls, or run for megabytes: a log line stays one readable line.
std::string one_line(std::string_view text) {
  std::string out;
  std::size_t n = std::min(text.size(), kMaxLine);
  out.reserve(n + 32);
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (plain_char(c)) {
      out += c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      auto u = static_cast<unsigned char>(c);
      out += "\\x";
      // The high four bits give the first digit and the low four the second, so a line feed (10)
      // becomes \x0a.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  // The limit counts input bytes before escaping: 5000 plain characters keep 4096 and end in "...
  // (904 more bytes)".
  if (text.size() > n) out += "... (" + std::to_string(text.size() - n) + " more bytes)";
  return out;
}

}  // namespace

void emit(std::string_view raw) {
  std::string safe;
  std::string_view line = raw;
  // An ordinary line goes on without a copy. Otherwise line views safe, which therefore has to be
  // declared outside this block.
  if (line.size() > kMaxLine || !std::all_of(line.begin(), line.end(), plain_char)) {
    safe = one_line(raw);
    line = safe;
  }
  std::lock_guard lock(g_mutex);
  for (LogCapture* c : g_captures) c->lines_.emplace_back(line);
  if (g_echo) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void log_line(std::string_view text) { emit(text); }

void log_tagged(LogLevel level, std::string_view tag, std::string_view text) {
  std::string line;
  line.reserve(tag.size() + text.size() + 12);
  line += tag;
  line += level == LogLevel::Warning ? ": warning: " : ": ";
  line += text;
  emit(line);
}

void set_log_echo(bool echo) {
  std::lock_guard lock(g_mutex);
  g_echo = echo;
}

bool log_echo() {
  std::lock_guard lock(g_mutex);
  return g_echo;
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  // Removal is by pointer, so captures may end in a different order than they began.
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

bool LogCapture::contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::contains_text(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

int LogCapture::count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace furrow
