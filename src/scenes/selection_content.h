#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/color.h"

// What data/ships.json and data/backgrounds.json say about the ships and
// backgrounds a player can choose.
namespace korvane {

struct ShipChoiceContent {
  int id = 1;
  std::string name;
  int order = 0;
  std::string sprite;       // Red's
  std::string blueSprite;   // default: sprite + "_blue"
  std::string flashSprite;  // the white silhouette; default: sprite + "_flash"
  int speed = 3;       // 0..8
  int size = 3;        // 0..8; higher is a smaller hit box
  glm::vec2 collider{84.0f, 76.0f};  // at the reference size 3
  glm::vec2 offset{0.0f, 0.0f};
  bool unlockedByDefault = false;
  std::string unlockAchievement;
  int unlockRequirement = 1;
  std::string requirementMessage = "Not unlocked..";
};

struct ShipsContent {
  std::vector<ShipChoiceContent> ships;  // ids unique, one of them 1

  const ShipChoiceContent* Find(int id) const;
  static ShipsContent Load(const std::filesystem::path& file);
  static ShipsContent Parse(const std::string& text, const std::string& file);
};

// One background: a field colour, a pattern sprite tinted over it (tiled or
// stretched) and the blur colours of its player sides.
struct BackgroundChoiceContent {
  int id = 0;
  std::string name;
  int order = 0;
  std::string sprite;
  bool tiled = true;
  float tileSize = 160.0f;
  kv::Color backgroundColor = kv::Color::black();
  kv::Color patternColor = kv::Color::white();
  bool unlockedByDefault = false;
  std::string itemPref;
  int itemPrefAmount = 1;
  std::string requirement = "Not unlocked..";
};

struct BackgroundsContent {
  std::vector<BackgroundChoiceContent> backgrounds;  // ids unique, one of them 0
  kv::Color defaultBlur = kv::Color::white();
  kv::Color redBlur = kv::Color::white();
  kv::Color blueBlur = kv::Color::white();
  std::string blurSprite;

  const BackgroundChoiceContent* Find(int id) const;
  static BackgroundsContent Load(const std::filesystem::path& file);
  static BackgroundsContent Parse(const std::string& text, const std::string& file);
};

}  // namespace korvane
