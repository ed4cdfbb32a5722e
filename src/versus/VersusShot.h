#pragma once

#include "weapons/ProjectileTypes.h"

class Projectile;
class Weapon_VS;

// One versus shot of `weapon`'s template from its ship's spawn point, moved
// by `xOffset` along x, flying at half the template's speed without
// acceleration. `scale` multiplies the template's size (the heavy shots are
// twice as large). Null without a weapon manager or template.
Projectile* SpawnVersusShot(Weapon_VS& weapon, float xOffset, ProjectileMovement movement, float scale = 1.0f);
