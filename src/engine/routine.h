#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace kv {

class World;
struct RoutineState;

// A timed routine: a C++20 coroutine owned by a component and resumed by the
// world once per frame after update(). Write a sequence top to bottom:
//
//   Routine Boss::Reveal() {
//     co_await wait(2.0f);                 // scaled game seconds
//     co_await wait_until([&] { return ready; });
//     co_await FlyIn();                    // another routine, run to its end
//   }
//
// A Routine does nothing until it is started with Component::start_routine
// or awaited by a running routine. Destroying the owner, deactivating its
// object or stop_routine() destroys the coroutine frame at its current
// suspension point, so locals are released and nothing after it runs.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the caller until it finishes.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
    handle_.promise().state = caller.promise().state;
    handle_.promise().continuation = caller;
    set_leaf(handle_.promise().state, handle_);
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  static void set_leaf(RoutineState* state, std::coroutine_handle<> leaf);
  Handle handle_;
};

// Identifies a started routine for stop_routine(). Zero is no routine.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Scaled, Realtime, NextFrame, Until };

// What a suspended routine waits for; kept by the world's scheduler.
struct RoutineState {
  std::uint64_t id = 0;
  World* world = nullptr;
  const void* owner = nullptr;  // the Component, compared only
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost routine to resume
  WaitKind wait = WaitKind::None;
  double until = 0;               // game or real clock, by kind
  std::uint64_t frame = 0;        // for NextFrame
  std::function<bool()> predicate;
  bool running = false;           // inside resume(); cancel is deferred
  bool cancelled = false;
  bool finished = false;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  std::function<bool()> predicate;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits the given scaled game seconds (stands still while the time scale is 0).
// A wait of zero or less still yields until the next frame.
inline detail::WaitAwaiter wait(float seconds) { return {WaitKind::Scaled, seconds, {}}; }
// Waits real seconds, regardless of the time scale.
inline detail::WaitAwaiter wait_realtime(float seconds) { return {WaitKind::Realtime, seconds, {}}; }
// Yields until the next frame's routine phase.
inline detail::WaitAwaiter next_frame() { return {WaitKind::NextFrame, 0, {}}; }
// Goes on at once when the predicate already holds; otherwise resumes at the
// first routine phase in which it holds.
inline detail::WaitAwaiter wait_until(std::function<bool()> predicate) {
  return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace kv
