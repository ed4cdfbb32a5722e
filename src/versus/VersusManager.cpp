/*
 * Runs a match for two players from the ship choice to the victory screen. SetVersus prepares both
 * sides and makes this the current mode. Both sides then have to report ready twice, first for the
 * ships and then for the weapons, before BeginVersus starts the fight. StartRoutine allows
 * shooting after a short delay, PlayerHit counts the lives down, and VersusOver stops the fight
 * and starts the victory sequence. The flags inSelection, matchStarted, levelStarted and over_
 * track the phase.
 */
#include "versus/VersusManager.h"

#include "bosses/BossManager.h"
#include "core/Adverts.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/SlowMotion.h"
#include "core/SoundPlayer.h"
#include "economy/BackgroundManager.h"
#include "economy/SpaceshipManager.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/DrawingLayer.h"
#include "modes/VictoryManager.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"
#include "versus/VersusSpeedManager.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_VS.h"

namespace {

void Play(const kv::Ref<kv::Animator>& animator, const char* state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

// Accepts a missing ship, so callers can pass Ship's result on and test only the manager.
WeaponManager* Weapons(Player* ship) { return ship != nullptr ? ship->weaponManager.get() : nullptr; }

}  // namespace

bool VersusManager::IsCurrent() const { return GameModeManager::Current() == this; }

Player* VersusManager::Ship(bool isRed) const { return (isRed ? playerRed : playerBlue).get(); }

// ---------------------------------------------------------------- set-up

void VersusManager::SetVersus() {
  isSpaceship = true;
  SetPlayers();
  if (PlayerControls* c = PlayerControls::Instance()) {
    c->ShowRed();
    c->ShowBlue();
  }
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(redLives, false);
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowInterfaces();
  // This has to be set before the first ready press, because PlayerReady ignores calls while
  // another mode is the current one.
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  InitVersus();
}

// Switches on Blue's ship, controls, lives and panel. For Red only the weapon manager's versus
// flag is set.
void VersusManager::SetPlayers() {
  if (BackgroundManager* background = BackgroundManager::Instance()) background->SetPlayerSides();
  PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance();
  if (Player* blue = Ship(false)) {
    blue->game_object().set_active(true);
    if (ColliderManager* colliders = ColliderManager::Instance()) colliders->AddCollider(blue->coll);
  }
  if (ui != nullptr) {
    kv::set_active(ui->blueControlsObject, true);
    kv::set_active(ui->blueLivesObject, true);
    kv::set_active(ui->blueLivesBackgroundObject, true);
  }
  // Activated ahead of InitVersus, which plays Appear on this panel.
  if (kv::Animator* panel = blueSpaceshipPanel.get()) panel->game_object().set_active(true);
  for (bool red : {true, false})
    if (WeaponManager* w = Weapons(Ship(red))) w->isVersus = true;
}

void VersusManager::InitVersus() {
  inSelection = true;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->StartMusic();
  // The speed chosen in the match options applies from the selection on, not just in the fight.
  world().time().time_scale = MatchOptions::Of(world()).GameTimescale();
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kSelectionWallWidth;
  // Each ship is hit by the other's shots only.
  if (Player* red = Ship(true)) red->opponentTags = {"Projectile_Player_B"};
  if (Player* blue = Ship(false)) blue->opponentTags = {"Projectile_Player_R"};
  kv::set_active(spaceshipSelection, true);
  kv::set_active(weaponSelection, false);
  Play(redSpaceshipPanel, "Appear");
  Play(blueSpaceshipPanel, "Appear");
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowPlayers();
}

// The sides may report in either order, and a repeated press changes nothing: after Red, Red, Blue
// the step is taken once, on Blue's press. The same two flags serve the ship choice and then the
// weapon choice.
void VersusManager::PlayerReady(bool isRed) {
  // BeginVersus clears inSelection, so a late press cannot start the match a second time.
  if (!IsCurrent() || !inSelection) return;
  (isRed ? redReady : blueReady) = true;
  if (!redReady || !blueReady) return;
  if (isSpaceship) SpaceshipSelectionDone();
  else BeginVersus();
}

void VersusManager::SpaceshipSelectionDone() {
  // Without this reset a single ready press in the weapon choice would find both flags set and
  // start the match.
  redReady = blueReady = false;
  isSpaceship = false;
  Play(redSpaceshipPanel, "Disappear");
  Play(blueSpaceshipPanel, "Disappear");
  ShowShootButtons(true);
  // The ship selection stays active for another second while its panels play Disappear.
  start_routine(HideAfter(spaceshipSelection));
  kv::set_active(weaponSelection, true);
  Play(redWeaponPanel, "Appear");
  Play(blueWeaponPanel, "Appear");
}

void VersusManager::ShowShootButtons(bool shown) {
  for (const auto* button : {&redShootLeft, &redShootRight, &blueShootLeft, &blueShootRight}) {
    if (kv::Animator* a = button->get()) {
      if (shown) {
        a->game_object().set_active(true);
        a->play("Appear");
      } else {
        // Hiding only plays the animation; the button's object is left active.
        a->play("Disappear");
      }
    }
  }
}

// The reference is taken by value, so the coroutine holds its own copy across the wait, whatever
// becomes of the caller's variable.
kv::Routine VersusManager::HideAfter(kv::Ref<kv::GameObject> object) {
  co_await kv::wait(1.0f);
  kv::set_active(object, false);
}

// ---------------------------------------------------------------- the match

void VersusManager::BeginVersus() {
  if (GameModeManager* modes = GameModeManager::Instance()) modes->GameModeBegin();
  RecordStart();
  start_routine(HideAfter(weaponSelection));
  // Both flags change together, so CanPause stays true across the step from selection to fight.
  inSelection = false;
  matchStarted = true;
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kMatchControlsOrder);
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kMatchWallWidth;
  Play(redWeaponPanel, "Disappear");
  Play(blueWeaponPanel, "Disappear");
  if (VersusSpeedManager* speed = VersusSpeedManager::InstanceIn(world())) speed->MatchStarted();
  // The match is not yet in progress here: levelStarted turns true only inside this routine, and
  // GetMatchInProgress needs both flags.
  start_routine(StartRoutine());
}

