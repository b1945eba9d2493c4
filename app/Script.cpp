/*
 * Turns a text script, one command per line, into a checked command list and plays that list
 * against a running game. Parsing stops at the first bad line and reports its number. It also
 * joins two-word commands into one verb, so the runner compares whole verbs and finds the
 * arguments counted from zero. The runner relies on those checks: it indexes arguments and reads
 * numbers again without testing them, so a command list must have the shape the parser gives it.
 * Playing stops at the first command that fails, with its line, its text and what was seen
 * instead.
 */
#include "Script.h"

#include <charconv>
#include <cmath>

#include "Host.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace furrow {

namespace {

constexpr std::size_t kMaxLine = 4096;

// Splits a line into words and appends them to out. A carriage return counts as a space, so files
// with Windows line ends read the same. A # starts a comment only where a word would start: a#b
// stays one word, and a # inside quotes is text.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& why) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string tok;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // A backslash escapes only a quote or another backslash. Before anything else it is kept
        // as written, so "C:\dir" keeps its backslash.
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          tok += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          tok += d;
        }
      }
      if (!closed) {
        why = "a quoted text is not closed";
        return false;
      }
      // Pushed even when empty, so "" counts as an argument, for example to expect an empty text.
      out.push_back(std::move(tok));
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
    out.push_back(std::move(tok));
  }
  return true;
}

bool parse_number(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  // The whole word must be used up, so "5s" fails because reading stops at the s. from_chars also
  // accepts "inf" and "nan", which isfinite turns away before the range tests that follow in the
  // callers.
  return ec == std::errc() && p == e && std::isfinite(out);
}

bool parse_int(const std::string& s, long long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

}  // namespace

std::optional<Script> parse_script(std::string_view text, std::string& error) {
  Script script;
  int line_no = 0;
  std::size_t pos = 0;
  // The loop runs while pos equals the size too, so a last line without a newline is still read.
  // When no newline is left, pos becomes size + 1 and ends the loop.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      return std::nullopt;
    };
    if (line.size() > kMaxLine) return fail("line longer than " + std::to_string(kMaxLine) + " characters");
    std::vector<std::string> t;
    std::string why;
    if (!tokenize(line, t, why)) return fail(why);
    if (t.empty()) continue;
    ScriptCommand cmd;
    cmd.line = line_no;
    cmd.text = std::string(line);
    const std::string& v = t[0];
    // Tests the number of arguments after the command word. The subtraction cannot wrap, as lines
    // without words were skipped above. It has to stand first in each condition, because the tests
    // after it index into t.
    auto need = [&](std::size_t lo, std::size_t hi) { return t.size() - 1 >= lo && t.size() - 1 <= hi; };
    double num = 0;
    long long whole = 0;
    if (v == "wait") {
      if (!need(1, 1) || !parse_number(t[1], num) || num < 0 || num > 86400)
        return fail("wait takes seconds (0 to 86400)");
      cmd.verb = v;
    } else if (v == "frames") {
      if (!need(1, 1) || !parse_int(t[1], whole) || whole < 0 || whole > 10'000'000)
        return fail("frames takes a count");
      cmd.verb = v;
    } else if (v == "click" || v == "tap") {
      if (!need(1, 1)) return fail(v + " takes an object path");
      cmd.verb = v;
    } else if (v == "key") {
      if (!need(2, 2) || (t[1] != "down" && t[1] != "up")) return fail("key takes down|up and a key name");
      if (key_from_name(t[2]) == Key::Count) return fail("unknown key '" + t[2] + "'");
      cmd.verb = "key " + t[1];
      // Drops down or up, now part of the verb: "key down W" becomes the verb "key down" with the
      // single argument W. The reference v stays valid, since t[0] does not move.
      t.erase(t.begin() + 1);
    } else if (v == "axis") {
      if (!need(2, 2) || !parse_number(t[2], num) || num < -1 || num > 1)
        return fail("axis takes a name and a value from -1 to 1");
      cmd.verb = v;
    } else if (v == "drive-to" || v == "walk-to") {
      // Three words mean that a timeout was given, as in "drive-to Barn 20". Without one the
      // number test is skipped and the runner uses its default.
      if (!need(1, 2) || (t.size() == 3 && (!parse_number(t[2], num) || num <= 0 || num > 3600)))
        return fail(v + " takes an object path and a timeout in seconds");
      cmd.verb = v;
    } else if (v == "set") {
      if (!need(3, 3) || t[1] != "pref" || !parse_int(t[3], whole) || whole < INT32_MIN || whole > INT32_MAX)
        return fail("set pref takes a key and an integer");
      cmd.verb = "set pref";
      t.erase(t.begin() + 1);
    } else if (v == "expect") {
      if (t.size() < 2) return fail("expect what?");
      const std::string& what = t[1];
      bool ok = (what == "log" && need(2, 2)) || (what == "scene" && need(2, 2)) || (what == "text" && need(3, 3)) ||
                (what == "active" && need(3, 3) && (t[3] == "yes" || t[3] == "no")) ||
                (what == "pref" && need(3, 3) && parse_int(t[3], whole));
      if (!ok)
        return fail("expect log \"TEXT\" | active PATH yes|no | text PATH \"TEXT\" | pref KEY VALUE | scene NAME");
      // The verb must be built before the erase, because what refers to t[1], which holds the next
      // word afterwards.
      cmd.verb = "expect " + what;
      t.erase(t.begin() + 1);
    } else if (v == "screenshot") {
      if (!need(1, 1)) return fail("screenshot takes a file name");
      cmd.verb = v;
    } else {
      return fail("unknown command '" + v.substr(0, 40) + "'");
    }
    cmd.args.assign(t.begin() + 1, t.end());
    script.commands.push_back(std::move(cmd));
  }
  return script;
}

