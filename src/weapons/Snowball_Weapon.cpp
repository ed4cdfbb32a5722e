/*
 * Drives a seasonal snowball button. update() hides it outside the event, starts one fade-in when
 * a boss level runs, and afterwards counts the cooldown and draws it. The button takes input only
 * once FadeIn() has finished, and Shoot() empties the counter that update() fills.
 */
#include "weapons/Snowball_Weapon.h"

#include <algorithm>
#include <cmath>

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/SeasonalEvents.h"
#include "engine/canvas_group.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/routine.h"
#include "engine/text.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"

namespace {

// The boss fight is the current mode and its level has begun.
bool BossFightLevelRuns() {
  const GameMode* mode = GameModeManager::Current();
  return mode != nullptr && mode->ModeInfo().kind == BossModeInfo::Kind::BossFight && mode->levelStarted;
}

}  // namespace

std::string Snowball_Weapon::TimerText(float seconds) {
  // The small addition keeps a value a hair under a whole tenth from losing that tenth. 12.37
  // gives 123 tenths and "12.3"; 12.04 gives "12".
  const int tenths = static_cast<int>(std::floor(seconds * 10.0f + 1e-4f));
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

void Snowball_Weapon::SetVisible(float alpha, bool accepting) {
  if (kv::CanvasGroup* group = canvasGroup.get()) {
    group->alpha = alpha;
    group->interactable = accepting;
    group->blocks_raycasts = accepting;
  }
}

void Snowball_Weapon::update() {
  if (const SeasonalEvents* events = SeasonalEvents::In(world()); events == nullptr || !events->ChristmasRuns()) {
    // Clearing this lets a later run of the event pick the reload time and fade in afresh.
    gameStarted = false;
    SetVisible(0.0f, false);
    return;
  }
  if (!gameStarted) {
    SetVisible(0.0f, false);
    if (!BossFightLevelRuns()) return;
    GameMode* mode = GameModeManager::Current();
    reloadTime = mode->IsSolo() ? soloReloadTime : duoReloadTime;
    // Set before the routine starts, so the following frames do not start a second fade.
    gameStarted = true;
    start_routine(FadeIn());
  }
  if (!isActivated || !BossFightLevelRuns()) return;
  reloadCounter += world().time().delta_time;
  // Clamping makes the exact comparison with zero below dependable, however far the counter has
  // run past the reload time.
  const float t = std::max(reloadTime - reloadCounter, 0.0f);
  if (t == 0.0f) {
    if (kv::Text* timer = cooldownTimer.get()) timer->set_text("");
    if (kv::Image* fill = cooldownBackground.get()) fill->fill_amount = 0.0f;
    if (kv::Text* ready = shootReady.get()) ready->set_text("Shoot!");
  } else {
    if (kv::Text* timer = cooldownTimer.get()) timer->set_text(TimerText(t));
    if (kv::Image* fill = cooldownBackground.get()) fill->fill_amount = t / reloadTime;
    // Only this label's own "Shoot!" is cleared; another text is left standing.
    if (kv::Text* ready = shootReady.get(); ready != nullptr && ready->text == "Shoot!") ready->set_text("");
  }
}

// Alpha grows by the frame time, so the fade lasts about one second.
kv::Routine Snowball_Weapon::FadeIn() {
  float alpha = 0.0f;
  while (alpha < 1.0f) {
    alpha = std::min(1.0f, alpha + world().time().delta_time);
    SetVisible(alpha, false);
    co_await kv::next_frame();
  }
  SetVisible(1.0f, true);
  ActivateSnowball();
}

void Snowball_Weapon::ActivateSnowball() { isActivated = true; }

// `forced` skips the cooldown check only; the level must still be running and a manager set.
void Snowball_Weapon::Shoot(bool forced) {
  if (!(forced || CanShoot()) || !BossFightLevelRuns()) return;
  WeaponManager* manager = weaponManager.get();
  if (manager == nullptr) return;
  reloadCounter = 0.0f;
  if (kv::Text* ready = shootReady.get()) ready->set_text("");
  const glm::vec3 nose = manager->SpawnPosition();
  kv::GameObject* object = world().instantiate(projectileTemplate, manager->projectileParent.get());
  if (object == nullptr) return;
  const glm::vec3 s = object->transform().local_scale();
  object->transform().set_local_scale({s.x * snowballScale, s.y * snowballScale, 1.0f});
  object->transform().set_position(nose + glm::vec3(spawnOffsetX, 0.0f, 0.0f));
  object->set_tag(manager->projectileTag);
  auto* snowball = object->get_component<Projectile>();
  if (snowball == nullptr) return;
  // NOTE: without acceleration the snowball keeps its template's slow
  // starting velocity.
  snowball->acceleration = 0.0f;
  // Scaled before Setup(), which is told to keep the template's speed instead of being given a new
  // one.
  snowball->speed *= speedFactor;
  snowball->Setup(manager->projectileOwner, ProjectileMovement::Forward, manager->ShipObject(), nose.y,
                  kv::Color::white(), true, Projectile::kKeepTemplateSpeed, 1.0f);
}
