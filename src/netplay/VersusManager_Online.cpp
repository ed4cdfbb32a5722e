/*
 * Runs one device's side of a two-device versus match, from weapon selection through the fight to
 * the victory screen. isHost decides which colour is local: Red on the host, Blue on the other
 * device. The ready flags of both colours meet in BothReady, where the host alone starts the
 * match. PlayerHit then counts lives on both devices, but just the host's count ends the match,
 * through VersusOver. The other device learns of that end in ReceiveCall, which takes over the
 * host's counts before it calls VersusOver itself.
 */
#include "netplay/VersusManager_Online.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "backend/DatabaseManager.h"
#include "backend/EventManager.h"
#include "bosses/BossManager.h"
#include "core/Adverts.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/SoundPlayer.h"
#include "economy/WeaponSelectable.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/log.h"
#include "engine/world.h"
#include "modes/DrawingLayer.h"
#include "modes/VictoryManager.h"
#include "netplay/Controls_Online.h"
#include "netplay/OnlineMatch.h"
#include "netplay/Player_Online.h"
#include "online/RoomConnection.h"
#include "players/LifeManager.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"
#include "versus/VersusSpeedManager.h"
#include "weapons/Weapon_VS.h"
#include "weapons/WeaponManager.h"

namespace {

void Play(const kv::Ref<kv::Animator>& animator, const char* state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

// Gives one null for either gap, an empty ship reference or a ship without a weapon manager, so
// callers need a single check.
WeaponManager* Weapons(const kv::Ref<Player_Online>& ship) {
  Player_Online* s = ship.get();
  return s != nullptr ? s->weaponManager.get() : nullptr;
}

}  // namespace

void VersusManager_Online::awake() { PV = get_component<RoomView>(); }

bool VersusManager_Online::IsCurrent() const { return GameModeManager::Current() == this; }

// ---------------------------------------------------------------- set-up

void VersusManager_Online::InitVersus() {
  inSelection = true;
  world().time().time_scale = 1.0f;
  // The walls keep this width through the selection; StartGame_All_VS sets the match width.
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kSelectionWallWidth;
  kv::set_active(weaponSelection, true);
  // Both rows show the three lives before the ships arrive and fade them in.
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(redLives, false);
}

void VersusManager_Online::SetRed(Player_Online* ship) { SetShip(ship, true); }
void VersusManager_Online::SetBlue(Player_Online* ship) { SetShip(ship, false); }

// Fits an arrived ship into its colour's half of the scene. Both ships get icons, cooldown
// displays and default weapons; the controls, panels, status texts and collider are set up just
// for the local one.
void VersusManager_Online::SetShip(Player_Online* ship, bool isRed) {
  if (ship == nullptr) return;
  (isRed ? playerRed : playerBlue) = ship;
  ColliderManager* colliders = ColliderManager::Instance();
  WeaponManager* weapons = ship->weaponManager.get();
  if (weapons != nullptr) {
    weapons->isVersus = true;
    weapons->versusIconLeft = isRed ? redLeftShootIcon : blueLeftShootIcon;
    weapons->versusIconRight = isRed ? redRightShootIcon : blueRightShootIcon;
    for (bool left : {true, false}) {
      // Red left is entry 0, Red right 1, Blue left 2 and Blue right 3: for Blue's right hand the
      // sum is 2 + 1.
      const Cooldown& c = cooldowns[(isRed ? 0 : 2) + (left ? 0 : 1)];
      weapons->SetVSCooldowns(left, c.object.get(), c.text.get(), c.image.get(), c.ready.get());
    }
  }
  ship->opponentTags.clear();
  // Taken out for both colours first. The local branch adds the collider back, so the copy's stays
  // out of the manager.
  if (colliders != nullptr) colliders->RemoveCollider(ship->coll);

  // True for Red on the host (true == true) and for Blue on the other device (false == false).
  const bool local = isRed == isHost;
  if (local) {
    ship->opponentTags = {isRed ? "Projectile_Player_B" : "Projectile_Player_R"};
    if (OnlineMatch* match = OnlineMatch::Instance()) match->OpenGameScreen();
    if (isRed) Controls_Online::Assign({redControlsRight.get(), redControlsLeft.get()}, ship);
    else Controls_Online::Assign({blueControlsRight.get(), blueControlsLeft.get()}, ship);
    kv::set_active(isRed ? redReadyButton : blueReadyButton, true);
    if (kv::Animator* panel = (isRed ? redWeaponPanel : blueWeaponPanel).get()) panel->game_object().set_active(true);
    if (kv::Animator* panel = (isRed ? blueWeaponPanel : redWeaponPanel).get()) panel->game_object().set_active(false);
    if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) {
      ui->SetOnline();
      ui->ShowInterfaces();
    }
    if (colliders != nullptr) colliders->AddCollider(ship->coll);
    const std::array<kv::Animator*, 2> buttons =
        isRed ? std::array{redShootLeft.get(), redShootRight.get()} : std::array{blueShootLeft.get(), blueShootRight.get()};
    for (kv::Animator* a : buttons)
      if (a != nullptr) a->game_object().set_active(true);
    kv::set_active(isRed ? redWin_Status : blueWin_Status, true);
    kv::set_active(isRed ? redLose_Status : blueLose_Status, true);
    kv::set_active(isRed ? blueWin_Status : redWin_Status, false);
    kv::set_active(isRed ? blueLose_Status : redLose_Status, false);
    // Negating both x and y scale turns a button by half a turn, and the negated y position
    // mirrors its height while x stays. The change is relative to the current values, so a second
    // run would undo it.
    if (!isRed)
      for (const auto& button : {backToMenuBlueLose, backToMenuBlueWin})
        if (kv::GameObject* b = button.get()) {
          const glm::vec3 s = b->transform().local_scale();
          b->transform().set_local_scale({-s.x, -s.y, s.z});
          const glm::vec3 p = b->transform().local_position();
          b->transform().set_local_position({p.x, -p.y, p.z});
        }
  } else {
    // The copy is hit only by the owner's reports.
    ship->opponentTags = {"Forced"};
  }
  // The default weapons, until the player picks others.
  for (bool left : {true, false}) {
    // The flag is not consulted here: weapon 1 is requested even when no list entry was found,
    // then with a null icon. With send false the defaults are not announced through the ship.
    bool found = false;
    kv::GameObject* icon = ChoiceIcon(isRed, left, 1, &found);
    SelectWeapon(isRed, 1, left, icon, false);
  }
}