// One frame of play. A scene loading in the background is waited for first, so
// that a script plays the same on a slow machine as on a fast one.
void ScriptRunner::frame() {
  host_.scenes().finish_background_load();
  host_.step();
}

bool ScriptRunner::step_seconds(double seconds) {
  // Rounds to the nearest whole frame, so a wait shorter than half a frame runs none.
  auto frames = static_cast<std::uint64_t>(std::llround(seconds / kHeadlessFrameTime));
  for (std::uint64_t i = 0; i < frames; ++i) {
    if (host_.app().quit_requested()) return false;
    frame();
  }
  return true;
}

// Hidden: an ancestor's canvas is switched off or a canvas group is faded out.
static bool hidden(const SceneObject& obj) {
  // Starts at the object itself and climbs to the root, so one hidden ancestor is enough. A canvas
  // group that is disabled does not count, whatever its alpha.
  for (const SceneObject* o = &obj; o; o = o->parent()) {
    if (const CanvasGroup* g = o->get_component<CanvasGroup>(); g && g->enabled() && g->alpha <= 0.001f) return true;
    if (const Canvas* c = o->get_component<Canvas>(); c && !c->enabled()) return true;
  }
  return false;
}

std::uint64_t ScriptRunner::frames_run() const { return host_.world().time().frame - start_frame_; }

