// Timed routines: C++20 coroutines started by a behaviour with start_routine().
// Starting one runs it up to its first wait. A routine waits on scaled seconds,
// one frame, or a condition polled once a frame (downloads use that).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace furrow {

class World;

enum class WaitKind { None, Seconds, Frame, Until };

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    WaitKind kind = WaitKind::None;
    double due = 0;                // scaled time, for Seconds
    std::uint64_t wait_frame = 0;  // frame in which the wait began
    std::function<bool()> until;   // for Until
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

// A started routine; stop it through the behaviour that started it.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

struct SecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct UntilAwaiter {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time.
inline SecondsAwaiter wait_seconds(double seconds) { return {seconds}; }
// Waits until the next frame's routine step.
inline FrameAwaiter next_frame() { return {}; }
// Waits until the condition holds, tested once a frame.
inline UntilAwaiter wait_until(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace furrow
