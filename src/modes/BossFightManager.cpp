/*
 * Runs a campaign of boss levels from the menu choices to the victory or defeat screen. SetPlayers
 * and the two lives toggles settle the options, SetDifficulty makes this the current mode and
 * opens the ship selection, and the last ready press begins the fight. From there timed routines
 * chain the levels: StartLevel, DelayedStart, then after LevelDefeated UpgradePause, UpgradesDone
 * and NextLevel, which calls StartLevel again. matchStarted spans the fight and levelStarted a
 * single level; the bonus life timer and the endings depend on them. A defeat can be undone once
 * by RevivedByAD, which resumes the same level.
 */
#include "modes/BossFightManager.h"

#include "bosses/BossManager.h"
#include "core/Adverts.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/MatchOptions.h"
#include "core/PlayerSwitcher.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/SlowMotion.h"
#include "core/SoundPlayer.h"
#include "core/Warning.h"
#include "economy/BackgroundManager.h"
#include "economy/SpaceshipManager.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/BonusLife.h"
#include "modes/DefeatedManager.h"
#include "modes/DrawingLayer.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerEffects.h"
#include "players/PlayerInterfaceManager.h"
#include "players/PlayerManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

namespace {

float GameSpeed(kv::World& world) { return MatchOptions::Of(world).GameTimescale(); }

void PlaySound(kv::World& world, std::string_view clip) {
  if (SoundPlayer* sound = SoundPlayer::In(world)) sound->PlaySound(clip);
}

void ShowInterstitial(kv::World& world) {
  if (Adverts* adverts = Adverts::In(world)) adverts->ShowInterstitial();
}

bool PlayerSwitchOption() {
  Manager* manager = Manager::Instance();
  return manager != nullptr && manager->playerSwitch;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void BossFightManager::start() {
  bonusLifeTimer = world().random().range(bonusLifeLow, bonusLifeHigh);
}

BossModeInfo BossFightManager::ModeInfo() const {
  BossModeInfo info;
  info.kind = BossModeInfo::Kind::BossFight;
  info.isHard = isHard;
  info.waitingForLastChance = IsPlayerWaitingForLastChance();
  info.level = currentLevel;
  info.solo = isSolo;
  return info;
}

bool BossFightManager::IsCurrent() const { return GameModeManager::Current() == this; }

float BossFightManager::GameTime() const { return static_cast<float>(world().time().time); }

Player* BossFightManager::Ship(bool isRed) const { return (isRed ? playerRed : playerBlue).get(); }

void BossFightManager::update() {
  // The countdown stands still between levels and after the match, so what is left of a wait
  // carries over to the next level. A range changed by SetPlayers or InitBossFight counts from the
  // next draw on.
  if (!matchStarted || !hasBonusLife || !levelStarted) return;
  bonusLifeTimer -= world().time().delta_time;
  if (bonusLifeTimer > 0.0f) return;
  bonusLifeTimer = world().random().range(bonusLifeLow, bonusLifeHigh);
  SpawnBonusLife();
}

void BossFightManager::SpawnBonusLife() {
  if (bonusLifeTemplate.empty()) return;
  kv::Random& random = world().random();
  const float x = random.range(-kBonusLifeSpread, kBonusLifeSpread);
  const float v = random.value();
  kv::GameObject* object = world().instantiate(bonusLifeTemplate, &game_object());
  if (object == nullptr) return;
  object->transform().set_local_position({x, 0.0f, 0.0f});
  auto* life = object->get_component<BonusLife>();
  if (life == nullptr) return;
  // A solo life always moves down, as Blue's ship is switched off. With two players each direction
  // has an even chance, and the upward life is mirrored in y to suit its way.
  if (v >= 0.5f || isSolo) {
    life->direction = {0.0f, -1.0f, 0.0f};
  } else {
    life->direction = {0.0f, 1.0f, 0.0f};
    glm::vec3 s = object->transform().local_scale();
    s.y = -s.y;
    object->transform().set_local_scale(s);
  }
}

// ---------------------------------------------------------------- set-up

void BossFightManager::SetPlayers(bool solo) {
  isSolo = solo;
  PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance();
  ColliderManager* colliders = ColliderManager::Instance();
  Player* blue = Ship(false);
  if (solo) {
    // A sharedLife left on would send a solo player's hits to the shared pool in PlayerHit. The
    // toggles flip their option, hence the check before each call.
    if (SoloClearsOptions()) {
      if (sharedLife) ToggleSharedLife(true);
      if (lastChance) ToggleLastChance(true);
    }
    if (blue != nullptr) {
      blue->game_object().set_active(false);
      if (colliders != nullptr) colliders->RemoveCollider(blue->coll);
    }
    if (ui != nullptr) {
      kv::set_active(ui->blueControlsObject, false);
      kv::set_active(ui->blueLivesObject, false);
      kv::set_active(ui->blueLivesBackgroundObject, false);
    }
    if (kv::Animator* panel = blueSelectionPanel.get()) panel->game_object().set_active(false);
    bonusLifeHigh = 40.0f;
  } else {
    if (blue != nullptr) {
      blue->game_object().set_active(true);
      if (colliders != nullptr) colliders->AddCollider(blue->coll);
    }
    if (ui != nullptr) {
      kv::set_active(ui->blueControlsObject, true);
      kv::set_active(ui->blueLivesObject, true);
      kv::set_active(ui->blueLivesBackgroundObject, true);
    }
    if (kv::Animator* panel = blueSelectionPanel.get()) panel->game_object().set_active(true);
    if (PlayerControls* c = PlayerControls::Instance()) c->ShowBlue();
  }
  if (PlayerControls* c = PlayerControls::Instance()) c->ShowRed();
  if (BackgroundManager* background = BackgroundManager::Instance()) {
    background->SetPlayerSides();
    if (solo) background->HideBlue();
  }
  for (bool red : {true, false})
    if (Player* ship = Ship(red))
      if (WeaponManager* w = ship->weaponManager.get()) w->isVersus = false;
  bossHealthModifier = solo ? 1.0f : kTwoPlayerHealth;
}

void BossFightManager::ShowSeparateLives() {
  // This changes the display alone. The counts themselves are set in SetDifficulty, and the 1 and
  // 3 here have to match them.
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(isHard ? 1 : 3, false);
}

void BossFightManager::ToggleSharedLife(bool forced) {
  sharedLife = !sharedLife;
  kv::set_active(sharedLifeToggle, sharedLife);
  if (sharedLife) SetSharedLife();
  else ShowSeparateLives();
  // Shared lives and last chance exclude each other. Turning one on by hand while the other is on
  // switches the other off, with forced set so that the inner call does not look back at this one.
  // With last chance on, a press here ends with sharedLife true and lastChance false.
  if (!forced && sharedLife && lastChance) ToggleLastChance(true);
}

void BossFightManager::ToggleLastChance(bool forced) {
  lastChance = !lastChance;
  kv::set_active(lastChanceToggle, lastChance);
  if (!forced && sharedLife && lastChance) ToggleSharedLife(true);
}

void BossFightManager::SetSharedLife() {
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(4, true);
}

void BossFightManager::SetDifficulty(int difficulty) {
  if (difficulty == 1) {
    redLives = blueLives = playerMaxLives = 3;
    isHard = false;
    if (!sharedLife) ShowSeparateLives();
    hasBonusLife = true;
  } else {
    redLives = blueLives = playerMaxLives = 1;
    // isHard has to be set before the toggles, because ToggleSharedLife ends in ShowSeparateLives,
    // which reads it to show 1 life instead of 3. Hard drops both lives options and the bonus
    // lives.
    isHard = true;
    if (sharedLife) ToggleSharedLife(true);
    if (lastChance) ToggleLastChance(true);
    if (!sharedLife) ShowSeparateLives();
    hasBonusLife = false;
  }
  if (DefeatedManager* defeat = defeatedManager.get()) defeat->SetDifficulty(isHard);
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowInterfaces();
  // This has to come before the selection opens, since PlayerReady ignores presses while another
  // mode is current.
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  InitMatch();
}

void BossFightManager::InitBossFight() {
  if (lastChance) {
    kv::set_active(lastChanceRed, true);
    kv::set_active(lastChanceBlue, true);
    // Last chance makes bonus lives rarer: the default range of 10 to 20 seconds becomes 15 to 30.
    // The factor changes the fields in place, so this method must run once per match or the range
    // stretches again.
    bonusLifeLow *= 1.5f;
    bonusLifeHigh *= 1.5f;
  }
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->StartMusic();
  // Set before the ships appear, so the selection already runs at the chosen game speed.
  world().time().time_scale = GameSpeed(world());
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kSelectionWallWidth;
  inSelection = true;
  // The selection opens with the ships sliding in, free to try their moves.
  kv::set_active(spaceshipAndWeaponSelection, true);
  for (kv::Animator* panel : {redSelectionPanel.get(), isSolo ? nullptr : blueSelectionPanel.get()})
    if (panel != nullptr) panel->play("Appear");
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowPlayers();
}

void BossFightManager::PlayerReady(bool red) {
  // BeginBossFight clears inSelection, so later presses end here and the match cannot begin a
  // second time. A repeated press by one player sets the same flag again and does not stand in for
  // the partner.
  if (!IsCurrent() || !inSelection) return;
  (red ? redReady : blueReady) = true;
  if (redReady && (isSolo || blueReady)) BeginMatch();
}

// ---------------------------------------------------------------- the fight

void BossFightManager::BeginBossFight() {
  if (GameModeManager* modes = GameModeManager::Instance()) modes->GameModeBegin();

  // The ids have to be read first: CountBegin and the seasonal events below use them.
  ReadChoices();
  CountBegin();
  if (SeasonalEvents* events = SeasonalEvents::In(world())) {
    events->SelectedSpaceship(redShipId);
    if (!isSolo) events->SelectedSpaceship(blueShipId);
  }

  start_routine(HideSelection());
  if (PlayerSwitchOption() && !isSolo)
    if (PlayerSwitcher* switcher = PlayerSwitcher::Instance()) switcher->StartCounter();

  // inSelection falls and EnterMatch raises matchStarted within the same call, so CanPause holds
  // without a gap.
  inSelection = false;
  EnterMatch();
  if (kv::Animator* panel = redSelectionPanel.get()) panel->play("Disappear");
  if (!isSolo)
    if (kv::Animator* panel = blueSelectionPanel.get()) panel->play("Disappear");

  StartLevel(1);
  // StartLevel has merely scheduled the first boss, so the measured time includes the roughly 2
  // seconds before it arrives.
  beginTime = testTime = GameTime();
}

void BossFightManager::EnterMatch() {
  matchStarted = true;
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kMatchControlsOrder);
  if (ColliderManager* colliders = ColliderManager::Instance()) {
    colliders->wallWidth = kMatchWallWidth;
    if (isSolo)
      if (Player* blue = Ship(false)) colliders->RemoveCollider(blue->coll);
  }
}

void BossFightManager::CountBegin() {
  Prefs::Increment(isSolo ? Stats::kBossFight1p : Stats::kBossFight2p);
  CountChoices(isSolo);
}

// The parameter decides whether the lives options count, while isSolo decides about player
// switching and Blue's ship and weapon.
void BossFightManager::CountChoices(bool solo) {
  Prefs::Increment(isHard ? Stats::kOptionHard : Stats::kOptionNormal);
  if (!solo && lastChance) Prefs::Increment(Stats::kOptionLastChance);
  if (!solo && sharedLife) Prefs::Increment(Stats::kOptionSharedLife);
  if (GameSpeed(world()) != 1.0f) Prefs::Increment(Stats::kOptionGameSpeed);
  if (!isSolo && PlayerSwitchOption()) Prefs::Increment(Stats::kOptionPlayerSwitch);
  Prefs::Increment(Prefs::Key(Stats::kUsedShip, redShipId));
  if (!isSolo) Prefs::Increment(Prefs::Key(Stats::kUsedShip, blueShipId));
  Prefs::Increment(Prefs::Key(Stats::kUsedWeapon, redWeaponId));
  if (!isSolo) Prefs::Increment(Prefs::Key(Stats::kUsedWeapon, blueWeaponId));
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
}

void BossFightManager::ReadChoices() {
  // The ships carry what was chosen; the fields keep their value for a ship
  // without a selection of its own.
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    if (ship == nullptr) continue;
    // An id of 0 or less counts as no selection, so the field stays as it was, 1 by default.
    if (auto* body = ship->get_component<SpaceshipManager>(); body != nullptr && body->selectedSpaceship.id > 0)
      (red ? redShipId : blueShipId) = body->selectedSpaceship.id;
    if (WeaponManager* weapons = ship->weaponManager.get())
      if (Weapon* weapon = weapons->selectedWeapon.get(); weapon != nullptr && weapon->id > 0)
        (red ? redWeaponId : blueWeaponId) = weapon->id;
  }
}

