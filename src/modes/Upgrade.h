#pragma once

#include <string>

#include "bosses/UpgradeType.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Button;
class GameObject;
}  // namespace kv
class Player;
class SpaceshipManager;
class UpgradeManager;

// One upgrade card. Some cards must first be bought in the shop; its
// selectEffect button carries the effect on the card's player.
class Upgrade : public kv::Component {
 public:
  UpgradeType upgradeType = UpgradeType::Size;
  bool unlockedByDefault = false;
  bool unlocked = false;
  kv::Ref<kv::GameObject> lockObject;
  std::string upgradePref;
  kv::Ref<kv::Button> selectEffect;

  void Lock();
  void Unlock();
  void CheckRequirements();
  void SelectUpgrade();

  // The stored counter a chosen card of this type adds to.
  static const char* UsedKey(UpgradeType type);
  // The effect of the type on a player, the report of the side's choice
  // and the closing of its window, as the card's selectEffect action.
  static void BindEffect(Upgrade& card, Player& player, SpaceshipManager* ship, UpgradeManager& manager,
                         bool isRed);

 protected:
  void start() override;
};
