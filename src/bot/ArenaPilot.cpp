/*
 * Walks the menu to the arena in one routine, then waits for the derived bot's StartMode to
 * complete before it raises flying_. If there is no Autoplay service or the arena is not reached,
 * flying_ stays false.
 */
#include "bot/ArenaPilot.h"

#include "bot/Autoplay.h"
#include "bot/MenuSteps.h"
#include "bot/MoveButtons.h"
#include "engine/input.h"
#include "engine/world.h"

void ArenaPilot::start() {
  autoplay_ = world().service<Autoplay>();
  start_routine(Run());
}

kv::Routine ArenaPilot::Run() {
  if (autoplay_ == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  // The menu runs with the time scale at 0: real-time waits.
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : menu_steps::kStartNotices)
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  input.press_button("Bar Arena");
  co_await kv::wait_realtime(1.0f);
  if (!menu_steps::ArenaCurrent()) {
    Finish("locked");
    co_return;
  }
  co_await kv::wait_until(menu_steps::ArenaSettled);
  co_await StartMode(input);
  flying_ = true;
}

void ArenaPilot::Finish(const char* result) {
  // The first result stands, since later calls stop at the finished flag.
  if (autoplay_ == nullptr || autoplay_->finished) return;
  autoplay_->result = result;
  autoplay_->finished = true;
  Hold(true, 0);
  Hold(false, 0);
  world().request_quit();
}

void ArenaPilot::Hold(bool isRed, int direction) {
  HoldMoveButton(kv::Input::ensure(world()), isRed, held_[isRed ? 0 : 1], direction);
}
