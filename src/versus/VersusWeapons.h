#pragma once

#include <string>

#include "engine/ref.h"
#include "engine/routine.h"
#include "versus/Weapon_VS_Default.h"

namespace kv {
class GameObject;
}
class Projectile_Weapon_Laser;

// The versus weapons beyond the default. Offsets are in arena units.

// One fast shot.
class Weapon_VS_2 : public Weapon_VS {
 public:
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};

// Two parallel shots.
class Weapon_VS_3 : public Weapon_VS {
 public:
  static constexpr float kOffset = 30.0f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};

// Two shots that part slightly.
class Weapon_VS_4 : public Weapon_VS {
 public:
  static constexpr float kOffset = 10.0f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};

// One large, slow shot.
class Weapon_VS_5 : public Weapon_VS {
 public:
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};

// The versus laser: a beam on the middle line in front of the ship, seen at
// once but hurting only from its second second on, and spent after six
// ticks (its template's versus flag).
class Weapon_VS_6 : public Weapon_VS {
 public:
  static constexpr float kHarmlessSeconds = 1.0f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
  kv::Routine WaitForDamage(kv::Ref<Projectile_Weapon_Laser> projectile);
};

// A burst of four shots a tenth of a second apart, each a little off line.
class Weapon_VS_7 : public Weapon_VS {
 public:
  static constexpr int kShots = 4;
  static constexpr float kInterval = 0.1f;
  static constexpr float kSpread = 13.0f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
  kv::Routine DelayedSpawnProjectiles();
};

// A burst of three shots 0.15 seconds apart.
class Weapon_VS_8 : public Weapon_VS {
 public:
  static constexpr int kShots = 3;
  static constexpr float kInterval = 0.15f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
  kv::Routine DelayedSpawnProjectiles();
};

// One large slow shot with two normal ones parting beside it.
class Weapon_VS_9 : public Weapon_VS {
 public:
  static constexpr float kOffset = 10.0f;
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};

// Adds the member of this name to `object`; null for a name without one.
Weapon_VS* AddVersusWeapon(kv::GameObject& object, const std::string& member);
