/*
 * Runs a two-player boss match as a chain of flags and timed routines. Both ready flags let the
 * host start the match, StartLevel and LevelRoutine open a level and get its boss spawned, and
 * LevelDefeated leads either to the next level or to Victory. Calls from the other device enter
 * through ReceiveCall and run the same local steps. isGameOver is the shared brake: the level
 * routines test it again after their waits, because the match can end while they sleep. Bonus
 * lives run beside this, timed and rolled by the host and then placed on both devices.
 */
#include "netplay/BossFightManager_Online.h"

#include <algorithm>
#include <array>

#include "backend/DatabaseManager.h"
#include "core/Adverts.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "modes/BonusLife.h"
#include "modes/DefeatedManager.h"
#include "modes/DrawingLayer.h"
#include "modes/VictoryManager.h"
#include "netplay/BossManager_Online.h"
#include "netplay/Controls_Online.h"
#include "netplay/OnlineMatch.h"
#include "netplay/Player_Online.h"
#include "online/RoomConnection.h"
#include "players/LifeManager.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"
#include "weapons/WeaponManager.h"

namespace {

// Without a RoomConnection in the world this does nothing, so the end routines can call it
// unconditionally.
void Disconnect(kv::World& world) {
  if (RoomConnection* connection = RoomConnection::In(world)) connection->Disconnect();
}

void ShowInterstitial(kv::World& world) {
  if (Adverts* adverts = Adverts::In(world)) adverts->ShowInterstitial();
}

}  // namespace

void BossFightManager_Online::awake() { PV = get_component<RoomView>(); }

BossModeInfo BossFightManager_Online::ModeInfo() const {
  BossModeInfo info;
  info.kind = BossModeInfo::Kind::OnlineBossFight;
  info.level = currentLevel;
  info.solo = false;
  return info;
}

// Null until SetShip has stored the local ship, so callers must test the result.
Player_Online* BossFightManager_Online::LocalShip() const { return (isHost ? playerRed : playerBlue).get(); }

// ---------------------------------------------------------------- ships

void BossFightManager_Online::SetRed(Player_Online* ship) { SetShip(ship, true); }
void BossFightManager_Online::SetBlue(Player_Online* ship) { SetShip(ship, false); }

// A ship is local when its colour matches isHost, so isHost must be right before either ship is
// set: on the joiner, Blue gives false == false and is local. A null ship is ignored and leaves
// the earlier one in place.
void BossFightManager_Online::SetShip(Player_Online* ship, bool isRed) {
  if (ship == nullptr) return;
  (isRed ? playerRed : playerBlue) = ship;
  if (WeaponManager* weapons = ship->weaponManager.get()) weapons->isVersus = false;
  ColliderManager* colliders = ColliderManager::Instance();
  const bool local = isRed == isHost;
  if (local) {
    if (OnlineMatch* match = OnlineMatch::Instance()) match->OpenGameScreen();
    if (isRed) Controls_Online::Assign({redControlsRight.get(), redControlsLeft.get()}, ship);
    else Controls_Online::Assign({blueControlsRight.get(), blueControlsLeft.get()}, ship);
    kv::set_active(isRed ? redReadyButton : blueReadyButton, true);
    if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) {
      ui->SetOnline();
      ui->ShowInterfaces();
    }
    if (colliders != nullptr) colliders->AddCollider(ship->coll);
  } else {
    // The remote ship keeps "Forced" as its only opponent tag and leaves this device's collider
    // registry; its own device registers it there as the local ship.
    ship->opponentTags = {"Forced"};
    if (colliders != nullptr) colliders->RemoveCollider(ship->coll);
  }
}

// ---------------------------------------------------------------- ready and start

void BossFightManager_Online::PlayerReady(bool isRed) {
  // A press after the start or the end must not bring back the buttons and waiting signs that the
  // match has already dealt with.
  if (matchStarted || isGameOver) return;
  if (Player_Online* ship = (isRed ? playerRed : playerBlue).get()) ship->Ready();
  (isRed ? redReady : blueReady) = true;
  kv::set_active(isRed ? redReadyButton : blueReadyButton, false);
  // The waiting sign appears only if the other side is still missing; when this is the second
  // ready, BothReady goes straight on.
  if (!(isRed ? blueReady : redReady)) kv::set_active(isRed ? waitingForBlue : waitingForRed, true);
  BothReady();
}

