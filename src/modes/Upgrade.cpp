/*
 * A card starts locked and opens by default or by its stored key. A tap goes through
 * SelectUpgrade, which refuses or counts the choice and then fires the selectEffect button; the
 * listener that BindEffect put there applies the effect, closes the side's window and reports to
 * the UpgradeManager. BindEffect therefore has to run before a tap can have an effect.
 */
#include "modes/Upgrade.h"

#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "economy/SpaceshipManager.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "modes/CampaignLives.h"
#include "modes/UpgradeManager.h"
#include "players/Player.h"
#include "weapons/WeaponManager.h"

void Upgrade::start() {
  Lock();
  CheckRequirements();
}

void Upgrade::Lock() {
  unlocked = false;
  if (kv::GameObject* o = lockObject.get()) o->set_active(true);
}

void Upgrade::Unlock() {
  unlocked = true;
  if (kv::GameObject* o = lockObject.get()) o->set_active(false);
}

void Upgrade::CheckRequirements() {
  // The key only has to exist, so a stored 0 unlocks as well. Nothing here locks a card again,
  // which is why start locks first.
  if (unlockedByDefault || (!upgradePref.empty() && Prefs::HasKey(upgradePref))) Unlock();
}

const char* Upgrade::UsedKey(UpgradeType type) {
  switch (type) {
    case UpgradeType::Size: return "used_upgrade_size";
    case UpgradeType::Speed: return "used_upgrade_speed";
    case UpgradeType::Life: return "used_upgrade_life";
    case UpgradeType::Weapon: return "used_upgrade_weapon";
    case UpgradeType::InactiveShots: return "used_upgrade_inactiveshots";
  }
  return "used_upgrade_size";
}

namespace {

void Warn(std::string_view message, bool isRed) {
  if (Warning* w = Warning::Instance()) w->ShowWarning(message, isRed);
}

}  // namespace

void Upgrade::SelectUpgrade() {
  UpgradeManager* manager = UpgradeManager::Instance();
  if (manager == nullptr) return;
  const bool isRed = manager->IsRed(*this);
  // Once a side has chosen, further taps are ignored, or one round would grant several upgrades.
  if (isRed ? manager->redDisappear : manager->blueDisappear) return;
  if (!unlocked) {
    Warn("Unlock in the Shop", isRed);
    return;
  }
  if (upgradeType == UpgradeType::Life) {
    auto* lives = dynamic_cast<CampaignLives*>(GameModeManager::Current());
    // NOTE: shared lives are asked first: with a shared pool the separate
    // counters rest at their maximum, so the shared refusal would never show.
    if (lives != nullptr && lives->UsesSharedLives()) {
      Warn("Not possible for Shared Lives!", isRed);
      return;
    }
    if (lives != nullptr && lives->LivesAtMax(isRed)) {
      Warn("Your lives are at Max!", isRed);
      return;
    }
  }
  // Reached only past the refusals above, so a refused tap is not counted.
  Prefs::Increment(UsedKey(upgradeType));
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_upgrade");
  if (kv::Button* effect = selectEffect.get()) effect->on_click.invoke();
}

void Upgrade::BindEffect(Upgrade& card, Player& player, SpaceshipManager* ship, UpgradeManager& manager,
                         bool isRed) {
  kv::Button* effect = card.selectEffect.get();
  if (effect == nullptr) return;
  // Binding a card again, say for another ship, would otherwise stack listeners and apply the
  // effect twice for one tap.
  effect->on_click.remove_all_listeners();
  // The listener keeps references instead of raw pointers and looks each one up at the tap, when
  // the object may be gone.
  kv::Ref<Player> p = &player;
  kv::Ref<SpaceshipManager> s = ship;
  kv::Ref<UpgradeManager> m = &manager;
  const UpgradeType type = card.upgradeType;
  effect->on_click.add_listener([p, s, m, type, isRed] {
    Player* target = p.get();
    if (target == nullptr) return;
    switch (type) {
      case UpgradeType::Size:
        if (SpaceshipManager* sm = s.get()) sm->UpgradeSize();
        break;
      case UpgradeType::Speed:
        if (SpaceshipManager* sm = s.get()) sm->UpgradeSpeed();
        break;
      case UpgradeType::Life: target->ReceiveLife(); break;
      case UpgradeType::Weapon:
        if (WeaponManager* w = target->weaponManager.get()) w->Upgrade();
        break;
      case UpgradeType::InactiveShots: target->InvinvibleShooter(); break;
    }
    UpgradeManager* manager = m.get();
    if (manager == nullptr) return;
    // The window closes before the report, since the second report ends the screen and hands
    // control to the mode.
    if (Window* w = (isRed ? manager->windowRed : manager->windowBlue).get()) w->Disappear();
    isRed ? manager->RedSelected() : manager->BlueSelected();
  });
}
