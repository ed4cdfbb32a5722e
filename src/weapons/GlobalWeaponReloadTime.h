#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"

class WeaponManager;

// Scene-wide factors on every reload time, applied once at start.
class GlobalWeaponReloadTime : public kv::SceneSingleton<GlobalWeaponReloadTime> {
 public:
  kv::Ref<WeaponManager> redWeaponManager;
  kv::Ref<WeaponManager> blueWeaponManager;
  float reloadTime = 1.0f;
  float reloadTime_VS = 1.0f;

 protected:
  void start() override;
};