// The two ready reports may come in either order, since both paths set their flag and then call
// BothReady.
void BossFightManager_Online::OtherPlayerReady(bool isRed) {
  (isRed ? redReady : blueReady) = true;
  kv::set_active(isRed ? waitingForRed : waitingForBlue, false);
  BothReady();
}

void BossFightManager_Online::BothReady() {
  // The joiner stops here even with both flags set; its start arrives as the StartGame_All remote
  // call. matchStarted keeps a repeated ready report from starting a running match again.
  if (!isHost || !redReady || !blueReady || matchStarted) return;
  OnlineMatch::HostStartsMatch(*this, PV.get(), "Game Started Host", "StartGame_All");
}

void BossFightManager_Online::StartGame_All() {
  // This makes a repeated start call harmless: the statistics below count the match once and level
  // 1 isn't restarted.
  if (matchStarted || isGameOver) return;
  Prefs::Increment("online_bossFight");
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
  if (SeasonalEvents* events = SeasonalEvents::In(world())) events->SelectedSpaceship(1);
  // BossManager_Online::SetUp multiplies boss health by the current mode's modifier, so this value
  // and the current mode must both be in place before the first boss spawns. A boss with 1000
  // health enters with 1800.
  bossHealthModifier = kHealthModifier;
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  world().time().time_scale = 1.0f;
  kv::set_active(pause, true);
  kv::set_active(waitingForBlue, false);
  kv::set_active(waitingForRed, false);
  matchStarted = true;
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kMatchControlsOrder);
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kMatchWallWidth;
  StartLevel(1);
}

// ---------------------------------------------------------------- levels

void BossFightManager_Online::StartLevel(int level) {
  // Stored before the routine starts, because LevelRoutine reads currentLevel after its waits to
  // choose the boss.
  currentLevel = level;
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->SetBossFight();
    levels->SetLevel(level, level > 9 ? "Final Boss" : "");
  }
  kv::set_active(pause, true);
  start_routine(LevelRoutine());
}

// Runs on both devices: weapons open 1.5 seconds after StartLevel, and the boss follows at 2
// seconds. Only the device that owns this object's view goes on to the spawn; the other one gets
// its boss through the roster's remote call.
kv::Routine BossFightManager_Online::LevelRoutine() {
  co_await kv::wait(1.5f);
  if (isGameOver) co_return;
  levelStarted = true;
  for (const auto& ref : {playerRed, playerBlue})
    if (Player_Online* ship = ref.get()) ship->ResetWeapon();
  AllowPlayerShoot(true);
  co_await kv::wait(0.5f);
  RoomView* view = PV.get();
  if (isGameOver || view == nullptr || !view->IsMine()) co_return;
  if (BossManager_Online* roster = BossManager_Online::Instance()) {
    // SpawnBoss hands each new boss to the owner of the roster's view, so the roster must belong
    // to this device's player before the boss is made.
    if (RoomView* rosterView = roster->PV.get()) rosterView->TransferOwnership(view->Owner());
    roster->SpawnBoss(currentLevel);
  }
}

void BossFightManager_Online::AllowPlayerShoot(bool allow) {
  for (const auto& ref : {playerRed, playerBlue})
    if (Player_Online* ship = ref.get())
      if (WeaponManager* weapons = ship->weaponManager.get()) {
        if (allow) weapons->AllowShoot();
        else weapons->StopShoot();
      }
}

// Reached on each device when the last boss in its own list falls, so levels and statistics are
// counted locally. Clearing levelStarted also freezes the bonus life timer until the next level
// opens.
void BossFightManager_Online::LevelDefeated() {
  levelStarted = false;
  AllowPlayerShoot(false);
  if (isGameOver) return;
  ++levelsWon_;
  Prefs::Increment(Prefs::Key(Stats::kBoss, currentLevel, Stats::kRecord));
  if (currentLevel == 4)
    if (SeasonalEvents* events = SeasonalEvents::In(world())) events->DefeatedBoss4();
  // The win is counted before this test: with maxLevel at 10, beating level 10 leaves levelsWon_
  // at 10 and ends the match.
  if (currentLevel >= maxLevel) {
    Victory();
    return;
  }
  for (const auto& ref : {playerRed, playerBlue})
    if (Player_Online* ship = ref.get()) ship->CanMove(true);
  start_routine(NextLevel());
}

