#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shop/RedeemCodeEntry.h"
#include "shop/ShopItemType.h"

// What data/shop.json and data/redeem_codes.json hold: the shop's catalogue
// and the redeem codes with what each grants.
namespace korvane {

struct ShopItemContent {
  std::string name;
  ShopItemType type = ShopItemType::Spaceship;
  std::string key;  // the ownership key, unique in the catalogue
  int price = 1;    // coupons
  std::string sprite;
  // The double item's second picture (the weapon that comes with the ship).
  std::string doubleSprite;
  std::string caption;  // a line under the name in the buy window
};

struct ShopContent {
  std::vector<ShopItemContent> items;

  std::vector<const ShopItemContent*> OfType(ShopItemType type) const;
  static ShopContent Load(const std::filesystem::path& file);
  static ShopContent Parse(const std::string& text, const std::string& file);
};

struct RedeemCodesContent {
  std::vector<RedeemCodeEntry> codes;  // no two equal when upper-cased

  static RedeemCodesContent Load(const std::filesystem::path& file);
  static RedeemCodesContent Parse(const std::string& text, const std::string& file);
};

}  // namespace korvane
