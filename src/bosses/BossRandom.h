#pragma once

#include "bosses/Boss_Bodypart.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"

class Boss;
class BossReveal;
class FlashEffect;
namespace kv {
class GameObject;
}

// The endless mode's boss: a body assembled at random from alternative
// parts, weapons drawn from a set, both scaled to the level.
class BossRandom : public kv::Component {
 public:
  kv::Ref<Boss> myBoss;
  kv::Ref<BossReveal> bossReveal;
  kv::Ref<FlashEffect> bossFlashEffect;
  kv::Ref<kv::GameObject> armsParent;
  kv::Ref<kv::GameObject> shouldersParent;
  kv::Ref<kv::GameObject> bodiesParent;
  kv::Ref<Boss_Bodypart> selectedArm;
  kv::Ref<Boss_Bodypart> selectedShoulder;
  kv::Ref<Boss_Bodypart> selectedBody;
  kv::Ref<kv::GameObject> weaponsParent;
  kv::Color defaultColor = kv::Color::white();

  void RandomizeBody(int level);
  void RandomizeWeapon(int level);

  static float MinPreparationTime(int level);
  static float MaxPreparationTime(int level);
  // The colour of level `level`: green falls by 5/255 per level.
  kv::Color LevelColor(int level, float alpha) const;
};
