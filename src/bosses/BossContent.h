#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bosses/ShootingSequence.h"
#include "bosses/UpgradeType.h"
#include "engine/animation_clip.h"
#include "engine/color.h"

// The boss content of data/bosses as the loaders read it. The object
// templates (BossTemplates) are built from these records; nothing here
// touches a world.
//
// Files:
//   roster.json            campaign levels, daily bosses, the random boss
//   projectiles.json       boss projectile templates
//   special_attacks.json   the special-attack templates
//   campaign/*.json, daily/*.json, random.json   one boss each
// Every file is validated as it is read; an error reads
// "<file>: <json path>: expected <what>".

// One drawn sprite of a template, placed in the object's local plane.
struct SpriteLayer {
  std::string sprite;
  glm::vec2 position{0.0f};
  float unitsPerPixel = 10.0f;
  int order = 0;
  bool flipX = false;
};

struct BossMovementDef {
  float speedMultiplier = 1.0f;
  float acceleration = 2.0f;
  float newPositionLow = 0.5f;
  float newPositionHigh = 1.0f;
};

struct BossWeaponDef {
  std::string name;
  bool moveBossMiddle = false;
  bool stopBoss = false;
  std::string projectile;  // empty: the boss's own projectile template
  float cycleSpeed = 5.0f;
  std::vector<ShootingSequence> shootingSequences;
};

struct BossVariantDef {
  std::string weapon;  // a name in the boss's weapon definitions
  float preparationTime = 1.0f;
  bool isRandom = false;
  float minPreparationTime = 0.5f;
  float maxPreparationTime = 1.5f;
};

struct BossDef;

struct CompanionDef {
  std::shared_ptr<BossDef> boss;
  glm::vec2 position{0.0f};
};

struct BossDef {
  std::string key;   // file stem, the name the roster uses
  std::string file;  // for messages
  int id = 0;
  std::string name;
  float health = 100.0f;
  float scale = 1.0f;  // uniform scale of the whole boss object

  std::vector<SpriteLayer> body;        // the visible sprites, revealed at spawn
  std::vector<SpriteLayer> flash;       // white overlays of the hit flash
  std::vector<std::string> cracks;      // 3 or 4 crack stages, lightest first
  SpriteLayer cracksLayer;              // where the crack stages are drawn
  std::vector<SpriteLayer> fireGroup1;  // two alternatives each
  std::vector<SpriteLayer> fireGroup2;
  SpriteLayer freeze;
  std::string explosion;  // frame sequence, at least six frames
  int explosionFrames = 8;
  float explosionSpeed = 1.2f;
  float explosionUnitsPerPixel = 0.014f;  // the explosion is drawn at scale 1000

  glm::vec2 colliderSize{100.0f, 100.0f};
  glm::vec2 colliderOffset{0.0f};
  kv::Color projectileColor = kv::Color::white();
  std::string projectileTag = "Projectile_Boss";
  std::vector<std::string> opponentTags;
  std::string projectile;  // default projectile template of its weapons

  bool isRandom = false;
  bool canRepeat = true;
  bool keepWeapon = false;
  float keepWeaponTime = 3.0f;
  BossMovementDef movement;

  std::vector<BossWeaponDef> weaponDefs;
  std::vector<BossVariantDef> weapons;

  std::string behaviour;  // "" or "Boss9"
  std::vector<CompanionDef> companions;
  std::optional<BossVariantDef> weapon1Companion;
  std::optional<BossVariantDef> weapon0Companion;

  const BossWeaponDef* FindWeapon(std::string_view weaponName) const;
};

enum class BodyPart : int { Arm = 0, Shoulder = 1, Body = 2 };

struct BodyPartDef {
  std::string name;
  BodyPart bodypart = BodyPart::Body;
  std::vector<SpriteLayer> sprites;  // visible sprites
  std::vector<SpriteLayer> flashes;  // white overlays
};

struct RandomBossDef {
  BossDef base;  // health, cracks, explosion, collider; weaponDefs are the weapon set
  kv::Color defaultColor = kv::Color::white();
  std::vector<BodyPartDef> arms, shoulders, bodies;
};

struct SpecialAttackDef {
  std::string name;  // the template's name
  std::vector<SpriteLayer> warning;
  glm::vec2 warningSize{0.0f};  // canvas units; (0, 0) draws the sprite's own size
  glm::vec2 colliderSize{100.0f, 100.0f};
  glm::vec2 colliderOffset{0.0f};
  float explosionDelay = 0.015f;
  std::string explosion;  // frame sequence of each explosion
  int explosionFrames = 8;
  float explosionSpeed = 0.5f;
  float explosionUnitsPerPixel = 0.01f;
  std::vector<std::vector<glm::vec2>> groups;
  std::string sound;
  kv::AnimationClip animation;
};

struct BossProjectileDef {
  std::string name;
  std::string sprite;
  float scale = 12.0f;  // uniform; the sprite is drawn at one unit per pixel
  glm::vec2 colliderSize{1.0f, 1.0f};
  float speed = 500.0f;
  float damage = 1.0f;
  bool deleteOnHit = true;
  bool bestPerformance = false;
  std::string bestPerformanceTemplate;  // the lighter template of this one
  std::string hitFrames;  // frame sequences; empty: none
  int hitFrameCount = 4;
  std::string shatterFrames;
  int shatterFrameCount = 4;
  float animationLength = 0.3f;
};

struct RosterEntryDef {
  std::string boss;
  bool doubleBoss = false;
  std::vector<UpgradeType> upgradesAvailable;
  int ticketReward = 1;
  int ticketRewardHard = 2;
};

struct RosterDef {
  std::vector<RosterEntryDef> campaign;
  std::vector<RosterEntryDef> daily;
  RosterEntryDef random;
};

struct BossContent {
  std::map<std::string, BossDef, std::less<>> bosses;  // campaign and daily, by key
  RandomBossDef random;
  std::map<std::string, SpecialAttackDef, std::less<>> specialAttacks;
  std::map<std::string, BossProjectileDef, std::less<>> projectiles;
  RosterDef roster;

  const BossDef* FindBoss(std::string_view key) const;

  // Reads data/bosses below dataDir; on failure returns nullopt and `error`
  // names the file, the JSON path and what was expected.
  static std::optional<BossContent> Load(const std::filesystem::path& dataDir, std::string* error);

  // Single-file readers, used by Load and by the tests of bad input.
  static std::optional<BossDef> ParseBoss(const nlohmann::json& json, std::string_view file, std::string* error);
  static std::optional<RandomBossDef> ParseRandomBoss(const nlohmann::json& json, std::string_view file,
                                                      std::string* error);
  static std::optional<std::map<std::string, SpecialAttackDef, std::less<>>> ParseSpecialAttacks(
      const nlohmann::json& json, std::string_view file, std::string* error);
  static std::optional<std::map<std::string, BossProjectileDef, std::less<>>> ParseProjectiles(
      const nlohmann::json& json, std::string_view file, std::string* error);
  static std::optional<RosterDef> ParseRoster(const nlohmann::json& json, std::string_view file,
                                              std::string* error);
  // Cross-file checks: roster names, weapon names, projectile templates.
  bool Validate(std::string* error) const;
};

// The names of the special-attack templates a boss weapon uses.
namespace boss_templates {
inline constexpr std::string_view kColumn = "SpecialAttack Column";
inline constexpr std::string_view kCircle = "SpecialAttack Circle";
inline constexpr std::string_view kCrossL = "SpecialAttack CrossL";
inline constexpr std::string_view kCrossM = "SpecialAttack CrossM";
}  // namespace boss_templates
