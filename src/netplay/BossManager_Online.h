#pragma once

#include <vector>

#include "bosses/BossManager.h"
#include "core/BossRoster.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "netplay/RoomView.h"

namespace kv {
class GameObject;
class ParticleEmitter;
}  // namespace kv
class Boss;
class Explosion;

// The roster of the online boss fight. The host spawns each level's boss
// through the room and tells the other device which networked object it is;
// each device pays and advances when its own copy falls.
class BossManager_Online : public kv::SceneSingleton<BossManager_Online>, public BossRoster, public RemoteCallReceiver {
 public:
  kv::Ref<RoomView> PV;
  kv::Ref<kv::GameObject> bossParent;
  std::vector<BossVariant> bosses;
  std::vector<kv::Ref<Boss>> currentBosses;
  int currentBoss = 0;
  kv::Ref<Explosion> explosionEffect;
  kv::Ref<kv::ParticleEmitter> ticketParticle;

  // "Boss Online 3" is the networked boss of level 3.
  static std::string TemplateName(int level);

  // From the start of an online match on, the shots ask this roster.
  void AnswerAsRoster();
  void SpawnBoss(int level);
  void SetBoss_Other(kv::ViewId viewID, int index, int i);
  void BossDestroyed(Boss* boss);
  void AllowShoot(bool allow);
  void RemoveColliders();
  void AddColliders();
  void LevelDefeated();
  // The place of a boss among the current bosses, or -1.
  int GetBossIndex(const Boss* boss) const;
  Boss* BossAt(int index) const;

  // A copy's health reached 0 here: unless another device's report did it,
  // that device hears of it. Then the copy is paid for.
  void OnlineBossDestroyed(Boss& boss, bool forced);
  // The other device destroyed the boss at this index.
  void DestroyReported(int bossIndex);
  // Tickets this device was paid for the match's bosses.
  int ticketsPaid = 0;

  // BossRoster
  std::size_t BossCount() const override { return currentBosses.size(); }
  Entity* BossAt(std::size_t index) const override;

  bool ReceiveCall(const kv::RemoteCall& call) override;

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  // The set-up both devices give a boss of entry `index`, copy i.
  void SetUp(Boss& boss, int index, int i, const char* droppedTag);
  int TicketsFor(const Boss& boss) const;
};