// An entry may exist and still have no icon, which returns null just like a missing entry. The
// found flag tells the two apart, and Red_SelectWeapon_Other and Blue_SelectWeapon_Other depend on
// it.
kv::GameObject* VersusManager_Online::ChoiceIcon(bool isRed, bool isLeft, int weapon, bool* found) const {
  *found = false;
  const kv::GameObject* list =
      (isRed ? (isLeft ? redLeftWeapons : redRightWeapons) : (isLeft ? blueLeftWeapons : blueRightWeapons)).get();
  if (list == nullptr) return nullptr;
  for (const kv::GameObject* child : list->children())
    if (auto* entry = child->get_component_in_children<WeaponSelectable>(true); entry != nullptr && entry->id == weapon) {
      *found = true;
      return entry->weapon.get();
    }
  return nullptr;
}

// The choice is applied to this device's ship first and announced through SelectedWeapon only when
// send is true. A colour without a ship or weapon manager returns early, so nothing is announced
// for it.
void VersusManager_Online::SelectWeapon(bool isRed, int weapon, bool isLeft, kv::GameObject* icon, bool send) {
  WeaponManager* weapons = Weapons(isRed ? playerRed : playerBlue);
  if (weapons == nullptr) return;
  weapons->SelectWeapon_VS(weapon, isLeft, icon);
  if (send)
    if (Player_Online* ship = (isRed ? playerRed : playerBlue).get()) ship->SelectedWeapon(weapon, isLeft);
}

void VersusManager_Online::Red_SelectWeapon(WeaponSelectable& entry, bool isLeft) {
  SelectWeapon(true, entry.id, isLeft, entry.weapon.get(), true);
}

