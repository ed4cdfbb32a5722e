#pragma once

#include <string>
#include <vector>

#include "core/Window.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/text.h"

class ShopItem;
class ShopItemList;

// The one buy window of the shop: closed, open with the buy button, or
// completing a purchase (it cannot be closed then and closes itself after a
// second).
class ShopBuyWindow : public Window {
 public:
  static constexpr const char* kNotEnoughCoupons = "Not enough Coupons!";

  kv::Ref<kv::Text> title_Text, itemName_Text, couponPrice_Text;
  kv::Ref<kv::GameObject> buyButton;
  // Pops in (SuddenAppearAnimation) once the item is sold.
  kv::Ref<kv::GameObject> soldObject;
  kv::Ref<ShopItem> currentShopItem;
  kv::Ref<kv::GameObject> itemParent;
  kv::Ref<kv::GameObject> doubleItem, doubleItemBase, spaceshipBackground;
  std::vector<kv::Ref<ShopItemList>> shopItemLists;
  std::string clickSound = "sfx_boss_hit";
  std::string buySound = "sfx_upgrade";
  kv::Ref<kv::Button> outsideAreaButton, closeButton;
  // The back key's handler for this window.
  kv::Ref<kv::Component> phoneBackButton;

  void Open(ShopItem* shopItem);
  // The buy button.
  void Buy();
  void Bought();

 private:
  void SetCloseControls(bool enabled);
  void Play(const std::string& clip);
  kv::Routine CloseAfterSale();
};
