/*
 * Takes one player of an online match from the menu to a result. start() launches the Run routine,
 * which presses its way through menu, lobby and room and sets flying_ at its end. Until then
 * update() does nothing; afterwards it hands each frame to the boss-fight or the versus flight
 * code. The outcome goes through Finish into the Autoplay service, and onlineStarted in that
 * service carries over from one Run to the next, so a Run that finds it set knows a match had
 * already begun.
 */
#include "bot/OnlinePilot.h"

#include <chrono>
#include <cmath>
#include <string>

#include "bot/Autoplay.h"
#include "bot/MenuSteps.h"
#include "core/GameModeManager.h"
#include "core/OnlineModes.h"
#include "core/Prefs.h"
#include "engine/input.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"
#include "lobby/LobbyManager_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "lobby/RoomManager_Online.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/Controls_Online.h"
#include "netplay/Player_Online.h"
#include "netplay/VersusManager_Online.h"
#include "bosses/Boss.h"
#include "engine/game_object.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_VS.h"

namespace {


using Screen = Launcher_Online::OnlineScreen;

bool ServiceLost() {
  const Launcher_Online* launcher = Launcher_Online::Instance();
  return launcher != nullptr && launcher->ServiceLost();
}

bool OnScreen(Screen screen) {
  const Launcher_Online* launcher = Launcher_Online::Instance();
  return launcher != nullptr && launcher->CurrentScreen() == screen;
}

// The latest round trip the room screen measured, for the run's summary.
void NoteRoundTrip(Autoplay& autoplay) {
  // A negative round trip counts as not measured and leaves the last figure in place.
  if (const Launcher_Online* launcher = Launcher_Online::Instance(); launcher != nullptr && launcher->RoundTripMs() >= 0.0)
    autoplay.roundTripMs = launcher->RoundTripMs();
}

}  // namespace

void OnlinePilot::start() {
  autoplay_ = world().service<Autoplay>();
  start_routine(Run());
}

void OnlinePilot::Finish(const char* result) {
  // The first result stands: once finished is set, later calls change nothing and do not ask to
  // quit again.
  if (autoplay_ == nullptr || autoplay_->finished) return;
  autoplay_->result = result;
  autoplay_->finished = true;
  world().request_quit();
}

kv::Routine OnlinePilot::Run() {
  if (autoplay_ == nullptr) co_return;
  // Back in the menu after a match that started: the other player left
  // before it ended (an ended match finishes the run at its end screen).
  if (autoplay_->onlineStarted) {
    Finish("left");
    co_return;
  }
  kv::Input& input = kv::Input::ensure(world());
  const bool host = autoplay_->config.mode == "online-host";
  host_ = host;
  const bool versus = autoplay_->config.onlineMode == "versus";
  // A player who goes online under a name of their own; the room is named after it.
  if (!Prefs::HasKey("name")) Prefs::SetString("name", host ? "Red Pilot" : "Blue Pilot");
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : menu_steps::kStartNotices)
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  if (versus) {
    input.press_button("Bar Arena");
    co_await kv::wait_realtime(1.0f);
    // The arena is taken as locked if the press has not made it the current screen within a
    // second.
    if (!menu_steps::ArenaCurrent()) {
      Finish("locked");
      co_return;
    }
    co_await kv::wait_until(menu_steps::ArenaSettled);
  }
  // Each pass goes online from the menu; a pass that loses the service goes
  // back through BACK and tries again, as a player would.
  double lostAt = -1.0;
  while (true) {
    // lostAt stays at -1 until the service is lost, so the first pass skips the way back; a later
    // one must leave the online screen before opening it again.
    if (lostAt >= 0.0) {
      co_await kv::wait_realtime(1.0f);
      input.press_button("Online Back");
      co_await kv::wait_realtime(1.0f);
    }
    input.press_button(versus ? "Online Arena" : "Online Boss Fight");
    const double opened = world().time().unscaled_time;
    co_await kv::wait_until([this, opened] {
      return OnScreen(Screen::Lobby) || ServiceLost() || world().time().unscaled_time - opened > connectLimit;
    });
    // lostAt is set only when the service goes after the lobby was reached, so failed passes do
    // not extend the limit. With lostAt at 50 and roomLimit at 120, a pass that fails at 169 tries
    // again and one at 170 ends the run. A pass that ran out of connectLimit with no loss reported
    // is not repeated.
    const bool retrying = lostAt >= 0.0 && world().time().unscaled_time - lostAt < roomLimit;
    if (!OnScreen(Screen::Lobby)) {
      if (retrying && ServiceLost()) continue;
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
      // Refused (the versus lock) unless the room came, or even its partner already.
      const RoomManager_Online* started = RoomManager_Online::Instance();
      // A lost service is not a refusal: it passes this check, and the test after the wait below
      // starts another pass.
      if (!ServiceLost() && !OnScreen(Screen::Loading) && !OnScreen(Screen::Room) &&
          (started == nullptr || !started->Started())) {
        Finish(versus ? "locked" : "unavailable");
        co_return;
      }
    } else {
      // Only the chosen kind listed: the first entry is the room to join.
      if (lobby->showBossFight && lobby->showVersus) {
        // The filter pressed is that of the unwanted kind, and only while both are listed, so a
        // retry that finds it already hidden leaves it alone.
        input.press_button(versus ? "Filter Boss Fight" : "Filter Versus");
        co_await kv::wait_realtime(0.3f);
      }
      bool pressed = false;
      while (!pressed && !ServiceLost()) {
        // The managers are looked up at each check instead of being kept. The wait does not say
        // what ended it, so the loss and the limit are tested again after it.
        co_await kv::wait_until([this, inLobby] {
          const Launcher_Online* l = Launcher_Online::Instance();
          const LobbyManager_Online* m = LobbyManager_Online::Instance();
          if (l == nullptr || m == nullptr || ServiceLost() || world().time().unscaled_time - inLobby > roomLimit)
            return true;
          const RoomListManager_Online* list = (m->showVersus ? m->versusList : m->bossFightList).get();
          return l->CurrentScreen() == Screen::Lobby && list != nullptr && !list->RoomInfos().empty();
        });
        if (ServiceLost() || world().time().unscaled_time - inLobby > roomLimit) break;
        pressed = input.press_button("Room Entry(Clone)");
        co_await kv::wait_realtime(0.5f);
        // A room gone meanwhile sends the bot back to the lobby, to try the next one.
        if (pressed && OnScreen(Screen::Lobby)) pressed = false;
      }
    }
    // Host and joining player meet here. The limit counts from the same inLobby as the search for
    // a room, so a search that used it up ends this wait at once.
    co_await kv::wait_until([this, inLobby] {
      const RoomManager_Online* rooms = RoomManager_Online::Instance();
      return (rooms != nullptr && rooms->Started()) || ServiceLost() ||
             world().time().unscaled_time - inLobby > roomLimit;
    });
    // A loss starts another pass and renews lostAt; a started match or a timeout leaves the loop
    // and is told apart below.
    if (ServiceLost()) {
      lostAt = world().time().unscaled_time;
      continue;
    }
    break;
  }
  const RoomManager_Online* rooms = RoomManager_Online::Instance();
  if (rooms == nullptr || !rooms->Started()) {
    Finish("timeout");
    co_return;
  }
  if (OnlineModes::In(world()) == nullptr) {
    Finish("started");
    co_return;
  }
  // From here update() flies the ship. onlineStarted is set this late because the next Run reads
  // it as a match already begun and ends with "left".
  flying_ = true;
  autoplay_->onlineStarted = true;
}