kv::Routine BossFightManager::HideSelection() {
  co_await kv::wait(1.0f);
  kv::set_active(spaceshipAndWeaponSelection, false);
}

void BossFightManager::StartLevel(int level) {
  currentLevel = level;
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->SetBossFight();
    levels->SetLevel(level, level > 9 ? "Final Boss" : "");
  }
  start_routine(DelayedStart());
}

kv::Routine BossFightManager::DelayedStart() {
  // Players may fire about 1.5 seconds after StartLevel, and the boss comes half a second later.
  // startLevelOnce is up during that half second, so a second routine that lands in it does not
  // reset the weapons again. It is lowered before the spawn, ready for the next level.
  co_await kv::wait(1.5f + world().random().range(-0.02f, 0.02f));
  if (!startLevelOnce) {
    startLevelOnce = true;
    OpenFire();
  }
  co_await kv::wait(0.5f);
  startLevelOnce = false;
  if (BossManager* roster = BossManager::Instance()) {
    roster->SpawnBoss(currentLevel);
    roster->AllowShoot(true);
  }
}

void BossFightManager::OpenFire() {
  levelStarted = true;
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->ResetWeapon();
  AllowPlayerShoot(true);
}

void BossFightManager::AllowPlayerShoot(bool allow) {
  for (bool red : {true, false}) {
    // Allowing passes over Blue in a solo game, while stopping reaches both ships whatever the
    // mode.
    if (!red && isSolo && allow) continue;
    Player* ship = Ship(red);
    WeaponManager* weapons = ship != nullptr ? ship->weaponManager.get() : nullptr;
    if (weapons == nullptr) continue;
    if (allow) weapons->AllowShoot();
    else weapons->StopShoot();
  }
}