void VersusManager_Online::Blue_SelectWeapon(WeaponSelectable& entry, bool isLeft) {
  SelectWeapon(false, entry.id, isLeft, entry.weapon.get(), true);
}

int VersusManager_Online::NextWeapon(bool isRed, bool isLeft) const {
  // Only the local colour may change, and not once its ready flag is set.
  if (!inSelection || isRed != isHost || (isRed ? redReady : blueReady)) return 0;
  const WeaponManager* weapons = Weapons(isRed ? playerRed : playerBlue);
  if (weapons == nullptr) return 0;
  const auto& hand = isLeft ? weapons->weapons_versus_L : weapons->weapons_versus_R;
  const Weapon_VS* current = (isLeft ? weapons->selectedVSWeapon_L : weapons->selectedVSWeapon_R).get();
  if (hand.empty()) return 0;
  // Wraps round at the end: in a hand of three with the last weapon chosen, (2 + 1) % 3 gives
  // index 0. When the current weapon is not in the hand, next stays 0 and the first weapon is
  // offered.
  std::size_t next = 0;
  for (std::size_t i = 0; i < hand.size(); ++i)
    if (hand[i].get() == current) next = (i + 1) % hand.size();
  const Weapon_VS* chosen = hand[next].get();
  return chosen != nullptr ? chosen->id : 0;
}

void VersusManager_Online::ChooseWeapon(bool isRed, int weapon, bool isLeft, kv::GameObject* icon) {
  // Repeats the gate of NextWeapon, so a choice that arrives after ready was pressed has no
  // effect.
  if (!inSelection || isRed != isHost || (isRed ? redReady : blueReady)) return;
  SelectWeapon(isRed, weapon, isLeft, icon, true);
}

// Applies a choice with send false, so that it is not announced back again.
void VersusManager_Online::Red_SelectWeapon_Other(int weapon, bool isLeft) {
  bool found = false;
  kv::GameObject* icon = ChoiceIcon(true, isLeft, weapon, &found);
  // NOTE: without choice lists (a scene that has none) the manager's own
  // list decides; it selects only a weapon it holds.
  if (found || !(isLeft ? redLeftWeapons : redRightWeapons)) SelectWeapon(true, weapon, isLeft, icon, false);
}

void VersusManager_Online::Blue_SelectWeapon_Other(int weapon, bool isLeft) {
  bool found = false;
  kv::GameObject* icon = ChoiceIcon(false, isLeft, weapon, &found);
  if (found || !(isLeft ? blueLeftWeapons : blueRightWeapons)) SelectWeapon(false, weapon, isLeft, icon, false);
}

// ---------------------------------------------------------------- ready and start

void VersusManager_Online::PlayerReady(bool isRed) {
  // inSelection stays true for the first second after the start, until StartRoutine clears it, so
  // matchStarted has to be tested as well.
  if (!IsCurrent() || !inSelection || matchStarted) return;
  if (Player_Online* ship = (isRed ? playerRed : playerBlue).get()) ship->Ready();
  kv::set_active(isRed ? redSelectWeapon : blueSelectWeapon, false);
  kv::set_active(isRed ? redReadyButton : blueReadyButton, false);
  (isRed ? redReady : blueReady) = true;
  // The waiting text names the other colour and appears only while that colour is not ready.
  // OtherPlayerReady hides it again.
  if (!(isRed ? blueReady : redReady)) kv::set_active(isRed ? waitingForBlue : waitingForRed, true);
  BothReady();
}

void VersusManager_Online::OtherPlayerReady(bool isRed) {
  (isRed ? redReady : blueReady) = true;
  kv::set_active(isRed ? waitingForRed : waitingForBlue, false);
  BothReady();
}

// Called after either ready flag is set, so it does not matter which player is first. On the other
// device isHost is false and the function returns; that device starts when the call reaches
// ReceiveCall.
void VersusManager_Online::BothReady() {
  if (!isHost || !redReady || !blueReady || matchStarted) return;
  OnlineMatch::HostStartsMatch(*this, PV.get(), "Versus Game Started Host", "StartGame_All_VS");
}

