/*
 * Brings the tiles of one row in line with the stored ownership keys, at start and again after a
 * sale.
 */
#include "shop/ShopItemList.h"

#include "core/Prefs.h"
#include "shop/ShopItem.h"

void ShopItemList::start() {
  if (!listParent) listParent = &game_object();
  CheckItems();
}

void ShopItemList::CheckItems() {
  // CheckItems can be called from outside before start has set listParent, so it has its own
  // fallback.
  kv::GameObject* parent = listParent ? listParent.get() : &game_object();
  for (kv::GameObject* child : parent->children()) {
    ShopItem* item = child->get_component<ShopItem>();
    if (item == nullptr || item->itemPref.empty() || !Prefs::HasKey(item->itemPref)) continue;
    item->Unlock();
  }
}