// Takes one life and decides whether the match ends. With separate lives, a ship at 3 drops to 2
// and plays on; a ship at 1 reaches 0 and explodes. The match is then lost unless last chance is
// on and the partner still has lives. When that partner falls too, partnerFights is false and Lose
// runs. The lives display is updated on each path, even after Lose.
void BossFightManager::PlayerHit(bool isRed) {
  ++livesLost_;
  if (sharedLife) {
    sharedLives -= 1;
    if (sharedLives <= 0) {
      for (bool red : {false, true})
        if (Player* ship = Ship(red)) ship->Explode();
      Lose();
    }
    if (LifeManager* lives = LifeManager::Instance()) lives->LoseSharedLife();
    return;
  }
  int& lives = Lives(isRed);
  lives -= 1;
  LifeManager* display = LifeManager::Instance();
  if (lives > 0) {
    if (display != nullptr) display->LoseLife(isRed);
    return;
  }
  if (Player* ship = Ship(isRed)) ship->Explode();
  const bool partnerFights = !isSolo && Lives(!isRed) > 0;
  if (!(lastChance && partnerFights)) Lose();
  if (display != nullptr) display->LoseLife(isRed);
}

bool BossFightManager::LivesAtMax(bool isRed) const {
  // The pool is full at 4, the number it starts with. LifeReceived applies the same two limits, so
  // they have to change together.
  if (sharedLife) return sharedLives > 3;
  return (isRed ? redLives : blueLives) >= playerMaxLives;
}