// Called from BeginVersus, so a match left during the selection is not counted.
void VersusManager::RecordStart() {
  if (MatchOptions::Of(world()).GameTimescale() != 1.0f) Prefs::Increment(Stats::kOptionGameSpeed);
  SeasonalEvents* events = SeasonalEvents::In(world());
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    auto* body = ship != nullptr ? ship->get_component<SpaceshipManager>() : nullptr;
    // A missing ship, a missing SpaceshipManager or an id of 0 or below is counted as ship 1.
    const int shipId = body != nullptr && body->selectedSpaceship.id > 0 ? body->selectedSpaceship.id : 1;
    Prefs::Increment(Prefs::Key(Stats::kUsedShip, shipId));
    if (events != nullptr) events->SelectedSpaceship(shipId);
  }
  for (bool red : {true, false}) {
    WeaponManager* weapons = Weapons(Ship(red));
    if (weapons == nullptr) continue;
    // Each hand counts on its own: if both ships carry weapon 3 left and right, the counter of
    // weapon 3 rises by 4 for this one match.
    for (Weapon_VS* weapon : {weapons->selectedVSWeapon_L.get(), weapons->selectedVSWeapon_R.get()})
      if (weapon != nullptr) Prefs::Increment(Prefs::Key("versus_Gun", weapon->id));
  }
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
}

// The fight texts stay for 1.5 + 0.5 = 2 seconds, and shooting is allowed after the first 1.5 of
// them.
kv::Routine VersusManager::StartRoutine() {
  kv::set_active(fightTexts, true);
  co_await kv::wait(1.5f);
  levelStarted = true;
  for (bool red : {true, false}) {
    if (Player* ship = Ship(red)) ship->ResetWeapon();
    if (WeaponManager* weapons = Weapons(Ship(red))) weapons->AllowShoot();
  }
  co_await kv::wait(0.5f);
  kv::set_active(fightTexts, false);
}

void VersusManager::VersusShoot_Red(bool isLeft) {
  if (WeaponManager* weapons = Weapons(Ship(true))) weapons->ShootVS(isLeft);
}

void VersusManager::VersusShoot_Blue(bool isLeft) {
  if (WeaponManager* weapons = Weapons(Ship(false))) weapons->ShootVS(isLeft);
}

void VersusManager::PlayerHit(bool isRed) {
  // A shot that lands in the frame the match ended changes nothing.
  if (over_) return;
  // The reference lets the same steps lower either side's counter. From 3 lives the third hit
  // reaches 0, that ship explodes and the other side wins.
  int& lives = isRed ? redLives : blueLives;
  lives -= 1;
  if (lives <= 0) {
    if (Player* ship = Ship(isRed)) ship->Explode();
    VersusOver(!isRed);
  }
  // Runs for the deciding hit too, so the display also loses its last life.
  if (LifeManager* display = LifeManager::Instance()) display->LoseLife(isRed);
}

void VersusManager::SetSharedLife() {
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(4, true);
}

// Takes effect once per match: over_ is set before anything else, so the tickets and the win
// counters are not added twice.
void VersusManager::VersusOver(bool redWin) {
  if (over_) return;
  over_ = true;
  redWon_ = redWin;
  if (BossManager* roster = BossManager::Instance()) roster->ReceiveTickets(1);
  ShowShootButtons(false);
  // With inSelection already false, clearing these makes both CanPause and GetMatchInProgress
  // report false from here on.
  matchStarted = false;
  levelStarted = false;
  ColliderManager* colliders = ColliderManager::Instance();
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    if (WeaponManager* weapons = Weapons(ship)) weapons->StopShoot();
    if (colliders != nullptr && ship != nullptr) colliders->RemoveCollider(ship->coll);
  }
  Prefs::Increment("versus_Plays");
  Prefs::Increment(redWin ? "versus_RedWins" : "versus_BlueWins");
  start_routine(VictoryRoutine(redWin));
}

// Counted from the end of the match, the music ends after 1 second, the winner's victory screen
// opens after 2, and after 3.5 the slow motion stops increasing and the advert is asked for.
kv::Routine VersusManager::VictoryRoutine(bool redWin) {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = (redWin ? redVictoryManager : blueVictoryManager).get()) {
    victory->game_object().set_active(true);
    victory->Open(false);
  }
  co_await kv::wait(1.5f);
  if (SlowMotion* slow = SlowMotion::Instance()) slow->StopIncreasing();
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
}

void VersusManager::Lose_Finalised() { world().load_scene(Manager::kMainScene); }
