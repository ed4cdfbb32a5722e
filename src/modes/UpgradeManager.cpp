/*
 * ShowUpgrades resets the round, shows the cards offered by the current boss and opens the
 * windows; update then drives the fades and the countdown. Each pick comes back through
 * RedSelected or BlueSelected, and the last one awaited hides the screen and tells the current
 * mode. The appear flag decides whether update fades in and counts down or only fades out.
 */
#include "modes/UpgradeManager.h"

#include <algorithm>

#include "bosses/BossManager.h"
#include "core/GameModeManager.h"
#include "core/Window.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/Upgrade.h"

namespace {

// The clamp lets lerp grow without limit while the result rests at 1. An input of 0.25 gives
// 0.0625 * 2.5 = 0.15625, a slow start.
float SmoothStep01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

bool UpgradeManager::IsSolo() {
  GameModeManager* modes = GameModeManager::Instance();
  return modes != nullptr && modes->IsSolo();
}

// Side is decided by identity in the red list, so a card found there is red and any other counts
// as blue.
bool UpgradeManager::IsRed(const Upgrade& card) const {
  return std::any_of(upgradesRed.begin(), upgradesRed.end(),
                     [&card](const kv::Ref<Upgrade>& u) { return u.get() == &card; });
}

void UpgradeManager::SetAlpha(kv::Text* text, float alpha) {
  if (text != nullptr) text->color.a = alpha;
}

void UpgradeManager::start() {
  // With appear false, a lerp of 1 means the fade-out is complete; from 0 the shade would start
  // opaque and fade away as the scene opens.
  lerp = 1.0f;
  for (const auto& ref : images)
    if (kv::Image* i = ref.get()) i->color.a = 0.0f;
}

void UpgradeManager::ShowUpgrades() {
  redDisappear = blueDisappear = false;
  if (kv::Image* hider = windowHider.get()) hider->raycast_target = true;
  lerp = 0.0f;
  timer = timeToUpgrade;
  for (const auto& ref : images)
    if (kv::Image* i = ref.get()) i->color.a = 0.0f;
  for (const auto* list : {&redTexts, &blueTexts})
    for (const auto& ref : *list) SetAlpha(ref.get(), 0.0f);
  appear = true;
  redReady = blueReady = false;

  std::vector<UpgradeType> offered;
  if (BossManager* roster = BossManager::Instance()) {
    const int index = roster->currentBoss;
    if (index >= 0 && index < static_cast<int>(roster->bosses.size()))
      offered = roster->bosses[static_cast<std::size_t>(index)].upgradesAvailable;
  }
  for (const auto* list : {&upgradesRed, &upgradesBlue}) {
    for (const auto& ref : *list) {
      Upgrade* card = ref.get();
      if (card == nullptr) continue;
      if (auto* button = card->get_component<kv::Button>()) button->interactable = true;
      // Cards are matched by type, so those the boss does not offer stay in the list but are
      // hidden, and ClickFirstShown skips them.
      card->game_object().set_active(std::find(offered.begin(), offered.end(), card->upgradeType) != offered.end());
      card->CheckRequirements();
    }
  }
  const float spacing = offered.size() < 3 ? kWideSpacing : kNarrowSpacing;
  for (kv::LayoutRow* row : {redUpgradesParent.get(), blueUpgradesParent.get()})
    if (row != nullptr) row->spacing = spacing;

  const bool solo = IsSolo();
  if (Window* w = windowRed.get()) w->Appear();
  if (!solo)
    if (Window* w = windowBlue.get()) w->Appear();
  if (kv::GameObject* o = redTextsParent.get()) o->set_active(true);
  if (kv::GameObject* o = blueTextsParent.get()) o->set_active(!solo);
}

void UpgradeManager::update() {
  const float dt = world().time().delta_time;
  auto fadeCaptions = [&](std::vector<kv::Ref<kv::Text>>& texts) {
    // Each frame takes away a share of the alpha that is left: with appearSpeed 5 the share equals
    // dt, so a frame of 0.1 s removes a tenth. The clamp keeps a long frame from overshooting
    // below zero.
    for (const auto& ref : texts)
      if (kv::Text* t = ref.get()) t->color.a += (0.0f - t->color.a) * std::clamp(dt * (1.0f / appearSpeed) * 5.0f, 0.0f, 1.0f);
  };
  if (redDisappear) fadeCaptions(redTexts);
  if (blueDisappear) fadeCaptions(blueTexts);

  if (!appear) {
    // Fading out takes half as long as fading in: 2.5 s against 5 s at the default appearSpeed.
    lerp += dt / (appearSpeed * 0.5f);
    const float s = 1.0f - SmoothStep01(lerp);
    for (const auto& ref : images)
      if (kv::Image* i = ref.get()) i->color.a = s;
    return;
  }
  lerp += dt / appearSpeed;
  const float s = SmoothStep01(lerp);
  for (const auto& ref : images)
    if (kv::Image* i = ref.get()) i->color.a = s;
  // NOTE: the captions come in five times faster than the shade: at the
  // shade's pace they stayed unreadable, near the navy, for seconds of a
  // choice that a quick player makes in one.
  const float captions = SmoothStep01(lerp * kCaptionLead);
  if (!redDisappear)
    for (const auto& ref : redTexts) SetAlpha(ref.get(), captions);
  if (!blueDisappear)
    for (const auto& ref : blueTexts) SetAlpha(ref.get(), captions);

  timer -= dt;
  // The cast drops the fraction, so 0.9 already reads 0: from 20 s the automatic pick comes just
  // after 19 s have passed.
  const int n = std::max(0, static_cast<int>(timer));
  const bool solo = IsSolo();
  if (kv::Text* t = timeRed.get()) t->text = redReady ? "" : std::to_string(n);
  if (kv::Text* t = timeBlue.get()) t->text = (solo || blueReady) ? "" : std::to_string(n);
  if (n == 0) CountdownEnd();
}

void UpgradeManager::ClickFirstShown(const std::vector<kv::Ref<Upgrade>>& cards) {
  for (const auto& ref : cards) {
    Upgrade* card = ref.get();
    if (card == nullptr || !card->game_object().active_self()) continue;
    // The button's own listeners go first, so an automatic pick takes the same path as a tap; a
    // card without them is selected directly.
    if (auto* button = card->get_component<kv::Button>(); button != nullptr && !button->on_click.empty())
      button->on_click.invoke();
    else
      card->SelectUpgrade();
    return;
  }
}

void UpgradeManager::CountdownEnd() {
  if (kv::Image* hider = windowHider.get()) hider->raycast_target = false;
  if (!redReady) ClickFirstShown(upgradesRed);
  // The red pick may have closed the screen already.
  if (appear && !blueReady && !IsSolo()) ClickFirstShown(upgradesBlue);
}

void UpgradeManager::RedSelected() {
  redDisappear = true;
  if (kv::Text* t = timeRed.get()) t->text.clear();
  redReady = true;
  // Solo waits for nobody else. With two players the first report only marks its side ready, and
  // the second one continues.
  if (IsSolo() || blueReady) Continue();
}

void UpgradeManager::BlueSelected() {
  blueDisappear = true;
  if (kv::Text* t = timeBlue.get()) t->text.clear();
  blueReady = true;
  if (redReady) Continue();
}

void UpgradeManager::Continue() {
  // Hiding comes first, so that if the mode opens a new choice from UpgradesDone, the new screen
  // is not hidden again.
  HideUpgrades();
  if (GameMode* mode = GameModeManager::Current()) mode->UpgradesDone();
}

void UpgradeManager::HideUpgrades() {
  if (kv::Image* hider = windowHider.get()) hider->raycast_target = false;
  appear = false;
  lerp = 0.0f;
}
