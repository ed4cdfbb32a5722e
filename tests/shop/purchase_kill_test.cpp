// A player who is killed (kill -9) while buying keeps either the coupons or
// the item: the coupons spent always equal the prices of what is owned.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "../store/kill_child.h"
#include "../store/temp_dir.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "shop/ShopBuyWindow.h"
#include "shop/ShopItem.h"
#include "shop/ShopItemList.h"

namespace {

constexpr int kStartCoupons = 1000000;
constexpr int kItems = 40;
constexpr int kTokenPrice = 3;

int ItemPrice(int i) { return i % 5 + 1; }
std::string ItemKey(int i) { return "Item_" + std::to_string(i); }

// The child: buys every item and then tokens without end, one purchase a frame.
[[noreturn]] void BuyForever(const std::filesystem::path& file, int ready) {
  kv::StoreOpenResult opened = kv::Store::open(file);
  if (!opened) ::_exit(3);
  kv::World world;
  kv::World::Scope scope(world);
  world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
  ShopBuyWindow* window = nullptr;
  std::vector<ShopItem*> items;
  {
    kv::World::BuildScope build(world);
    world.create_object("Tickets")->add_component<TicketManager>();
    kv::GameObject* w = world.create_object("Buy Window");
    window = w->add_component<ShopBuyWindow>();
    window->content = world.create_object("Content", w);
    auto* list = world.create_object("List")->add_component<ShopItemList>();
    window->shopItemLists.emplace_back(list);
    for (int i = 0; i <= kItems; ++i) {
      auto* item = world.create_object("Tile", &list->game_object())->add_component<ShopItem>();
      const bool token = i == kItems;
      item->shopItemType = token ? ShopItemType::Token : ShopItemType::Weapon;
      item->itemPref = token ? "Token" : ItemKey(i);
      item->couponPrice = token ? kTokenPrice : ItemPrice(i);
      item->shopBuyWindow = window;
      items.push_back(item);
    }
  }
  Prefs::SetInt("coupons", kStartCoupons);
  Prefs::Save();
  if (::write(ready, "r", 1) != 1) ::_exit(5);
  for (std::size_t next = 0;; next = std::min(next + 1, items.size() - 1)) {
    items[next]->Open();
    window->Buy();
    world.step(1.0f / 60.0f);
  }
}

TEST(PurchaseKill, TheCouponsSpentAlwaysMatchWhatIsOwned) {
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  int sawItems = 0;
  for (int round = 0; round < 12; ++round) {
    TempDir dir;
    const std::filesystem::path file = dir / "korvane.store";
    // From the first purchases to well into the token loop.
    ASSERT_EQ(KillAtRandom([&file](int ready) { BuyForever(file, ready); }, random), "");

    kv::StoreOpenResult opened = kv::Store::open(file);
    ASSERT_TRUE(opened) << opened.error;
    const kv::Store& store = *opened.store;
    int owned = 0;
    for (int i = 0; i < kItems; ++i)
      if (store.exists(ItemKey(i))) owned += ItemPrice(i);
    const int tokens = store.get_int("tokens");
    const int spent = kStartCoupons - store.get_int("coupons");
    EXPECT_EQ(spent, owned + tokens * kTokenPrice) << "round " << round << ", " << tokens << " tokens";
    sawItems += owned > 0;
  }
  // NOTE: the kill moments are random; across the rounds some land among
  // the first purchases and some in the token loop.
  EXPECT_GT(sawItems, 0);
}

}  // namespace