// With the 2 seconds of LevelRoutine, the next boss comes about 3.5 seconds after the last one
// fell. The check after the wait stops a new level from opening if the match was lost in between.
kv::Routine BossFightManager_Online::NextLevel() {
  co_await kv::wait(1.5f);
  if (!isGameOver) StartLevel(currentLevel + 1);
}

// ---------------------------------------------------------------- end

void BossFightManager_Online::SetColliders(bool add) {
  // Only removal touches the ships; adding restores the colliders of the bosses alone.
  ColliderManager* colliders = ColliderManager::Instance();
  if (!add && colliders != nullptr)
    for (const auto& ref : {playerRed, playerBlue})
      if (Player_Online* ship = ref.get()) colliders->RemoveCollider(ship->coll);
  if (BossManager_Online* roster = BossManager_Online::Instance()) {
    if (add) roster->AddColliders();
    else roster->RemoveColliders();
  }
}

// Shared by both endings. Setting isGameOver stops pending level routines at their next check, and
// clearing matchStarted blocks new bonus lives, including those the other device sends.
void BossFightManager_Online::StopAll() {
  isGameOver = true;
  matchStarted = false;
  AllowPlayerShoot(false);
  SetColliders(false);
  if (BossManager_Online* roster = BossManager_Online::Instance()) roster->AllowShoot(false);
}

void BossFightManager_Online::FaceLocalPlayer(kv::GameObject& screen) const {
  // The sign is applied to absolute values, so a second call doesn't flip the screen back. A scale
  // of (1, 1) stays so on the host and becomes (-1, -1) on the joiner, a half turn.
  const glm::vec3 s = screen.transform().local_scale();
  const float sign = isHost ? 1.0f : -1.0f;
  screen.transform().set_local_scale({std::abs(s.x) * sign, std::abs(s.y) * sign, s.z});
}

void BossFightManager_Online::Victory() {
  // StopAll raises isGameOver first, so a hit that takes the last life during the victory delay
  // can't start a defeat as well: Lose returns early.
  StopAll();
  levelStarted = false;
  won_ = true;
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->HideInterfaces();
  if (LevelManager* levels = LevelManager::Instance()) kv::set_active(levels->levels, false);
  start_routine(DelayedVictory());
}

// Music ends after 1 second, the victory screen opens at 2, and the room is left at 3.5, once the
// ships have been sent forward.
kv::Routine BossFightManager_Online::DelayedVictory() {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = victoryManager.get()) {
    FaceLocalPlayer(victory->game_object());
    victory->Open(true);
  }
  for (const auto& ref : {playerRed, playerBlue})
    if (Player_Online* ship = ref.get()) {
      ship->CanMove(false);
      ship->GoForward();
    }
  co_await kv::wait(1.5f);
  Disconnect(world());
  ShowInterstitial(world());
}

// Either ship running out ends the match for both players: a hit at 1 life gives 0, the ship
// explodes and Lose runs.
void BossFightManager_Online::PlayerHit(bool isRed) {
  int& lives = isRed ? redLives : blueLives;
  lives -= 1;
  if (lives <= 0) {
    if (Player_Online* ship = (isRed ? playerRed : playerBlue).get()) ship->Explode();
    Lose();
  }
  if (LifeManager* display = LifeManager::Instance()) display->LoseLife(isRed);
}

void BossFightManager_Online::Lose() {
  // The first ending wins: a later loss, or one after Victory, changes nothing.
  if (isGameOver) return;
  StopAll();
  if (SoundPlayer* sound = SoundPlayer::In(world())) {
    sound->StopMusic();
    sound->PlaySound("sfx_gameover");
  }
  start_routine(DelayedDefeat());
}

