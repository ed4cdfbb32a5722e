/*
 * Sets up an online match on one device, then answers which ship is local and whether the match is
 * over or can go on. awake offers the object as two services, through which the lobby's start call
 * can arrive. StartOnlineMode stores the room type and role first, then turns the view for the
 * joiner, installs the game mode and asks the room for a player manager. The manager's owned copy
 * later creates the ship, which reports back through ShipArrived.
 */
#include "netplay/OnlineMatch.h"

#include "backend/DatabaseManager.h"
#include "core/ColliderManager.h"
#include "core/EarthShake.h"
#include "players/Boundaries.h"
#include "players/PlayerInterfaceManager.h"
#include "players/LifeManager.h"
#include "core/GameModeManager.h"
#include "core/OnlineScreens.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/NetSession.h"
#include "netplay/PlayerManager_Online.h"
#include "netplay/RoomView.h"
#include "online/RoomConnection.h"
#include "netplay/Player_Online.h"
#include "netplay/VersusManager_Online.h"

void OnlineMatch::awake() {
  Services::Provide<OnlineModes>(*this, *this);
  Services::Provide<OnlineArena>(*this, *this);
}

void OnlineMatch::on_destroy() {
  Services::Withdraw<OnlineModes>(*this, *this);
  Services::Withdraw<OnlineArena>(*this, *this);
}

void OnlineMatch::StartOnlineMode(RoomType type, bool host) {
  // NOTE: once per scene; a second start (a repeated call from the room)
  // would create a second ship.
  if (started) return;
  started = true;
  roomType = type;
  isHost = host;
  isFlipped = !host;
  world().time().time_scale = 1.0f;
  // Set outright rather than turned, so that a room manager that turns it as
  // well leaves it turned once.
  if (kv::GameObject* turned = playground.get()) {
    turned->transform().set_local_angle(isFlipped ? 180.0f : 0.0f);
    if (auto* shake = turned->get_component<EarthShake>()) shake->restAngle = isFlipped ? 180.0f : 0.0f;
  }
  // The start runs once per scene, so these are turned at most once.
  if (isFlipped)
    for (const kv::Ref<kv::GameObject>& ref : turnedDisplays)
      if (kv::GameObject* display = ref.get()) {
        // Negating x and y and adding 180 degrees equals half a turn about the parent's origin: a
        // display at (300, -500) with angle 0 ends at (-300, 500) with angle 180. Depth is kept.
        const glm::vec3 p = display->transform().local_position();
        display->transform().set_local_position({-p.x, -p.y, p.z});
        display->transform().set_local_angle(display->transform().local_euler().z + 180.0f);
      }

  // mode stays null if the reference for this room type is empty, and the manager is then left
  // without a current mode.
  GameMode* mode = nullptr;
  if (type == RoomType::Versus) {
    if (VersusManager_Online* v = versus.get()) {
      v->isHost = host;
      mode = v;
    }
  } else if (BossFightManager_Online* b = bossFight.get()) {
    b->isHost = host;
    mode = b;
  }
  // The current mode has to be in place before the player manager is created below, because each
  // ship registers itself with that mode in its start.
  if (GameModeManager* modes = GameModeManager::Instance()) {
    modes->currentGameMode = mode;
    modes->isHost = host;
  }
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->entityColliders.clear();
  if (BossManager_Online* roster = BossManager_Online::Instance()) roster->AnswerAsRoster();
  // The walls' glow follows the online ships.
  if (Boundaries* walls = Boundaries::Instance()) walls->isOnline = true;
  // Both players fly, whatever the menu's player count last hid.
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) {
    kv::set_active(ui->blueLivesObject, true);
    kv::set_active(ui->blueLivesBackgroundObject, true);
  }

  if (NetSession* session = NetSession::Instance()) {
    kv::GameObject* manager =
        session->Instantiate(PlayerManager_Online::kTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // isHost can be set after creation because PlayerManager_Online reads it only in start, where
    // it chooses the red or blue ship. The copy on the other device keeps the default false, but
    // it is not owned there and creates no ship.
    if (manager == nullptr) kv::log_warn("The room refused the player manager");
    else if (auto* players = manager->get_component<PlayerManager_Online>()) players->isHost = host;
  }
  if (type == RoomType::Versus) {
    if (VersusManager_Online* v = versus.get()) v->InitVersus();
  } else if (BossFightManager_Online* b = bossFight.get()) {
    // Both rows show the ships' lives before the ships arrive and fade them in.
    if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(b->redLives, false);
  }
}

// True only for the host of a boss fight in which both players had become ready and the game is
// not over. A versus room gives false, as does a fight still waiting for a player.
bool OnlineMatch::PlaysOnAlone(bool host) const {
  if (!host || roomType != RoomType::BossFight) return false;
  const BossFightManager_Online* fight = bossFight.get();
  return fight != nullptr && fight->redReady && fight->blueReady && !fight->isGameOver;
}

// Reports the end of boss fights only; in a versus room the answer is false.
bool OnlineMatch::MatchOver() const {
  const BossFightManager_Online* fight = bossFight.get();
  return roomType == RoomType::BossFight && fight != nullptr && fight->isGameOver;
}

void OnlineMatch::OnlineBossDestroyed(Boss& boss, bool forced) {
  if (BossManager_Online* roster = BossManager_Online::Instance()) roster->OnlineBossDestroyed(boss, forced);
}

void OnlineMatch::OpenGameScreen() {
  if (OnlineScreens* screens = OnlineScreens::In(world())) screens->OpenGameScreen();
}

void OnlineMatch::ShipArrived(Player_Online& ship) {
  // The conditional selects which of the two wall references receives the ship, so each colour
  // fills its own slot.
  if (Boundaries* walls = Boundaries::Instance()) (ship.isRed ? walls->onlineRed : walls->onlineBlue) = &ship;
}

// May return null, either because the mode is missing or because its ship has not registered yet,
// so callers have to check the result.
Player_Online* OnlineMatch::LocalShip() const {
  if (roomType == RoomType::Versus) {
    const VersusManager_Online* v = versus.get();
    return v == nullptr ? nullptr : (isHost ? v->playerRed : v->playerBlue).get();
  }
  const BossFightManager_Online* b = bossFight.get();
  return b == nullptr ? nullptr : b->LocalShip();
}

// The order matters: the mode becomes current and the view changes owner before the call that
// starts the match goes out. Without a view the method stops after the log line, so neither the
// backend update nor the start call happens. The method is static and therefore reaches the
// connection through the world of the mode.
void OnlineMatch::HostStartsMatch(GameMode& mode, RoomView* view, std::string_view logLine, std::string_view method) {
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = &mode;
  kv::log_info("{}", logLine);
  if (view == nullptr) return;
  if (RoomConnection* connection = RoomConnection::In(mode.world()))
    view->TransferOwnership(connection->client().local_player().id);
  if (DatabaseManager* database = DatabaseManager::Instance()) database->Update_Online_Match();
  view->RPC(method, kv::RpcTarget::All);
}
