#pragma once

#include <string>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "shop/ShopItemType.h"

class ShopBuyWindow;

// One tile of the shop. Everything but `unlocked` is the item's data; the
// ownership itself lives in the store under `itemPref`.
class ShopItem : public kv::Component {
 public:
  // The double item: its key owns a ship and a weapon at once.
  static constexpr std::string_view kDoubleItem = "Bouncer";

  std::string itemName;
  ShopItemType shopItemType = ShopItemType::Spaceship;
  std::string itemPref;
  int couponPrice = 1;
  kv::Ref<ShopBuyWindow> shopBuyWindow;
  // The object template of the preview placed in the buy window.
  std::string item;
  bool unlocked = false;
  kv::Ref<kv::GameObject> lockObject, unlockObject;
  // The tile's own button, which an owned item no longer answers.
  kv::Ref<kv::Button> button;

  // Tap on the tile: an item not owned opens the buy window.
  void Open();
  // Marks the item owned (never a token).
  void Unlock();
};
