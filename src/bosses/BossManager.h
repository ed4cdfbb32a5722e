#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "bosses/UpgradeType.h"
#include "core/BossRoster.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class ParticleEmitter;
}  // namespace kv
class Boss;
struct BossDef;

// The roster: which boss belongs to which level, spawning and scaling it,
// the bosses alive now, their fire and colliders, and the pay-out when the
// last boss of a level falls. Also spawns the endless mode's random boss and
// the daily boss.
class BossManager : public kv::SceneSingleton<BossManager>, public BossRoster {
 public:
  struct BossVariant {
    const BossDef* boss = nullptr;  // the template's boss data; its id names the entry
    bool doubleBoss = false;
    std::string bossTemplate;
    std::vector<UpgradeType> upgradesAvailable;
    int ticketReward = 1;
    int ticketRewardHard = 2;

    int BossId() const;
  };

  // How a ticket burst was thrown, kept for the effect and for tests.
  struct TicketBurst {
    glm::vec3 position{0.0f};
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    int particlesPerCycle = 0;
    int cycles = 0;
  };

  std::vector<BossVariant> bosses;
  BossVariant randomBoss;
  std::vector<BossVariant> dailyBosses;
  std::vector<kv::Ref<Boss>> currentBosses;
  int currentBoss = 0;
  kv::Ref<kv::GameObject> currentDaily;
  kv::Ref<kv::ParticleEmitter> ticketParticle;
  // Where the shots of spawned bosses go, unless a template names its own
  // container; the roster's own object when unset. It must share the plane
  // of the ships.
  kv::Ref<kv::GameObject> projectileParent;

  // Particle start speeds are given in the game's speed units; one unit is
  // this many canvas units per second.
  static constexpr float kTicketSpeedUnits = 250.0f;
  static constexpr float kBurstInterval = 0.05f;

  void SpawnBoss(int level);
  void SpawnBossRandom(int level);
  // Today's daily boss; or the entry of dailyBosses at this index.
  void SpawnBossDaily();
  void SpawnBossDaily(int index);
  void DestroyDaily();
  void AllowShoot(bool allow);
  void AddColliders();
  void RemoveColliders();
  void BossDestroyed(Boss* boss);
  void ReceiveTickets(int amount);
  void ReceiveTickets_EffectOnly(int amount);

  bool IsCurrent(const Boss* boss) const;
  // The ticket amount a destroyed boss pays in the current mode.
  int TicketsFor(const Boss& boss) const;
  // Particles per cycle and cycles of the effect-only burst.
  static TicketBurst EffectOnlyBurst(int amount);
  const TicketBurst& LastTicketBurst() const { return lastBurst_; }
  // Today's entry of dailyBosses (day of the month modulo their number), or
  // that of another day of the month; -1 without daily bosses.
  int DailyIndex() const;
  int DailyIndex(int dayOfMonth) const;

  // BossRoster
  std::size_t BossCount() const override { return currentBosses.size(); }
  Entity* BossAt(std::size_t index) const override;

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  Boss* SpawnCopy(const std::string& templateName, glm::vec3 position);
  void Scale(Boss& boss) const;
  void Register(Boss& boss);
  void StartReveal(Boss& boss);
  void Burst(glm::vec3 position, float speedMin, float speedMax, int perCycle, int cycles);
  kv::Routine BurstRoutine(int perCycle, int cycles);
  const BossVariant* EntryFor(const Boss& boss) const;

  TicketBurst lastBurst_;
  kv::RoutineHandle burst_;
};

using BossVariant = BossManager::BossVariant;

// Whether a boss is among the current bosses of this scene's roster. An
// online boss belongs to the online roster, which this scene does not have,
// so it never is.
bool IsCurrentBoss(const Boss* boss);
