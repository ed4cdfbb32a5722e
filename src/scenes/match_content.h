#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/color.h"

namespace kv {
class World;
}

namespace korvane {

// A content file that does not hold what the code reads. The message names
// the file, the JSON path and what was expected.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShipContent {
  std::string sprite;
  float speed = 425.0f;
  float acceleration = 3.125f;
  float deceleration = 1.125f;
  glm::vec2 box{120.0f, 100.0f};
  float spawnOffset = 70.0f;  // from the ship's centre to its nose
  kv::Color shotColor = kv::Color::white();
  kv::Color lifeShadowColor = kv::Color::black();
  kv::Color lifeBackgroundColor = kv::Color::white();
  std::string lifeSprite;
};

struct WeaponContent {
  int id = 1;
  float reloadTime = 0.3f;
  std::string projectile;  // template name
};

// One versus weapon of data/versus_weapons.json: which member fires it, its
// cooldown, its shot and the hands that may carry it.
struct VersusWeaponContent {
  int id = 1;
  std::string member;  // "Weapon_VS_Default", "Weapon_VS_2", ...
  float reloadTime = 1.0f;
  std::string projectile;  // template name
  bool left = true;
  bool right = true;

  // The list, in the order the selection offers it; the default (id 1)
  // first. Throws ContentError naming what is wrong.
  static std::vector<VersusWeaponContent> Load(const std::filesystem::path& path);
};

// What data/match.json says about the arena, the ships and their gun.
struct MatchContent {
  float wallX = 500.0f;
  float wallWidthMatch = 30.0f;
  float wallWidthSelection = 320.0f;
  kv::Color borderColor = kv::Color::white();
  kv::Color backgroundColor = kv::Color::black();
  ShipContent red;
  ShipContent blue;
  std::string sharedLifeSprite;
  float invincibleLength = 2.8f;
  WeaponContent defaultWeapon;
  float globalReloadTime = 1.0f;
  float globalReloadTimeVS = 1.0f;
  std::string explosionSprite;
  float explosionSpeed = 1.0f;
  std::string shockwaveSprite;
  float shockwaveSize = 600.0f;
  int startLives = 3;
  // data/versus_weapons.json, beside match.json.
  std::vector<VersusWeaponContent> versusWeapons;

  static MatchContent Load(const std::filesystem::path& file);
};

// One shot template of data/projectiles/*.json.
struct ProjectileContent {
  std::string name;  // the object template's name
  std::string sprite;
  float size = 5.0f;  // the object's uniform scale: canvas units per sprite pixel
  glm::vec2 box{4.0f, 4.0f};  // collider, in sprite pixels
  float speed = 1500.0f;
  float acceleration = 3.0f;
  float damage = 1.0f;
  bool deleteOnHit = true;
  bool bestPerformance = false;
  bool freeze = false;
  std::string hitSprite;  // frame sequence; empty: no hit animation
  int hitFrames = 4;
  float hitLength = 0.25f;
  std::string shatterSprite;
  int shatterFrames = 4;
  float shatterLength = 0.25f;

  static ProjectileContent Parse(const std::string& text, const std::string& file);
};

// Loads every data/projectiles/*.json (sorted by name) and registers each
// as an object template of the world.
std::vector<ProjectileContent> LoadProjectileTemplates(kv::World& world, const std::filesystem::path& dir);
void RegisterProjectileTemplate(kv::World& world, const ProjectileContent& content);

// The content folder: $KORVANE_CONTENT when it is set (an installed game),
// else the data folder of the source tree, where the programs find data/
// when run from the build.
std::filesystem::path DefaultDataDir();

}  // namespace korvane