void VersusManager_Online::StartGame_All_VS() {
  // A second start would count the statistics twice and run a second StartRoutine. After the end
  // matchStarted is false again, so over_ has to block a late start.
  if (matchStarted || over_) return;
  Prefs::Increment("online_versus");
  // Counts the local ship's weapons only. Both hands count, so the same id in left and right adds
  // two.
  if (WeaponManager* weapons = Weapons(isHost ? playerRed : playerBlue))
    for (Weapon_VS* weapon : {weapons->selectedVSWeapon_L.get(), weapons->selectedVSWeapon_R.get()})
      if (weapon != nullptr) Prefs::Increment(Prefs::Key("versus_Gun", weapon->id));
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
  if (SeasonalEvents* events = SeasonalEvents::In(world())) events->SelectedSpaceship(1);
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  matchStarted = true;
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kMatchControlsOrder);
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kMatchWallWidth;
  kv::set_active(pause, true);
  kv::set_active(waitingForBlue, false);
  kv::set_active(waitingForRed, false);
  start_routine(StartRoutine());
}

// Measured from the start: the selection closes at 1 second, firing opens at 2.5 and the fight
// texts go at 3. GetMatchInProgress needs levelStarted too, so it stays false until 2.5 seconds
// although matchStarted is already set.
kv::Routine VersusManager_Online::StartRoutine() {
  co_await kv::wait(1.0f);
  kv::set_active(weaponSelection, false);
  inSelection = false;
  // Only the local colour's panel is animated, since SetShip switched the other one off.
  Play(isHost ? redWeaponPanel : blueWeaponPanel, "Disappear");
  if (VersusSpeedManager* speed = VersusSpeedManager::Instance()) speed->MatchStarted();
  kv::set_active(fightTexts, true);
  co_await kv::wait(1.5f);
  // The match may end during the wait. Going on would set levelStarted again and allow shooting
  // after VersusOver had stopped it.
  if (over_) co_return;
  levelStarted = true;
  kv::set_active(pause, true);
  for (const auto& ref : {playerRed, playerBlue})
    if (Player_Online* ship = ref.get()) {
      ship->ResetWeapon();
      if (WeaponManager* weapons = ship->weaponManager.get()) weapons->AllowShoot();
    }
  co_await kv::wait(0.5f);
  kv::set_active(fightTexts, false);
}

// ---------------------------------------------------------------- the match

void VersusManager_Online::VersusShoot_Red(bool isLeft) {
  // IsMine keeps a button from firing the other player's copy on this device.
  if (Player_Online* ship = playerRed.get(); ship != nullptr && ship->IsMine()) ship->ShootVS(isLeft);
}

void VersusManager_Online::VersusShoot_Blue(bool isLeft) {
  if (Player_Online* ship = playerBlue.get(); ship != nullptr && ship->IsMine()) ship->ShootVS(isLeft);
}

void VersusManager_Online::PlayerHit(bool isRed) {
  if (over_) return;
  int& lives = isRed ? redLives : blueLives;
  lives -= 1;
  // Lives can already be 0 here on the device that is not the host, which waits for the host's
  // word with over_ still false. A further hit would make it -1; it is put back to 0 and the
  // display is left alone.
  if (lives < 0) {
    lives = 0;
    return;
  }
  // NOTE: each device counts its own ship's hits at once and the other's
  // through the report, so when both ships take their last hit together
  // each would name the other the winner. The host's count decides, and
  // the other device ends (and its loser explodes) on the host's word.
  if (lives == 0 && isHost) {
    if (Player_Online* ship = (isRed ? playerRed : playerBlue).get()) ship->Explode();
    VersusOver(!isRed);
    // Order and types must match what ReceiveCall reads: the winner flag, Red's lives, Blue's
    // lives. If Blue takes its last hit while Red has 2, this sends true, 2, 0.
    const kv::RpcArg args[] = {!isRed, redLives, blueLives};
    if (RoomView* view = PV.get()) view->RPC("VersusOver_Other", kv::RpcTarget::Others, args);
  }
  // Runs for the last hit too, also after VersusOver, so the display loses that final life on both
  // devices.
  if (LifeManager* display = LifeManager::Instance()) display->LoseLife(isRed);
}

