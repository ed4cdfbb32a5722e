#include "bot/ArenaEntry.h"

#include <cmath>

#include "engine/input.h"
#include "engine/world.h"
#include "shell/MenuManager.h"

namespace {

// Carousel units from the middle at which a screen counts as arrived.
constexpr float kSettled = 0.5f;

}  // namespace

kv::Routine EnterArena(kv::World& world, bool* opened) {
  *opened = false;
  kv::Input& input = kv::Input::ensure(world);
  // The menu runs with the time scale at 0: real-time waits.
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : {"Update OK", "Rate Later"})
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  input.press_button("Bar Arena");
  co_await kv::wait_realtime(1.0f);
  MenuManager* menus = MenuManager::Instance();
  if (menus == nullptr || menus->currentState != MenuState::ArenaState) co_return;
  co_await kv::wait_until([] {
    const MenuManager* m = MenuManager::Instance();
    return m == nullptr || std::abs(m->Position(MenuState::ArenaState).x) < kSettled;
  });
  *opened = true;
}
