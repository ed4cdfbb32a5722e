/*
 * Goes through the shop once and spends the coupons. The Shop routine answers the notices, opens
 * the shop, tries for the free daily ticket, then repeats a purchase loop: Cheapest picks an item
 * from the window's lists, the bot presses its tab, the item and the buy button, and the change in
 * coupons shows whether it was bought. Purchases are noted in the Autoplay service as they happen,
 * and Finish ends the run.
 */
#include "bot/ShopPilot.h"

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "backend/DatabaseManager.h"
#include "bot/Autoplay.h"
#include "core/Prefs.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/world.h"
#include "shell/MenuManager.h"
#include "shop/ShopBuyWindow.h"
#include "shop/ShopItem.h"
#include "shop/ShopItemList.h"

namespace {

// The lists of the shop screen are named after their tab button: "Shop Tab
// Ships List" is shown by "Shop Tab Ships".
constexpr std::string_view kListSuffix = " List";
// Wall-clock seconds the bot waits for the backend to tell of a daily reset:
// a headless run's frames go by faster than the network answers.
constexpr std::chrono::seconds kResetWait{8};

ShopBuyWindow* BuyWindow(kv::World& world) {
  kv::GameObject* object = world.find("Shop Buy Window");
  return object != nullptr ? object->get_component<ShopBuyWindow>() : nullptr;
}

bool WindowOpen(const ShopBuyWindow* window) {
  // A missing window or content counts as closed, so the wait for closing does not hang on it.
  const kv::GameObject* content = window != nullptr ? window->content.get() : nullptr;
  return content != nullptr && content->active_self();
}

struct Offer {
  ShopItem* item = nullptr;
  std::string tab;
};

// The cheapest item not owned that the coupons pay for, in tab order on a tie.
Offer Cheapest(const ShopBuyWindow& window, const std::set<std::string>& tried) {
  // Without a stored balance the value is -1, which rules out even an item priced 0.
  const int coupons = Prefs::HasKey("coupons") ? Prefs::GetInt("coupons") : -1;
  Offer best;
  for (const kv::Ref<ShopItemList>& ref : window.shopItemLists) {
    const ShopItemList* list = ref.get();
    if (list == nullptr) continue;
    const std::string& name = list->game_object().name();
    if (!name.ends_with(kListSuffix)) continue;
    for (kv::GameObject* child : list->game_object().children()) {
      ShopItem* item = child->get_component<ShopItem>();
      if (item == nullptr || item->unlocked || tried.contains(item->itemName) || item->couponPrice > coupons) continue;
      // Strictly less keeps the earlier item on a tie: prices 50, 30, 30 give the second.
      if (best.item == nullptr || item->couponPrice < best.item->couponPrice)
        best = {item, name.substr(0, name.size() - kListSuffix.size())};
    }
  }
  return best;
}

}  // namespace

void ShopPilot::start() { start_routine(Shop()); }

kv::Routine ShopPilot::Shop() {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  co_await kv::wait_realtime(0.5f);
  for (const char* answer : {"Update OK", "Rate Later"})
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  input.press_button("Bar Shop");
  co_await kv::wait_until([] {
    const MenuManager* menus = MenuManager::Instance();
    return menus == nullptr ||
           (menus->currentState == MenuState::ShopState && std::abs(menus->Position(MenuState::ShopState).x) < 0.5f);
  });

  // The backend's start-up chain tells of a new day; give it a moment.
  const auto giveUp = std::chrono::steady_clock::now() + kResetWait;
  co_await kv::wait_until([giveUp] {
    DatabaseManager* db = DatabaseManager::Instance();
    return db == nullptr || db->StartupSettled() || std::chrono::steady_clock::now() > giveUp;
  });
  if (Prefs::GetInt("DailyTicket") > 0) {
    input.press_button("Daily Ticket Button");
    co_await kv::wait_realtime(0.8f);
    // The ticket is noted only when the free button took the press.
    if (input.press_button("Daily Ticket Free")) autoplay->dailyTicket = true;
    co_await kv::wait_realtime(1.0f);
  }

  ShopBuyWindow* window = BuyWindow(world());
  std::set<std::string> tried;
  while (window != nullptr) {
    const Offer offer = Cheapest(*window, tried);
    if (offer.item == nullptr) break;
    // Marked before the purchase, so an item whose purchase fails is not offered again. Each pass
    // uses up one name, which brings the loop to an end.
    tried.insert(offer.item->itemName);
    input.press_button(offer.tab);
    co_await kv::wait_realtime(0.3f);
    input.press_button("Shop Item " + offer.item->itemName);
    co_await kv::wait_realtime(0.8f);
    const int before = Prefs::GetInt("coupons");
    input.press_button("Shop Buy");
    co_await kv::wait_realtime(0.2f);
    // The stored balance decides, not the press: 100 before and 70 after means 30 spent and the
    // item recorded, while no change records nothing.
    const int spent = before - Prefs::GetInt("coupons");
    if (spent > 0) {
      autoplay->bought.push_back(offer.item->itemName);
      autoplay->couponsSpent += spent;
    }
    // The next item's buttons are pressed only once the window has closed.
    co_await kv::wait_until([window] { return !WindowOpen(window); });
    co_await kv::wait_realtime(0.2f);
  }
  Finish();
}

void ShopPilot::Finish() {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr || autoplay->finished) return;
  autoplay->result = "done";
  autoplay->finished = true;
  world().request_quit();
}