void BossFightManager::LifeReceived(bool isRed, BonusLife* bonusLife) {
  if (sharedLife) {
    if (sharedLives > 3) return;
    sharedLives += 1;
    if (LifeManager* lives = LifeManager::Instance()) lives->ReceiveSharedLife();
  } else {
    int& lives = Lives(isRed);
    // A full ship returns before bonusLife is touched, so the item stays active and drifts on.
    if (lives >= playerMaxLives) return;
    lives += 1;
    if (LifeManager* display = LifeManager::Instance()) display->ReceiveLife(isRed);
  }
  // GiveLife passes null: a life given by the revive has no item to pop and plays no pick-up
  // sound.
  if (bonusLife != nullptr) {
    PlaySound(world(), bonusLifeAudio);
    bonusLife->LifeReceived();
  }
  for (bool red : {true, false}) {
    // A life for the shared pool belongs to both players, so both ships flash; otherwise the
    // receiver alone does.
    if (!FlashesOnLife() || (!sharedLife && red != isRed)) continue;
    if (Player* ship = Ship(red))
      if (PlayerEffects* effects = ship->playerEffects.get()) effects->Flash();
  }
}

bool BossFightManager::IsPlayerWaitingForLastChance() const {
  // True needs exactly one fallen ship: 0 and 2 lives qualify, 0 and 0 do not. On the last level
  // the answer is false even with a fallen partner.
  if (currentLevel >= maxLevel || isSolo || !lastChance) return false;
  return (redLives <= 0 && blueLives > 0) || (blueLives <= 0 && redLives > 0);
}

