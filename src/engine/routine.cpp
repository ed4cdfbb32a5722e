/*
 * Passes control between nested routines and records what the innermost one waits for. An awaited
 * routine becomes the leaf; when it ends, leaf and control return to its caller, while the
 * outermost one sets finished instead.
 */
#include "engine/routine.h"

#include <cstdio>
#include <exception>

#include "engine/world.h"

namespace kv {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    set_leaf(p.state, p.continuation);
    // Returning the handle resumes the caller directly, without nesting another resume() on the
    // stack.
    return p.continuation;
  }
  if (p.state != nullptr) p.state->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // Game code does not throw; an exception here is a bug worth stopping for.
  std::fputs("korvane: exception escaped a timed routine\n", stderr);
  std::terminate();
}

void Routine::set_leaf(RoutineState* state, std::coroutine_handle<> leaf) {
  if (state != nullptr) state->leaf = leaf;
}

namespace detail {

// Only a predicate that already holds skips the suspension; wait(0) still suspends.
bool WaitAwaiter::await_ready() const noexcept { return kind == WaitKind::Until && predicate && predicate(); }

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineState* state = h.promise().state;
  state->leaf = h;
  state->wait = kind;
  const Time& t = state->world->time();
  state->frame = t.frame_count;
  switch (kind) {
    // At time 10, wait(2) gives until = 12.
    case WaitKind::Scaled: state->until = t.time + seconds; break;
    case WaitKind::Realtime: state->until = t.unscaled_time + seconds; break;
    case WaitKind::Until: state->predicate = std::move(predicate); break;
    default: break;
  }
}

}  // namespace detail
}  // namespace kv
