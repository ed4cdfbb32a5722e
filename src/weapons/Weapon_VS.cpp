/*
 * Gives versus weapons a Shoot that does nothing until a derived class overrides it.
 */
#include "weapons/Weapon_VS.h"

void Weapon_VS::Shoot(bool) {}
