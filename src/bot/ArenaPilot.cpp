#include "bot/ArenaPilot.h"

#include <cmath>

#include "bot/Autoplay.h"
#include "bot/MoveButtons.h"
#include "engine/input.h"
#include "engine/world.h"
#include "shell/MenuManager.h"

namespace {

// Carousel units from the middle at which a screen counts as arrived.
constexpr float kSettled = 0.5f;

}  // namespace

void ArenaPilot::start() {
  autoplay_ = world().service<Autoplay>();
  start_routine(Run());
}

kv::Routine ArenaPilot::Run() {
  if (autoplay_ == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  // The menu runs with the time scale at 0: real-time waits.
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : {"Update OK", "Rate Later"})
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  input.press_button("Bar Arena");
  co_await kv::wait_realtime(1.0f);
  MenuManager* menus = MenuManager::Instance();
  if (menus == nullptr || menus->currentState != MenuState::ArenaState) {
    Finish("locked");
    co_return;
  }
  co_await kv::wait_until([] {
    const MenuManager* m = MenuManager::Instance();
    return m == nullptr || std::abs(m->Position(MenuState::ArenaState).x) < kSettled;
  });
  co_await StartMode(input);
  flying_ = true;
}

void ArenaPilot::Finish(const char* result) {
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