void VersusManager_Online::SetSharedLife() {
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(4, true);
}

void VersusManager_Online::ShowShootButtons(bool shown) {
  for (const auto* button : {&redShootLeft, &redShootRight, &blueShootLeft, &blueShootRight})
    if (kv::Animator* a = button->get()) a->play(shown ? "Appear" : "Disappear");
}

void VersusManager_Online::VersusOver(bool redWin) {
  // Everything below happens once per match, the tickets included, even if the end is reported
  // again.
  if (over_) return;
  over_ = true;
  redWon_ = redWin;
  // Each device grants the tickets for itself whichever colour won: 2 while the double ticket
  // event is on, otherwise 1.
  const int tickets = EventManager::IsDoubleTicketsOnline() ? 2 : 1;
  if (BossManager* roster = BossManager::Instance()) roster->ReceiveTickets(tickets);
  ShowShootButtons(false);
  // Clearing these makes GetMatchInProgress false. The guard in StartGame_All_VS then rests on
  // over_ alone.
  matchStarted = false;
  levelStarted = false;
  ColliderManager* colliders = ColliderManager::Instance();
  for (const auto& ref : {playerRed, playerBlue}) {
    if (WeaponManager* weapons = Weapons(ref)) weapons->StopShoot();
    if (Player_Online* ship = ref.get(); colliders != nullptr && ship != nullptr) colliders->RemoveCollider(ship->coll);
  }
  start_routine(VictoryRoutine(redWin));
}

// The music ends 1 second after the match, the winner's screen opens at 2 seconds and the advert
// is requested at 3.5. A missing victory manager skips the screen but not the advert.
kv::Routine VersusManager_Online::VictoryRoutine(bool redWin) {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = (redWin ? redVictoryManager : blueVictoryManager).get()) {
    // The screens lie over the unturned window, and each device has one
    // player: the winner's screen faces this device's player, not the
    // winner's edge as on a shared device.
    victory->game_object().transform().set_local_angle(0.0f);
    victory->game_object().set_active(true);
    victory->Open(false);
  }
  co_await kv::wait(1.5f);
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
}

void VersusManager_Online::Lose_Finalised() {
  // The connection belongs to the world and outlives a scene change, so loading the main scene
  // would not end it.
  if (RoomConnection* connection = RoomConnection::In(world())) connection->Disconnect();
  world().load_scene(Manager::kMainScene);
}

bool VersusManager_Online::ReceiveCall(const kv::RemoteCall& call) {
  if (call.method == "StartGame_All_VS") {
    StartGame_All_VS();
    return true;
  }
  if (call.method == "VersusOver_Other") {
    const auto redWin = Arg<bool>(call, 0);
    const auto red = Arg<std::int32_t>(call, 1);
    const auto blue = Arg<std::int32_t>(call, 2);
    // All three values must be present with the right types, otherwise the whole message is
    // ignored. The host ignores it as well, because its own count stands.
    if (redWin && red && blue && !isHost) {
      // The host's count is the match's: it may name a loser this device has
      // not yet seen fall, or leave out a hit this device counted after the
      // host had ended.
      if (Player_Online* loser = (*redWin ? playerBlue : playerRed).get()) loser->Explode();
      // Moves each display one life at a time towards the host's count. With Blue at 1 here and 0
      // from the host, one life is lost; with Red at 1 here and 2 from the host, one is given
      // back. The loops rely on each step changing what GetLives returns.
      for (const bool isRed : {true, false}) {
        int& lives = isRed ? redLives : blueLives;
        lives = std::max(0, isRed ? *red : *blue);
        if (LifeManager* display = LifeManager::Instance()) {
          while (display->GetLives(isRed) > lives) display->LoseLife(isRed);
          while (display->GetLives(isRed) < lives) display->ReceiveLife(isRed);
        }
      }
      VersusOver(*redWin);
    }
    // True even when the arguments were rejected: the method is known here, so RoomView::Receive
    // must not offer it to other receivers or log it as unclaimed.
    return true;
  }
  return false;
}