// The defeat screen opens after 1.4 seconds and the connection is closed 0.1 seconds later.
kv::Routine BossFightManager_Online::DelayedDefeat() {
  co_await kv::wait(1.4f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  if (DefeatedManager* defeat = defeatedManager.get()) {
    FaceLocalPlayer(defeat->game_object());
    defeat->Open(false);
  }
  co_await kv::wait(0.1f);
  Disconnect(world());
  ShowInterstitial(world());
}

void BossFightManager_Online::Lose_Finalised() {
  Disconnect(world());
  world().load_scene(Manager::kMainScene);
}

// ---------------------------------------------------------------- bonus lives

void BossFightManager_Online::update() {
  RoomView* view = PV.get();
  // Only one device may time the bonus lives, or each would spawn its own. A host without a view
  // still passes this test.
  if (!isHost || (view != nullptr && !view->IsMine())) return;
  if (!matchStarted || !hasBonusLife || !levelStarted) return;
  // The timer runs only while a level is open. By default the first life comes after 10 seconds of
  // such time, and later ones 10 to 20 seconds apart.
  bonusLifeTimer -= world().time().delta_time;
  if (bonusLifeTimer > 0.0f) return;
  bonusLifeTimer = world().random().range(bonusLifeLow, bonusLifeHigh);
  SpawnBonusLife();
}

// The position and colour are rolled once here and sent along, so both devices place the same
// life. The argument order must match what ReceiveCall unpacks: the float x, then the bool.
void BossFightManager_Online::SpawnBonusLife() {
  if (!matchStarted) return;
  kv::Random& random = world().random();
  const float x = random.range(-kBonusLifeSpread, kBonusLifeSpread);
  const bool forRed = random.value() >= 0.5f;
  PlaceBonusLife(x, forRed);
  const kv::RpcArg args[] = {x, forRed};
  if (RoomView* view = PV.get()) view->RPC("SpawnBonusLife_Others", kv::RpcTarget::Others, args);
}

void BossFightManager_Online::SpawnBonusLife_Others(float posX, bool forRed) {
  if (matchStarted) PlaceBonusLife(posX, forRed);
}

void BossFightManager_Online::PlaceBonusLife(float x, bool forRed) {
  if (bonusLifeTemplate.empty()) return;
  kv::GameObject* parent = gameParent ? gameParent.get() : &game_object();
  kv::GameObject* object = world().instantiate(bonusLifeTemplate, parent);
  if (object == nullptr) return;
  // Lives whose objects are gone are dropped before the new one is added, which keeps the list
  // from growing through the match.
  std::erase_if(currentBonusLives, [](const kv::Ref<kv::GameObject>& o) { return !o; });
  currentBonusLives.emplace_back(object);
  // The clamp also bounds a position that came from the other device: 600 would be placed at 470.
  object->transform().set_local_position({std::clamp(x, -kBonusLifeSpread, kBonusLifeSpread), 0.0f, 0.0f});
  auto* life = object->get_component<BonusLife>();
  if (life == nullptr) return;
  glm::vec3 s = object->transform().local_scale();
  // A life for Red stands upright and moves down, one for Blue is flipped and moves up. The
  // absolute value makes the result independent of the template's own sign.
  s.y = std::abs(s.y) * (forRed ? 1.0f : -1.0f);
  object->transform().set_local_scale(s);
  life->direction = {0.0f, forRed ? -1.0f : 1.0f, 0.0f};
}

void BossFightManager_Online::LifeReceived(bool isRed, BonusLife*) {
  int& lives = isRed ? redLives : blueLives;
  // At full lives nothing is gained, and the other lives on the field stay as they are.
  if (lives >= playerMaxLives) return;
  lives += 1;
  if (LifeManager* display = LifeManager::Instance()) display->ReceiveLife(isRed);
  // Every bonus life on the field goes with it, the other device's too.
  for (const auto& ref : currentBonusLives)
    if (kv::GameObject* object = ref.get())
      if (auto* life = object->get_component<BonusLife>(); life != nullptr && life->isActive) {
        if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(bonusLifeAudio);
        life->LifeReceived();
      }
}

// True means the method name belongs here, even if an argument is missing or of the wrong type;
// such a call is then dropped.
bool BossFightManager_Online::ReceiveCall(const kv::RemoteCall& call) {
  if (call.method == "StartGame_All") {
    StartGame_All();
  } else if (call.method == "SpawnBonusLife_Others") {
    const auto x = Arg<float>(call, 0);
    const auto forRed = Arg<bool>(call, 1);
    if (x && forRed) SpawnBonusLife_Others(*x, *forRed);
  } else {
    return false;
  }
  return true;
}
