#pragma once

#include "engine/color.h"

// The one palette of every screen: a deep navy to violet field, warm Red,
// cool Blue, gold for what the players should look at first.
namespace korvane::ui {

inline constexpr kv::Color kNavy = kv::Color::rgb8(0x0b, 0x0a, 0x24);
inline constexpr kv::Color kPanel = kv::Color::rgb8(0x1d, 0x14, 0x42);
// Buttons and fields that sit on a panel, a step lighter than it.
inline constexpr kv::Color kPanelEdge = kv::Color::rgb8(0x3a, 0x2f, 0x7a);
inline constexpr kv::Color kRed = kv::Color::rgb8(0xff, 0x4d, 0x5e);
inline constexpr kv::Color kRedLight = kv::Color::rgb8(0xff, 0xb3, 0x47);
inline constexpr kv::Color kBlue = kv::Color::rgb8(0x4d, 0xa6, 0xff);
inline constexpr kv::Color kBlueLight = kv::Color::rgb8(0x7d, 0xf9, 0xff);
inline constexpr kv::Color kGold = kv::Color::rgb8(0xff, 0xd1, 0x66);
inline constexpr kv::Color kWhite = kv::Color::rgb8(0xff, 0xff, 0xff);
// Good news (online, a name that is free) and secondary text.
inline constexpr kv::Color kGreen = kv::Color::rgb8(0x5d, 0xff, 0x9a);
inline constexpr kv::Color kDim = kv::Color::rgb8(0x8a, 0x84, 0xb8);
// Tickets are counted in Red's light colour wherever they show.
inline constexpr kv::Color kTicket = kRedLight;

// The bonus life's heart pulses from Red through this pink to white.
inline constexpr kv::Color kHeartPink = kv::Color::rgb8(0xff, 0x9e, 0xcd);

// The leaderboard's places: a colour for the player and one for a partner.
struct PlaceColours {
  kv::Color gold = kv::Color::rgb8(0xff, 0xd2, 0x3f);
  kv::Color goldPartner = kv::Color::rgb8(0xff, 0x9f, 0x1c);
  kv::Color silver = kv::Color::rgb8(0xdf, 0xe6, 0xee);
  kv::Color silverPartner = kv::Color::rgb8(0x9a, 0xa7, 0xb8);
  kv::Color bronze = kv::Color::rgb8(0xe0, 0x8a, 0x4b);
  kv::Color bronzePartner = kv::Color::rgb8(0xa4, 0x55, 0x2a);
  kv::Color normal = kBlueLight;
  kv::Color normalPartner = kBlue;
};

// The seasonal events' own colours.
inline constexpr kv::Color kHalloweenField = kv::Color::rgb8(0x2a, 0x0f, 0x3d);
inline constexpr kv::Color kHalloweenBanner = kv::Color::rgb8(0xff, 0x8c, 0x1a);
inline constexpr kv::Color kHalloweenBat = kv::Color::rgb8(0x1a, 0x0a, 0x24);
inline constexpr kv::Color kHalloweenGhost = kv::Color::rgb8(0xe8, 0xe4, 0xff);
inline constexpr kv::Color kChristmasField = kv::Color::rgb8(0x0d, 0x23, 0x40);
inline constexpr kv::Color kChristmasBanner = kv::Color::rgb8(0xd7, 0xf3, 0xff);

}  // namespace korvane::ui