void BossFightManager::LevelDefeated() {
  levelStarted = false;
  AllowPlayerShoot(false);
  ++levelsWon_;
  // Comes before the upgrade pause, so a fallen partner is revived by the time the upgrades are
  // shown.
  LastChanceReturn();

  // The record goes under the level just won, so it has to be written before StartLevel moves
  // currentLevel on.
  Prefs::Increment(Prefs::Key(Stats::kBoss, currentLevel, Stats::kRecord));
  if (isHard) Prefs::Increment(Prefs::Key(Stats::kBoss, currentLevel, Stats::kRecordHard));
  if (currentLevel == 4)
    if (SeasonalEvents* events = SeasonalEvents::In(world())) events->DefeatedBoss4();

  if (currentLevel == maxLevel) {
    Victory();
    return;
  }
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->ResetWeapon();
  start_routine(UpgradePause());
}

void BossFightManager::LastChanceReturn() {
  // The inequality holds when exactly one ship is out. Clearing lastChance limits the return to
  // one per match: if a ship falls later, PlayerHit finds it false and the match is lost.
  if (matchStarted && lastChance && !isSolo && ((redLives <= 0) != (blueLives <= 0))) {
    const bool fallenRed = redLives <= 0;
    lastChance = false;
    if (PlayerManager* players = PlayerManager::Instance()) players->RevivePlayer(fallenRed);
    if (Warning* warning = Warning::Instance()) warning->ShowWarning("Last Chance", fallenRed);
    kv::set_active(lastChanceRed, false);
    kv::set_active(lastChanceBlue, false);
    PlaySound(world(), "sfx_upgrade");
  }
}

kv::Routine BossFightManager::UpgradePause() {
  co_await kv::wait(1.5f);
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->CanMove(false);
  // UpgradesDone carries the chain on, so without an upgrade screen it is called directly, or the
  // fight would stop here. From a beaten boss to the next one it takes about 1.5 + 1.5 + 1.5 + 0.5
  // = 5 seconds, plus the time spent picking.
  if (UpgradeManager* upgrades = UpgradeManager::Instance()) upgrades->ShowUpgrades();
  else UpgradesDone();
}

void BossFightManager::UpgradesDone() {
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->CanMove(true);
  start_routine(NextLevel());
}

kv::Routine BossFightManager::NextLevel() {
  co_await kv::wait(1.5f);
  StartLevel(currentLevel + 1);
}

void BossFightManager::SetColliders(bool add) {
  ColliderManager* colliders = ColliderManager::Instance();
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    if (colliders == nullptr || ship == nullptr) continue;
    // Removing takes out both ships, while adding leaves Blue out of a solo game. Victory and Lose
    // remove; RevivedByAD adds them back.
    if (!add) colliders->RemoveCollider(ship->coll);
    else if (red || !isSolo) colliders->AddCollider(ship->coll);
  }
  if (BossManager* roster = BossManager::Instance()) {
    if (add) roster->AddColliders();
    else roster->RemoveColliders();
  }
}

void BossFightManager::WriteDamagePerSecond(float elapsed) {
  // Keeps a running average in which the newest match weighs half: 3000 damage in 60 seconds is 50
  // per second, which turns a stored 30 into 40. Without elapsed time there is no rate, and the
  // division would fail.
  if (elapsed <= 0.0f) return;
  const std::string key = Prefs::Key(Stats::kWeapon, redWeaponId, Stats::kDps);
  Prefs::SetFloat(key, (damageDone / elapsed + Prefs::GetFloat(key)) * 0.5f);
}

void BossFightManager::Victory() {
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->ResetWeapon();
  // With matchStarted down, a hit that still lands cannot turn the win into a defeat, because Lose
  // returns at once.
  matchStarted = levelStarted = false;
  AllowPlayerShoot(false);
  SetColliders(false);
  if (BossManager* roster = BossManager::Instance()) roster->AllowShoot(false);

  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->HideInterfaces();
  kv::set_active(pause, false);
  if (LevelManager* levels = LevelManager::Instance()) kv::set_active(levels->levels, false);
  kv::set_active(lastChanceRed, false);
  kv::set_active(lastChanceBlue, false);

  CountVictory(GameTime() - beginTime);
  won_ = true;
  start_routine(DelayedVictory());
}