void OnlinePilot::update() {
  if (!flying_ || autoplay_ == nullptr || autoplay_->finished) return;
  // This limit is in scaled game time, while the ready cooldown and the end-screen delay run on
  // unscaled time.
  if (world().time().time > timeLimit) {
    Finish("timeout");
    return;
  }
  const float dt = world().time().unscaled_delta_time;
  readyCooldown_ -= dt;
  if (autoplay_->config.onlineMode == "versus") FlyVersus(dt);
  else FlyBossFight(dt);
}

void OnlinePilot::PressReady(bool shown) {
  // At most one press goes through per 0.6 unscaled seconds, however many frames show the button.
  // A press without effect is repeated for as long as the button stays up.
  if (!shown || readyCooldown_ > 0.0f) return;
  readyCooldown_ = 0.6f;
  kv::Input::ensure(world()).press_button(host_ ? "Online Ready Red" : "Online Ready Blue");
}

void OnlinePilot::Steer(Player_Online* ship, Controls_Online* right, Controls_Online* left, bool isRed, float target) {
  if (ship == nullptr || right == nullptr || left == nullptr) return;
  constexpr float kDeadband = 14.0f;
  const float x = ship->transform().local_position().x;
  int direction = target > x + kDeadband ? 1 : target < x - kDeadband ? -1 : 0;
  // Blue faces down the arena: its right is the arena's -x.
  if (!isRed) direction = -direction;
  // Both relays are written on every call, so turning round releases one side as it holds the
  // other, and a target within 14 units releases both. With the ship at 100 and a target of 120,
  // red gets 1 and holds right, while blue gets -1 and holds left.
  right->MoveRight(direction > 0);
  left->MoveLeft(direction < 0);
}

// A point of the world in the plane the ship moves in.
static float LocalX(const Player_Online& ship, const glm::vec3& world) {
  // Steer compares with the ship's local position, so a world point has to go through the parent's
  // transform; without a parent the two spaces are the same.
  const kv::GameObject* parent = ship.game_object().parent();
  return parent != nullptr ? parent->transform().inverse_transform_point(world).x : world.x;
}

