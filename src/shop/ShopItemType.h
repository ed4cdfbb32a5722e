#pragma once

#include <cstdint>
#include <string_view>

// What a shop tile sells. The member's name is the buy window's title.
enum class ShopItemType : std::int32_t { Background = 0, Spaceship = 1, Weapon = 2, Upgrade = 3, Token = 4 };

constexpr std::string_view ShopItemTypeName(ShopItemType type) {
  switch (type) {
    case ShopItemType::Background: return "Background";
    case ShopItemType::Spaceship: return "Spaceship";
    case ShopItemType::Weapon: return "Weapon";
    case ShopItemType::Upgrade: return "Upgrade";
    case ShopItemType::Token: return "Token";
  }
  return "";
}
