// Every boss shot must read apart from both players' shots at a glance: no
// boss, companion or endless boss (at any level) fires in a colour near Red's
// or Blue's shot colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bosses/BossContent.h"
#include "engine/color.h"
#include "scenes/match_content.h"

namespace {

struct Lab {
  double l, a, b;
};

// CIE L*a*b* of an sRGB colour (D65): distances in it follow what the eye sees.
Lab ToLab(const kv::Color& c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Distance(const kv::Color& p, const kv::Color& q) {
  const Lab a = ToLab(p), b = ToLab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// CIE76: about 2.3 is the least difference an eye notices; Red's two warm
// colours (#ff4d5e and #ffb347) lie about 63 apart.
constexpr double kMinDistance = 45.0;

TEST(ShotColours, DistanceFollowsTheEye) {
  const kv::Color orange = kv::Color::from_hex("#ffb347");
  EXPECT_NEAR(Distance(orange, orange), 0.0, 1e-9);
  EXPECT_LT(Distance(orange, kv::Color::from_hex("#ffc04d")), 10.0) << "a slightly lighter orange";
  EXPECT_GT(Distance(orange, kv::Color::from_hex("#4da6ff")), 100.0) << "orange against blue";
}

TEST(ShotColours, NoBossShotLooksLikeAPlayersShot) {
  std::string error;
  const auto content = BossContent::Load(KORVANE_DATA_DIR, &error);
  ASSERT_TRUE(content) << error;
  const korvane::MatchContent match = korvane::MatchContent::Load(std::filesystem::path(KORVANE_DATA_DIR) / "match.json");

  struct Shooter {
    std::string who;
    kv::Color colour;
  };
  std::vector<Shooter> shooters;
  for (const auto& [key, boss] : content->bosses) {
    shooters.push_back({key, boss.projectileColor});
    for (const CompanionDef& companion : boss.companions)
      shooters.push_back({key + " companion " + companion.boss->key, companion.boss->projectileColor});
  }
  // The endless boss's shots lose green as the levels rise (5/255 a level).
  const kv::Color base = content->random.defaultColor;
  for (int level = 1; level <= 100; ++level) {
    const float g = base.g - static_cast<float>(level) * 5.0f / 255.0f;
    shooters.push_back({"random level " + std::to_string(level), kv::Color(base.r, std::max(g, 0.0f), base.b)});
  }
  ASSERT_GE(shooters.size(), 12u + 100u);

  for (const Shooter& s : shooters) {
    EXPECT_GE(Distance(s.colour, match.red.shotColor), kMinDistance) << s.who << " fires like Red";
    EXPECT_GE(Distance(s.colour, match.blue.shotColor), kMinDistance) << s.who << " fires like Blue";
  }
}

}  // namespace