void OnlinePilot::FlyBossFight(float /*dt*/) {
  BossFightManager_Online* mode = BossFightManager_Online::Instance();
  if (mode == nullptr) return;
  Player_Online* ship = mode->LocalShip();
  autoplay_->levelsWon = mode->levelsWon();
  // The figures of an online run: the room screen's round trip, and the
  // real time the first level took.
  NoteRoundTrip(*autoplay_);
  const auto now = std::chrono::steady_clock::now();
  // The start is taken once, on the first frame that sees the match started. A negative
  // firstLevelWallSeconds means not yet recorded, so the time is written once, at the first win or
  // at a defeat before it.
  if (!fightStart_ && mode->matchStarted) fightStart_ = now;
  if (fightStart_ && autoplay_->firstLevelWallSeconds < 0.0 && (mode->levelsWon() >= 1 || mode->isGameOver))
    autoplay_->firstLevelWallSeconds = std::chrono::duration<double>(now - *fightStart_).count();
  autoplay_->livesLost = (mode->playerMaxLives - mode->redLives) + (mode->playerMaxLives - mode->blueLives);
  if (mode->isGameOver) {
    // The ship's own position as target falls in the deadband and lets go of both buttons.
    Steer(ship, (host_ ? mode->redControlsRight : mode->blueControlsRight).get(),
          (host_ ? mode->redControlsLeft : mode->blueControlsLeft).get(), host_, ship != nullptr ? ship->transform().local_position().x : 0.0f);
    endScreen_ += world().time().unscaled_delta_time;
    if (endScreen_ >= 1.5f) Finish(mode->won() ? "victory" : "defeat");
    return;
  }
  const kv::GameObject* ready = (host_ ? mode->redReadyButton : mode->blueReadyButton).get();
  PressReady(ship != nullptr && ready != nullptr && ready->active_in_hierarchy());
  if (ship == nullptr || !mode->matchStarted) return;
  // Without a live boss the target stays the ship's own position and it stops steering; otherwise
  // it follows the first boss in the list that still exists.
  float target = ship->transform().local_position().x;
  if (const BossManager_Online* roster = BossManager_Online::Instance())
    for (const kv::Ref<Boss>& ref : roster->currentBosses)
      if (const Boss* boss = ref.get()) {
        target = LocalX(*ship, boss->transform().position());
        break;
      }
  Steer(ship, (host_ ? mode->redControlsRight : mode->blueControlsRight).get(),
        (host_ ? mode->redControlsLeft : mode->blueControlsLeft).get(), host_, target);
}

void OnlinePilot::FlyVersus(float dt) {
  VersusManager_Online* mode = VersusManager_Online::Instance();
  if (mode == nullptr) return;
  Player_Online* ship = (host_ ? mode->playerRed : mode->playerBlue).get();
  Player_Online* other = (host_ ? mode->playerBlue : mode->playerRed).get();
  NoteRoundTrip(*autoplay_);
  autoplay_->livesLost = (mode->playerMaxLives - mode->redLives) + (mode->playerMaxLives - mode->blueLives);
  if (mode->over()) {
    endScreen_ += world().time().unscaled_delta_time;
    if (endScreen_ >= 1.5f) Finish(mode->redWon() ? "red" : "blue");
    return;
  }
  const kv::GameObject* ready = (host_ ? mode->redReadyButton : mode->blueReadyButton).get();
  if (ready != nullptr && ready->active_in_hierarchy()) {
    PressReady(true);
  } else if (ship != nullptr && mode->inSelection && !(host_ ? mode->redReady : mode->blueReady) &&
             readyCooldown_ <= 0.0f) {
    // NOTE: a scene without the ready button: the bot does what that button
    // would.
    readyCooldown_ = 0.6f;
    mode->PlayerReady(host_);
  }
  if (ship == nullptr || other == nullptr || !mode->matchStarted) return;
  // The offset is kept until the timer runs out, so the ship holds a course instead of jittering
  // between random spots. With the other ship at 100, an offset of -200 makes the target -100.
  retarget_ -= dt;
  if (retarget_ <= 0.0f) {
    // Mostly on the other's lane, now and then off it, as players weave.
    retarget_ = autoplay_->random.range(0.6f, 1.8f);
    offset_ = autoplay_->random.value() < 0.6f ? 0.0f : autoplay_->random.range(-260.0f, 260.0f);
  }
  Steer(ship, (host_ ? mode->redControlsRight : mode->blueControlsRight).get(),
        (host_ ? mode->redControlsLeft : mode->blueControlsLeft).get(), host_,
        LocalX(*ship, other->transform().position()) + offset_);
  WeaponManager* weapons = ship->weaponManager.get();
  if (weapons == nullptr || !mode->GetMatchInProgress()) return;
  kv::Input& input = kv::Input::ensure(world());
  const std::string side = host_ ? "Red" : "Blue";
  // Each side is tried on its own, so both guns can fire in one frame; a gun that cannot shoot yet
  // gets no press.
  for (bool left : {true, false}) {
    Weapon_VS* gun = (left ? weapons->selectedVSWeapon_L : weapons->selectedVSWeapon_R).get();
    if (gun == nullptr || !gun->CanShoot()) continue;
    // NOTE: a scene without the shoot buttons: the bot does what that
    // button does.
    if (!input.press_button(side + (left ? " Shoot Left" : " Shoot Right")))
      if (GameModeManager* modes = GameModeManager::Instance()) {
        if (host_) modes->VersusShoot_Red(left);
        else modes->VersusShoot_Blue(left);
      }
  }
}