ScriptResult ScriptRunner::run(const Script& script) {
  start_frame_ = host_.world().time().frame;
  // One capture serves the whole run, so an expected log text may come from a command well before
  // the one that checks it.
  LogCapture log;
  World& w = host_.world();
  for (const ScriptCommand& c : script.commands) {
    auto failed = [&](std::string seen) { return ScriptResult{false, c.line, c.text, std::move(seen)}; };
    const auto& a = c.args;
    // Preferences can still be checked after the game has quit, which lets a script test what was
    // saved on the way out. Any other command fails here.
    if (host_.app().quit_requested() && c.verb != "expect pref") return failed("the game had quit");
    if (c.verb == "wait") {
      double s = 0;
      parse_number(a[0], s);
      // The result is not needed: if the game quits during the wait, the check at the top of the
      // loop stops the next command.
      step_seconds(s);
    } else if (c.verb == "frames") {
      long long n = 0;
      parse_int(a[0], n);
      for (long long i = 0; i < n && !host_.app().quit_requested(); ++i) frame();
    } else if (c.verb == "click") {
      SceneObject* o = w.find_path(a[0]);
      if (!o) return failed("no object at that path");
      Button* b = o->get_component<Button>();
      if (!b) return failed("no button on '" + a[0] + "'");
      if (!o->active_in_hierarchy()) return failed("the button is inactive");
      if (hidden(*o)) return failed("the button is hidden");
      if (!b->can_press()) return failed(b->interactable ? "the button is disabled" : "the button is not interactable");
      // Presses the button component directly, without using a screen position. The checks above
      // therefore have to refuse a button that is inactive, hidden or not pressable.
      b->press();
    } else if (c.verb == "tap") {
      SceneObject* o = w.find_path(a[0]);
      if (!o) return failed("no object at that path");
      UiSystem& ui = host_.ui();
      std::optional<Rect> r = screen_rect(*o, ui.screen());
      if (!r) return failed("not on screen");
      // Unlike click, tap goes through the UI system at the middle of the object's rectangle and
      // needs no button on the object. With x 100 and width 40 it lands at x 120.
      ui.click(w, r->x + r->width * 0.5f, r->y + r->height * 0.5f);
    } else if (c.verb == "key down" || c.verb == "key up") {
      Input* in = w.service<Input>();
      if (!in) return failed("no input in this game");
      Key k = key_from_name(a[0]);
      if (c.verb == "key down") in->press(k);
      else in->release(k);
    } else if (c.verb == "axis") {
      Input* in = w.service<Input>();
      if (!in) return failed("no input in this game");
      double v = 0;
      parse_number(a[1], v);
      in->set_axis(a[0], static_cast<float>(v));
    } else if (c.verb == "drive-to" || c.verb == "walk-to") {
      double timeout = 60;
      if (a.size() > 1) parse_number(a[1], timeout);
      if (!autopilot_) return failed("no autopilot in this game");
      std::string seen;
      bool ok = c.verb == "drive-to" ? autopilot_->drive_to(host_, a[0], timeout, seen)
                                     : autopilot_->walk_to(host_, a[0], timeout, seen);
      // The autopilot fills seen with its reason, which becomes the failure's text.
      if (!ok) return failed(seen);
    } else if (c.verb == "set pref") {
      long long v = 0;
      parse_int(a[1], v);
      host_.prefs().set_int(a[0], static_cast<int>(v));
    } else if (c.verb == "expect log") {
      if (!log.contains(a[0]))
        return failed(log.lines().empty() ? "nothing was logged" : "last line: \"" + log.lines().back() + "\"");
    } else if (c.verb == "expect active") {
      SceneObject* o = w.find_path(a[0]);
      if (!o) return failed("no object at that path");
      bool want = a[1] == "yes";
      if (o->active_in_hierarchy() != want) return failed(want ? "inactive" : "active");
    } else if (c.verb == "expect text") {
      SceneObject* o = w.find_path(a[0]);
      if (!o) return failed("no object at that path");
      Text* t = o->get_component<Text>();
      if (!t) return failed("no text on that object");
      // The whole text must match, case and spaces included.
      if (t->text != a[1]) return failed("\"" + t->text + "\"");
    } else if (c.verb == "expect pref") {
      long long v = 0;
      parse_int(a[1], v);
      int now = host_.prefs().get_int(a[0]);
      if (!host_.prefs().has_key(a[0])) return failed("no such key");
      if (now != v) return failed(std::to_string(now));
    } else if (c.verb == "expect scene") {
      int idx = host_.scenes().index_of(a[0]);
      // The test for a negative index keeps an unknown scene name from passing when the current
      // index is negative as well.
      if (w.current_scene_index() != idx || idx < 0) return failed(w.current_scene_name());
    } else if (c.verb == "screenshot") {
      // Both are needed: a windowed run, and a screenshot function that has been set, since
      // calling an empty one would not work.
      if (!windowed || !screenshot) return failed("screenshots need a window");
      if (!screenshot(a[0])) return failed("the screenshot could not be written");
    }
  }
  return {};
}

}  // namespace furrow
