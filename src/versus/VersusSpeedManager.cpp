/*
 * Counts down to the next speed step while a match runs and fades in the dots that show the level.
 * Nothing happens until MatchStarted is called; update then does the counting and calls NextLevel
 * whenever the counter runs out. NextLevel changes the weapons' reload times in place, so the
 * steps build on each other.
 */
#include "versus/VersusSpeedManager.h"

#include "core/LevelManager.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "weapons/Weapon_VS.h"

namespace {

void ScaleReloads(kv::GameObject* container, float factor) {
  if (container == nullptr) return;
  // Multiplies the current value, so a reload time of 1 is 0.89 after one step and about 0.79
  // after two. Children without a versus weapon are passed over.
  for (kv::GameObject* child : container->children())
    if (auto* weapon = child->get_component<Weapon_VS>()) weapon->reloadTime *= factor;
}

}  // namespace

void VersusSpeedManager::MatchStarted() {
  matchStarted = true;
  currentCounter = nextLevelTime;
  if (kv::GameObject* l = levels.get()) l->set_active(true);
  level = 1;
  allowTransition = true;
}

// Sets the level and restarts the fade, but leaves the countdown and the reload times as they are.
void VersusSpeedManager::SetLevel(int newLevel) {
  level = newLevel;
  allowTransition = true;
}

void VersusSpeedManager::update() {
  if (!matchStarted) return;
  const float dt = world().time().delta_time;
  currentCounter -= dt;
  if (currentCounter <= 0.0f) {
    currentCounter = nextLevelTime;
    NextLevel();
  }
  if (allowTransition) FadeDots(dt);
}

void VersusSpeedManager::NextLevel() {
  // With 5 dots and 9 seconds a step, the level rises from 1 to 5 at 9, 18, 27 and 36 seconds, and
  // the expiry at 45 only ends the counting.
  if (level >= static_cast<int>(dots.size())) {
    matchStarted = false;
    return;
  }
  level += 1;
  allowTransition = true;
  // Every weapon of both hands of both ships, also those not chosen.
  for (const auto* container : {&redWeapons_L, &redWeapons_R, &blueWeapons_L, &blueWeapons_R})
    ScaleReloads(container->get(), kReloadFactor);
}

void VersusSpeedManager::FadeDots(float dt) {
  // The fade goes on each frame until FadeInDots returns false; the next change of level turns it
  // on again.
  if (!FadeInDots(dots, level, dt * transitionSpeed)) allowTransition = false;
}
