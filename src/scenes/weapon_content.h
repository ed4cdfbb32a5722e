#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What data/weapons.json says about the weapons a player can choose: each
// weapon's class, reload and pattern, its entry on the choice screen, and
// the band its damage per second must stay in.
namespace korvane {

enum class WeaponClass {
  Default,
  RapidShots,
  ScatterShots,
  DoubleShots,
  ChargedShot,
  BarrierMaker,
  DiscLauncher,
  BallBouncer,
  Laser,
};

struct WeaponChoiceContent {
  int id = 1;
  std::string name;  // shown on the entry
  WeaponClass kind = WeaponClass::Default;
  int order = 0;  // sort key of the list
  int speed = 4;  // the entry's rating, 0..8
  std::string icon;  // sprite
  // Unlocking: by a stored key reaching a value, or by flying one ship.
  std::string unlockAchievement;
  int unlockRequirement = 1;
  int spaceshipID = 0;  // above 0: only with this ship
  std::string requirementMessage = "Not unlocked..";
  // The weapon itself (the plain gun takes these from match.json).
  float reloadTime = 0.3f;
  std::string projectile;
  std::vector<float> offsets;      // rapid, double, barrier maker's front pair
  std::vector<float> sideOffsets;  // barrier maker's angled pair
  int shots = 3;                   // scatter
  float burstGap = 0.2f;           // rapid, scatter
  float spread = 15.0f;            // scatter
  float speedFactor = 1.0f;
  float damage = -1.0f;  // below 0: the template's
  float scaleFactor = 1.0f;
  float glowScale = 18.0f;  // charged shot, laser, ball: the glow's scale per second of charge
  float barrierDistance = 30.0f;
  float barrierTime = 2.0f;
  float homing = 7.0f;
  // The band its damage per second must stay in: measured on a target
  // across the arena's middle while the ship sweeps from wall to wall (the
  // disc launcher's discs are picked up on the way, while the ball is
  // mostly missed and lost), by the weapon test.
  float dpsMin = 0.0f;
  float dpsMax = 0.0f;
};

struct WeaponsContent {
  std::vector<WeaponChoiceContent> weapons;  // in file order; ids unique, one of them 1

  const WeaponChoiceContent* Find(int id) const;
  static WeaponsContent Load(const std::filesystem::path& file);
  static WeaponsContent Parse(const std::string& text, const std::string& file);
};

const char* ToString(WeaponClass kind);

}  // namespace korvane
