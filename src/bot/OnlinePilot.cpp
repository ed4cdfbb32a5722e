#include "bot/OnlinePilot.h"

#include <cmath>
#include <string>

#include "bot/Autoplay.h"
#include "bot/MenuSteps.h"
#include "core/OnlineModes.h"
#include "core/Prefs.h"
#include "engine/input.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"
#include "lobby/LobbyManager_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "lobby/RoomManager_Online.h"
#include "shell/MenuManager.h"

namespace {


using Screen = Launcher_Online::OnlineScreen;

bool OnScreen(Screen screen) {
  const Launcher_Online* launcher = Launcher_Online::Instance();
  return launcher != nullptr && launcher->CurrentScreen() == screen;
}

}  // namespace

void OnlinePilot::start() {
  autoplay_ = world().service<Autoplay>();
  start_routine(Run());
}

void OnlinePilot::Finish(const char* result) {
  if (autoplay_ == nullptr || autoplay_->finished) return;
  autoplay_->result = result;
  autoplay_->finished = true;
  world().request_quit();
}

kv::Routine OnlinePilot::Run() {
  if (autoplay_ == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  const bool host = autoplay_->config.mode == "online-host";
  const bool versus = autoplay_->config.onlineMode == "versus";
  // A player who goes online under a name of their own; the room is named after it.
  if (!Prefs::HasKey("name")) Prefs::SetString("name", host ? "Red Pilot" : "Blue Pilot");
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : menu_steps::kStartNotices)
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  if (versus) {
    input.press_button("Bar Arena");
    co_await kv::wait_realtime(1.0f);
    if (!menu_steps::ArenaCurrent()) {
      Finish("locked");
      co_return;
    }
    co_await kv::wait_until(menu_steps::ArenaSettled);
    input.press_button("Online Arena");
  } else {
    input.press_button("Online Boss Fight");
  }
  const double opened = world().time().unscaled_time;
  co_await kv::wait_until([this, opened] {
    return OnScreen(Screen::Lobby) || world().time().unscaled_time - opened > connectLimit;
  });
  if (!OnScreen(Screen::Lobby)) {
    Finish("unavailable");
    co_return;
  }
  co_await kv::wait_realtime(0.5f);
  input.press_button("Online Warning OK");
  co_await kv::wait_realtime(0.5f);
  LobbyManager_Online* lobby = LobbyManager_Online::Instance();
  if (lobby == nullptr) {
    Finish("unavailable");
    co_return;
  }
  const double inLobby = world().time().unscaled_time;
  if (host) {
    input.press_button(versus ? "Create Versus Room" : "Create Boss Fight Room");
    co_await kv::wait_realtime(0.5f);
    if (!OnScreen(Screen::Loading) && !OnScreen(Screen::Room)) {
      Finish(versus ? "locked" : "unavailable");
      co_return;
    }
  } else {
    // Only the chosen kind listed: the first entry is the room to join.
    if (lobby->showBossFight && lobby->showVersus) {
      input.press_button(versus ? "Filter Boss Fight" : "Filter Versus");
      co_await kv::wait_realtime(0.3f);
    }
    bool pressed = false;
    while (!pressed) {
      co_await kv::wait_until([this, inLobby] {
        const Launcher_Online* l = Launcher_Online::Instance();
        const LobbyManager_Online* m = LobbyManager_Online::Instance();
        if (l == nullptr || m == nullptr || world().time().unscaled_time - inLobby > roomLimit) return true;
        const RoomListManager_Online* list = (m->showVersus ? m->versusList : m->bossFightList).get();
        return l->CurrentScreen() == Screen::Lobby && list != nullptr && !list->RoomInfos().empty();
      });
      if (world().time().unscaled_time - inLobby > roomLimit) break;
      pressed = input.press_button("Room Entry(Clone)");
      co_await kv::wait_realtime(0.5f);
      // A room gone meanwhile sends the bot back to the lobby, to try the next one.
      if (pressed && OnScreen(Screen::Lobby)) pressed = false;
    }
  }
  co_await kv::wait_until([this, inLobby] {
    const RoomManager_Online* rooms = RoomManager_Online::Instance();
    return (rooms != nullptr && rooms->Started()) || world().time().unscaled_time - inLobby > roomLimit;
  });
  const RoomManager_Online* rooms = RoomManager_Online::Instance();
  if (rooms == nullptr || !rooms->Started()) {
    Finish("timeout");
    co_return;
  }
  if (OnlineModes::In(world()) == nullptr) Finish("started");
}
