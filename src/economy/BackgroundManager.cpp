/*
 * Applies a chosen background and eases three blur layers towards their targets. Each choice ends
 * in SelectByID, which stores the id, updates markers, snow and detail objects, then draws the
 * matching settings as field colour, clone layer and pattern tiles. The methods that place or hide
 * the blur layers write targets only, so a change shows gradually as update closes the gap.
 * sidesSwitched_ holds the last seen state of the player switch, so Blue's and Red's targets are
 * swapped once per change.
 */
#include "economy/BackgroundManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "economy/BackgroundItem.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "core/PlayerSwitcher.h"
#include "core/Prefs.h"

namespace {

kv::Color Lerp(kv::Color a, kv::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void BackgroundManager::on_enable() {
  // A later enable must not reset the blur targets, which a match mode may have set since.
  if (started_) return;
  started_ = true;
  // Either of the two Update keys grants the Christmas background; a value already stored under
  // its own key is left alone.
  if (!Prefs::HasKey("background_christmas") && (Prefs::HasKey("UpdateXmas") || Prefs::HasKey("UpdateXmas2")))
    Prefs::SetInt("background_christmas", 1);
  SetDefault();
  SelectByID(Prefs::GetInt("Current_Background"));
}

const BackgroundSettings* BackgroundManager::Settings(int id) const {
  for (const BackgroundSettings& s : backgroundSettings)
    if (s.id == id) return &s;
  return nullptr;
}

void BackgroundManager::Select(BackgroundItem& background) { SelectByID(background.id); }

void BackgroundManager::SelectByID(int id) {
  if (kv::Animator* clone = cloneAnimation.get()) clone->set_enabled(true);
  if (kv::GameObject* snow = snowEffect.get()) snow->set_active(id == kChristmasBackground);
  Prefs::SetInt("Current_Background", id);
  // Lights the matching entry but does not clear the others; BackgroundItem::Open does that before
  // it calls Select.
  if (kv::GameObject* list = backgroundList.get())
    for (kv::GameObject* child : list->children())
      if (auto* entry = child->get_component<MySelectable>(); entry != nullptr && entry->id == id)
        entry->ShowSelection(true);
  for (const BackgroundSettings& s : backgroundSettings)
    for (const auto& detail : s.backgroundDetails)
      if (kv::GameObject* o = detail.get()) o->set_active(s.id == id);
  const BackgroundSettings* settings = Settings(id);
  // An id without settings is already stored and marked here, while field colour, clone and
  // pattern keep their previous look.
  if (settings == nullptr) return;
  if (settings->setClone)
    if (kv::Animator* clone = cloneAnimation.get()) clone->set_enabled(false);
  if (kv::Image* field = backgroundBackground.get()) field->color = settings->backgroundColor;
  if (kv::Image* clone = backgroundClone.get()) {
    clone->color = settings->cloneColor;
    clone->sprite = settings->setClone ? settings->sprite : std::string();
    clone->set_enabled(settings->setClone);
  }
  SetPattern(*settings);
}

void BackgroundManager::SetPattern(const BackgroundSettings& settings) {
  kv::GameObject* pattern = backgroundPattern.get();
  if (pattern == nullptr) return;
  // Old tiles go before the early return below, so a clone background or an empty sprite leaves no
  // earlier pattern behind.
  for (kv::GameObject* tile : pattern->children()) world().destroy(tile);
  if (settings.setClone || settings.sprite.empty()) return;
  // Tiled: a grid of tiles over the whole area, centred; stretched: one.
  const int columns = settings.isTiled ? static_cast<int>(std::ceil(patternWidth / tileSize)) : 1;
  // Rounding up covers the whole area: with the default sizes, 1080 / 160 = 6.75 gives 7 columns
  // and 1920 / 160 gives 12 rows.
  const int rows = settings.isTiled ? static_cast<int>(std::ceil(patternHeight / tileSize)) : 1;
  const glm::vec2 size = settings.isTiled ? glm::vec2(tileSize, tileSize) : glm::vec2(patternWidth, patternHeight);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      kv::GameObject* tile = world().create_object("Tile", pattern);
      // Offsets count from the grid's centre: 7 columns of 160 run from -480 to 480, and a single
      // stretched tile lands on 0.
      tile->transform().set_local_position(
          {(static_cast<float>(x) - static_cast<float>(columns - 1) / 2.0f) * size.x,
           (static_cast<float>(y) - static_cast<float>(rows - 1) / 2.0f) * size.y, 0.0f});
      auto* image = tile->add_component<kv::Image>();
      image->sprite = settings.sprite;
      image->size = size;
      image->sliced = false;
      image->color = settings.patternColor;
      image->raycast_target = false;
      if (const kv::Image* field = backgroundBackground.get()) {
        image->sorting_layer = field->sorting_layer;
        image->order_in_layer = field->order_in_layer + 1;
      }
    }
}

void BackgroundManager::SetDefault() {
  defaultBlur.targetPosition = blueBlur.targetPosition = redBlur.targetPosition = middlePosition;
  defaultBlur.targetColor = defaultColor_Base;
  // The alpha settings are out of 255 and the colour takes 0 to 1, so the default 120 becomes
  // about 0.47.
  blueBlur.targetColor = blueColor_Base.with_alpha(lowAlpha / 255.0f);
  redBlur.targetColor = redColor_Base.with_alpha(lowAlpha / 255.0f);
}

void BackgroundManager::SetPlayerSides() {
  defaultBlur.targetPosition = middlePosition;
  defaultBlur.targetColor = defaultColor_Base;
  blueBlur.targetPosition = topPosition;
  redBlur.targetPosition = bottomPosition;
  blueBlur.targetColor = blueColor_Base.with_alpha(fullAlpha / 255.0f);
  redBlur.targetColor = redColor_Base.with_alpha(fullAlpha / 255.0f);
  // The targets above assume unswitched sides, and FollowPlayerSwitch acts only on a change, so a
  // switch already in force must be applied here.
  if (sidesSwitched_) std::swap(blueBlur.targetPosition, redBlur.targetPosition);
}

void BackgroundManager::FollowPlayerSwitch() {
  const PlayerSwitcher* switcher = PlayerSwitcher::Instance();
  const bool switched = switcher != nullptr && switcher->switched;
  if (switched == sidesSwitched_) return;
  sidesSwitched_ = switched;
  // While both layers share one target, in the middle or at the top, the swap changes nothing.
  std::swap(blueBlur.targetPosition, redBlur.targetPosition);
}

void BackgroundManager::SetTop() {
  SetDefault();
  blueBlur.targetPosition = redBlur.targetPosition = topPosition;
}

// Only the target alpha drops, so the glow fades out in update; the next SetDefault, SetTop or
// SetPlayerSides restores it.
void BackgroundManager::HideBlue() { blueBlur.targetColor.a = 0.0f; }
void BackgroundManager::HideRed() { redBlur.targetColor.a = 0.0f; }

void BackgroundManager::update() {
  FollowPlayerSwitch();
  const float dt = world().time().unscaled_delta_time;
  // The share of the remaining distance covered this frame: at speed 5 a frame of 0.02 s covers a
  // tenth. The clamp makes a frame longer than 0.2 s land on the target instead of overshooting.
  const float move = std::clamp(dt * transitionSpeed, 0.0f, 1.0f);
  const float tint = std::clamp(dt * colorChangeSpeed, 0.0f, 1.0f);
  for (BlurLayer* layer : {&defaultBlur, &blueBlur, &redBlur}) {
    if (kv::GameObject* at = layer->position.get()) {
      const glm::vec3 p = at->transform().local_position();
      at->transform().set_local_position(p + (layer->targetPosition - p) * move);
    }
    if (kv::Image* image = layer->image.get()) image->color = Lerp(image->color, layer->targetColor, tint);
  }
}
