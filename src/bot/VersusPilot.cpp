/*
 * Plays a versus match by pressing named buttons. StartMode goes through the two selection steps
 * and waits for the match to begin; from then on update steers both ships through Fly, which also
 * presses their shoot buttons. update also keeps the count of lost lives and ends the run, either
 * at the victory screen or at the time limit. Manager, ships and weapons are looked up anew at
 * each use and not kept, and update stays idle until flying_ is set.
 */
#include "bot/VersusPilot.h"

#include <cmath>
#include <string>

#include "bot/Autoplay.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/world.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "versus/VersusManager.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_VS.h"

namespace {

// How far off the other ship's lane a ship may wander, in arena units.
constexpr float kWander = 260.0f;
// Half the width of the zone around the target where the ship holds still. Without it a ship that
// overshoots by a little would turn back and forth from frame to frame.
constexpr float kDeadband = 14.0f;

Player* Ship(VersusManager* mode, bool isRed) { return (isRed ? mode->playerRed : mode->playerBlue).get(); }

}  // namespace

kv::Routine VersusPilot::StartMode(kv::Input& input) {
  input.press_button("Versus");
  // Each selection step: both ready once the ships may move.
  for (int step = 0; step < 2; ++step) {
    // Step 0 waits for the ship selection and step 1 for the one after it, where isSpaceship is
    // false. Testing the flag keeps step 1 from pressing ready on the first screen again.
    co_await kv::wait_until([step] {
      VersusManager* mode = VersusManager::Instance();
      Player* red = mode != nullptr ? mode->playerRed.get() : nullptr;
      return mode != nullptr && mode->inSelection && mode->isSpaceship == (step == 0) && red != nullptr &&
             red->canMove;
    });
    co_await kv::wait_realtime(0.6f);
    if (step == 1 && autoplay_->config.pickLoadout) PickWeapons(input);
    input.press_button("Red Versus Ready");
    input.press_button("Blue Versus Ready");
  }
  co_await kv::wait_until([] {
    VersusManager* mode = VersusManager::Instance();
    return mode != nullptr && mode->matchStarted;
  });
  LogWeapons();
}

void VersusPilot::PickWeapons(kv::Input& input) {
  VersusManager* mode = VersusManager::Instance();
  for (bool isRed : {true, false}) {
    Player* ship = mode != nullptr ? Ship(mode, isRed) : nullptr;
    WeaponManager* weapons = ship != nullptr ? ship->weaponManager.get() : nullptr;
    if (weapons == nullptr) continue;
    for (bool left : {true, false}) {
      // Each tap on a hand's entry moves to that hand's next weapon: a
      // random number of taps picks a random one of the hand's list.
      const int count = static_cast<int>((left ? weapons->weapons_versus_L : weapons->weapons_versus_R).size());
      // With one weapon or none there is nothing to choose, so the hand gets no taps and draws no
      // random number.
      const int taps = count > 1 ? autoplay_->random.range(0, count) : 0;
      const std::string entry = std::string(isRed ? "Red" : "Blue") + (left ? " Versus Left" : " Versus Right");
      for (int i = 0; i < taps; ++i) input.press_button(entry);
    }
  }
}

void VersusPilot::LogWeapons() {
  VersusManager* mode = VersusManager::Instance();
  for (bool isRed : {true, false}) {
    Player* ship = mode != nullptr ? Ship(mode, isRed) : nullptr;
    const WeaponManager* weapons = ship != nullptr ? ship->weaponManager.get() : nullptr;
    if (weapons == nullptr) continue;
    const Weapon_VS* left = weapons->selectedVSWeapon_L.get();
    const Weapon_VS* right = weapons->selectedVSWeapon_R.get();
    kv::log_info("Autoplay: {} fires versus weapons {} (left) and {} (right)", isRed ? "Red" : "Blue",
                 left != nullptr ? left->id : 0, right != nullptr ? right->id : 0);
  }
}

void VersusPilot::update() {
  VersusManager* mode = VersusManager::Instance();
  if (!flying_ || autoplay_ == nullptr || mode == nullptr || autoplay_->finished) return;
  // Worked out anew from the lives left, so no loss is counted twice: red at 1 and blue at 2 give
  // 2 + 1 = 3.
  autoplay_->livesLost = (3 - mode->redLives) + (3 - mode->blueLives);
  if (mode->over()) {
    // Fly no longer runs once the match is over, so the last direction of each ship is replaced by
    // 0 here.
    Hold(true, 0);
    Hold(false, 0);
    VictoryManager* victory = (mode->redWon() ? mode->redVictoryManager : mode->blueVictoryManager).get();
    if (victory != nullptr && victory->IsOpen()) {
      // Unscaled time makes this a real second with the victory screen open, whatever the time
      // scale is.
      endScreen_ += world().time().unscaled_delta_time;
      if (endScreen_ >= 1.0f) Finish(mode->redWon() ? "red" : "blue");
    }
    return;
  }
  // Reached while the match is undecided; a decided one waits for its victory screen even past the
  // limit.
  if (world().time().time > timeLimit) {
    Finish("timeout");
    return;
  }
  const float dt = world().time().unscaled_delta_time;
  Fly(true, dt);
  Fly(false, dt);
}

void VersusPilot::Fly(bool isRed, float dt) {
  VersusManager* mode = VersusManager::Instance();
  Player* ship = Ship(mode, isRed);
  Player* other = Ship(mode, !isRed);
  if (ship == nullptr || other == nullptr) return;
  const int i = isRed ? 0 : 1;
  retarget_[i] -= dt;
  // The timers start at 0, so each ship draws its first offset on its first call.
  if (retarget_[i] <= 0.0f) {
    // Mostly on the other's lane, now and then off it, as players weave.
    retarget_[i] = autoplay_->random.range(0.6f, 1.8f);
    offset_[i] = autoplay_->random.value() < 0.6f ? 0.0f : autoplay_->random.range(-kWander, kWander);
  }
  const float x = ship->transform().local_position().x;
  const float target = other->transform().local_position().x + offset_[i];
  // With x at 100 and the target at 150, 150 > 114 gives 1; a target from 86 to 114 gives 0.
  Hold(isRed, target > x + kDeadband ? 1 : target < x - kDeadband ? -1 : 0);

  WeaponManager* weapons = ship->weaponManager.get();
  // Steering is already done at this point, so the ships go on moving while the match is not in
  // progress and just hold their fire.
  if (weapons == nullptr || !mode->GetMatchInProgress()) return;
  kv::Input& input = kv::Input::ensure(world());
  const std::string side = isRed ? "Red" : "Blue";
  for (bool left : {true, false}) {
    Weapon_VS* gun = (left ? weapons->selectedVSWeapon_L : weapons->selectedVSWeapon_R).get();
    if (gun != nullptr && gun->CanShoot()) input.press_button(side + (left ? " Shoot Left" : " Shoot Right"));
  }
}
