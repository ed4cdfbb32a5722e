/*
 * Runs two independent animations from update: a slide of both ships to their target positions and
 * a fade of registered images. ShowPlayers starts the slide, and StopMoving ends it by snapping
 * the ships into place and letting them move. SetAllTargets restarts the fade through the shared
 * lerp, so all images run in step, each towards its own 0 or 1.
 */
#include "players/PlayerInterfaceManager.h"

#include <algorithm>

#include "core/MatchMath.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "players/Player.h"

void PlayerInterfaceManager::Register(kv::Image* image, float target) {
  if (image == nullptr) return;
  // One entry per image: a repeated registration only changes the target alpha.
  for (auto& [ref, alpha] : imagesWithAlpha) {
    if (ref.get() == image) {
      alpha = target;
      return;
    }
  }
  imagesWithAlpha.emplace_back(image, target);
}

void PlayerInterfaceManager::awake() {
  for (const auto* list : {&redControls, &blueControls, &redLives, &blueLives})
    for (const auto& ref : *list) Register(ref.get(), 0.0f);
  canChangeColor = true;
  if (kv::GameObject* ship = redPlayer.get()) ship->transform().set_local_position(redTargetPosition);
  if (kv::GameObject* ship = bluePlayer.get()) ship->transform().set_local_position(blueTargetPosition);
  // Starting with the fade complete puts the images at their targets at once instead of fading
  // them out over colorTransitionSpeed seconds.
  lerp = 1.0f;
  for (auto& [ref, target] : imagesWithAlpha)
    if (kv::Image* image = ref.get()) image->color.a = target;
}

void PlayerInterfaceManager::update() {
  if (canChangeColor) {
    lerp += world().time().delta_time / colorTransitionSpeed;
    // NOTE: lerp runs on past 1; alphas beyond [0, 1] draw clamped, so the
    // fade simply rests once it is done.
    for (auto& [ref, target] : imagesWithAlpha)
      if (kv::Image* image = ref.get()) image->color.a = target == 1.0f ? lerp : 1.0f - lerp;
  }
  if (canMove) {
    // Unscaled time keeps the slide going when the game's time scale is zero.
    const float t = world().time().unscaled_delta_time * moveTransitionSpeed;
    kv::GameObject* red = redPlayer.get();
    kv::GameObject* blue = bluePlayer.get();
    if (red != nullptr)
      red->transform().set_local_position(match::Lerp(red->transform().local_position(), redTargetPosition, t));
    if (blue != nullptr)
      blue->transform().set_local_position(match::Lerp(blue->transform().local_position(), blueTargetPosition, t));
    // The slide only approaches its target, so red within 2 units of ShowPlayers' -650 counts as
    // arrived for both ships; without a red ship it ends at once.
    if (red == nullptr || red->transform().local_position().y >= -652.0f) StopMoving();
  }
}

void PlayerInterfaceManager::StopMoving() {
  for (auto [ship, target] : {std::pair{redPlayer.get(), redTargetPosition}, std::pair{bluePlayer.get(), blueTargetPosition}}) {
    if (ship == nullptr) continue;
    ship->transform().set_local_position(target);
    if (auto* player = ship->get_component<Player>()) player->canMove = true;
  }
  canMove = false;
}

void PlayerInterfaceManager::ShowPlayers() {
  redTargetPosition = {0.0f, -650.0f, 0.0f};
  blueTargetPosition = {0.0f, 650.0f, 0.0f};
  canMove = true;
}

void PlayerInterfaceManager::StopAnimation() { StopMoving(); }

void PlayerInterfaceManager::SetAllTargets(float target) {
  for (auto& entry : imagesWithAlpha) entry.second = target;
  lerp = 0.0f;
  canChangeColor = true;
}

void PlayerInterfaceManager::ShowInterfaces() { SetAllTargets(1.0f); }
void PlayerInterfaceManager::HideInterfaces() { SetAllTargets(0.0f); }

void PlayerInterfaceManager::AddImages(const std::vector<kv::Image*>& images) {
  for (kv::Image* image : images) Register(image, 0.0f);
}

void PlayerInterfaceManager::RemoveImages(const std::vector<kv::Image*>& images) {
  // Entries whose image no longer exists are dropped along with the requested ones.
  std::erase_if(imagesWithAlpha, [&](const auto& entry) {
    const kv::Image* image = entry.first.get();
    return image == nullptr || std::find(images.begin(), images.end(), image) != images.end();
  });
}

void PlayerInterfaceManager::SetOnline() {
  // Deactivation outlasts the fade: ShowInterfaces changes only alpha and does not bring the
  // controls back.
  for (const auto* list : {&redControls, &blueControls})
    for (const auto& ref : *list)
      if (kv::Image* image = ref.get()) image->game_object().set_active(false);
}
