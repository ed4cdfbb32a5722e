/*
 * Fills the buy window from the tapped tile and then carries a purchase through. Open keeps the
 * tile in currentShopItem, which Buy and Bought read back, so without an opened tile neither does
 * anything. Buy compares the price with the stored coupons; Bought takes the coupons, stores the
 * ownership, has the lists read it again and blocks closing until CloseAfterSale closes the
 * window.
 */
#include "shop/ShopBuyWindow.h"

#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "core/Warning.h"
#include "economy/TicketManager.h"
#include "engine/world.h"
#include "shell/SuddenAppearAnimation.h"
#include "shop/ShopItem.h"
#include "shop/ShopItemList.h"

void ShopBuyWindow::Open(ShopItem* shopItem) {
  if (shopItem == nullptr) return;
  // A sale leaves the close controls disabled, so each opening has to enable them again.
  SetCloseControls(true);
  Play(clickSound);
  currentShopItem = shopItem;
  if (kv::Text* price = couponPrice_Text.get()) price->set_text(std::to_string(shopItem->couponPrice));
  if (kv::Text* name = itemName_Text.get()) name->set_text(shopItem->itemName);
  kv::set_active(buyButton, true);
  kv::set_active(soldObject, false);
  kv::set_active(spaceshipBackground, shopItem->shopItemType != ShopItemType::Background);
  kv::set_active(doubleItem, false);
  kv::set_active(doubleItemBase, false);
  kv::set_active(itemParent, true);
  // The double item swaps the single preview for its own objects. The lines above reset them for
  // every other item, since the same window is used again.
  if (shopItem->itemName == ShopItem::kDoubleItem) {
    kv::set_active(spaceshipBackground, true);
    kv::set_active(doubleItem, true);
    kv::set_active(doubleItemBase, true);
    kv::set_active(itemParent, false);
  }
  if (kv::Text* title = title_Text.get()) title->set_text(std::string(ShopItemTypeName(shopItem->shopItemType)));
  // The preview of the item opened before has to go first, or the two would pile up under the same
  // parent.
  if (kv::GameObject* parent = itemParent.get()) {
    for (kv::GameObject* child : parent->children()) world().destroy(child);
    if (!shopItem->item.empty() && world().has_template(shopItem->item)) world().instantiate(shopItem->item, parent);
  }
  Appear();
}

// With 5 coupons stored, a price of 5 is sold and a price of 6 leads to the warning. The click
// sound belongs to the refusal only, as Bought plays its own.
void ShopBuyWindow::Buy() {
  ShopItem* item = currentShopItem.get();
  if (item == nullptr) return;
  // NOTE: a missing key is too few whatever the price, a price of 0 too.
  if (Prefs::HasKey("coupons") && Prefs::GetInt("coupons") >= item->couponPrice) {
    Bought();
    return;
  }
  Play(clickSound);
  if (Warning* warning = Warning::Instance()) warning->ShowWarning(kNotEnoughCoupons, true);
}

// Does not compare the price itself: Buy has done that before calling.
void ShopBuyWindow::Bought() {
  ShopItem* item = currentShopItem.get();
  TicketManager* tickets = TicketManager::Instance();
  // The balances change only through the ticket manager: without one, no sale.
  if (item == nullptr || tickets == nullptr) return;
  SetCloseControls(false);
  Play(buySound);
  kv::set_active(buyButton, false);
  kv::set_active(soldObject, true);
  if (kv::GameObject* sold = soldObject.get())
    if (auto* pop = sold->get_component<SuddenAppearAnimation>()) pop->Appear();
  // NOTE: every write of the sale happens in this frame, and the store
  // commits a frame's writes in one transaction: a crash keeps either the
  // coupons or the item, never neither.
  tickets->AddCoupons(-item->couponPrice);
  // The key has to be stored before the lists run, because CheckItems looks it up to unlock the
  // tile.
  if (!item->itemPref.empty()) Prefs::SetInt(item->itemPref, 1);
  for (const kv::Ref<ShopItemList>& list : shopItemLists)
    if (ShopItemList* l = list.get()) l->CheckItems();
  // A token can be bought again, so its tile is not marked. Any other item is marked here too,
  // which also covers one that has no key or stands in none of the lists.
  if (item->shopItemType == ShopItemType::Token) tickets->AddTokens(1);
  else item->unlocked = true;
  start_routine(CloseAfterSale());
}

kv::Routine ShopBuyWindow::CloseAfterSale() {
  co_await kv::wait_realtime(1.0f);
  Disappear();
}

void ShopBuyWindow::SetCloseControls(bool enabled) {
  for (const kv::Ref<kv::Button>& b : {outsideAreaButton, closeButton})
    if (kv::Button* button = b.get()) button->interactable = enabled;
  if (kv::Component* back = phoneBackButton.get()) back->set_enabled(enabled);
}

void ShopBuyWindow::Play(const std::string& clip) {
  if (clip.empty()) return;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(clip);
}