void BossFightManager::CountVictory(float elapsed) {
  Prefs::Increment(Stats::kBossFightPlays);
  WriteDamagePerSecond(elapsed);
  const char* timeKey = isHard ? Stats::kBossFightHardTime : Stats::kBossFightNormalTime;
  // The default of -1 marks that no time is stored yet, so a first win is taken as it is. After
  // that a shorter time replaces the record: against 300 seconds, 280 is written and 310 is not.
  // Normal and hard keep separate records.
  const float best = Prefs::GetFloat(timeKey, -1.0f);
  if (best < 0.0f || elapsed < best) Prefs::SetFloat(timeKey, elapsed);
}

kv::Routine BossFightManager::DelayedVictory() {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = victoryManager.get()) victory->Open(isSolo);
  for (bool red : {true, false}) {
    if (Player* ship = Ship(red)) {
      ship->CanMove(false);
      ship->GoForward();
    }
  }
  // The interstitial waits until the victory screen has stood for 1.5 seconds, 3.5 seconds after
  // the last boss fell.
  co_await kv::wait(1.5f);
  ShowInterstitial(world());
}

void BossFightManager::Lose() {
  if (!matchStarted) return;  // both ships of a shared pool fall in one hit
  CountLoss();
  // levelStarted stays as it is, unlike in Victory. A revive during a level then has to raise
  // matchStarted alone for GetMatchInProgress to hold again and the bonus life timer to run on.
  matchStarted = false;
  AllowPlayerShoot(false);
  SetColliders(false);
  if (BossManager* roster = BossManager::Instance()) roster->AllowShoot(false);
  if (SoundPlayer* sound = SoundPlayer::In(world())) {
    sound->StopMusic();
    sound->PlaySound("sfx_gameover");
  }
  start_routine(DelayedDefeat());
}

void BossFightManager::CountLoss() {
  Prefs::Increment(Stats::kBossFightPlays);
  WriteDamagePerSecond(GameTime() - testTime);
}

kv::Routine BossFightManager::DelayedDefeat() {
  co_await kv::wait(1.4f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  if (DefeatedManager* defeat = defeatedManager.get()) defeat->Open(hasRevive);
  co_await kv::wait(0.1f);
  if (SlowMotion* slow = SlowMotion::Instance()) slow->StopIncreasing();
  ShowInterstitial(world());
}

void BossFightManager::Lose_Finalised() { world().load_scene(Manager::kMainScene); }

void BossFightManager::GiveLife(bool isRed) { LifeReceived(isRed, nullptr); }

void BossFightManager::RevivedByAD() {
  if (!hasRevive || matchStarted) return;  // one revive per fight, and only after a defeat
  PlaySound(world(), "sfx_upgrade");
  hasRevive = false;
  if (DefeatedManager* defeat = defeatedManager.get()) defeat->Close();
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->StartMusic();

  PlayerManager* players = PlayerManager::Instance();
  if (sharedLife) {
    if (players != nullptr) {
      players->RevivePlayer(false);
      players->RevivePlayer(true);
    }
    if (Player* red = Ship(true)) red->SetInvincible();
  } else {
    bool redRevived = false;
    bool blueRevived = false;
    if (!isSolo && blueLives <= 0 && players != nullptr) {
      players->RevivePlayer(false);
      GiveLife(false);
      blueRevived = true;
    }
    if (redLives <= 0 && players != nullptr) {
      players->RevivePlayer(true);
      GiveLife(true);
      redRevived = true;
    }
    // Tops a weak ship up to 2 lives where the limit allows. Counting the lives given here, a solo
    // Red in normal goes from 0 to 1 by the GiveLife above and to 2 in the first pass; the second
    // pass stops at redLives <= 1. In hard, the limit of 1 ends the loop at once. A partner with 3
    // lives left gets nothing.
    if (!isSolo)
      for (int i = 0; i < 2 && blueLives <= 1 && blueLives < playerMaxLives; ++i) GiveLife(false);
    for (int i = 0; i < 2 && redLives <= 1 && redLives < playerMaxLives; ++i) GiveLife(true);
    // A Red ship that was still flying did not go through RevivePlayer, so it is made invincible
    // here, before the colliders come back.
    if (!redRevived)
      if (Player* red = Ship(true)) red->SetInvincible();
    if (!blueRevived)
      if (Player* blue = Ship(false)) blue->SetInvincible();
  }

  matchStarted = true;
  // The level goes on where it stopped: StartLevel is not called, so currentLevel stays, and as
  // beginTime is kept too, a later win is timed from the start of the whole fight.
  SetColliders(true);
  if (BossManager* roster = BossManager::Instance()) roster->AllowShoot(true);
  Prefs::Increment(RevivesKey());
}

const char* BossFightManager::RevivesKey() const { return Stats::kBossFightRevives; }
