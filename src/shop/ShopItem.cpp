/*
 * Opens the buy window for a tile still on sale and switches a tile to its owned look. Unlock
 * changes the tile alone; storing the ownership is the buyer's side of the work.
 */
#include "shop/ShopItem.h"

#include "shop/ShopBuyWindow.h"

void ShopItem::Open() {
  if (unlocked) return;
  if (ShopBuyWindow* window = shopBuyWindow.get()) window->Open(this);
}

void ShopItem::Unlock() {
  if (shopItemType == ShopItemType::Token) return;
  unlocked = true;
  if (kv::GameObject* lock = lockObject.get()) lock->set_active(false);
  if (kv::GameObject* owned = unlockObject.get()) owned->set_active(true);
  if (kv::Button* b = button.get()) b->interactable = false;
}
