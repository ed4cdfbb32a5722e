/*
 * Spawns bosses from named templates, keeps the living ones in one shared list and settles the
 * rewards when that list empties. A spawn instantiates the template, applies the mode's health
 * modifier, enters the boss in the collider registry and the list, then calls its Spawn and starts
 * the fade-in. BossDestroyed takes the boss out again, and the removal that empties the list pays
 * tickets, throws the particle burst and reports the level as defeated. Fire and collider switches
 * walk the same list and skip references that have gone empty.
 */
#include "bosses/BossManager.h"

#include <algorithm>

#include "bosses/Boss.h"
#include "bosses/BossContent.h"
#include "bosses/BossRandom.h"
#include "bosses/BossReveal.h"
#include "core/ColliderManager.h"
#include "core/Entity.h"
#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "core/TicketSink.h"
#include "engine/box_collider.h"
#include "engine/device_service.h"
#include "engine/game_object.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"

// Null, an online boss and a scene without a roster all give false, so callers can pass a
// reference's raw pointer unchecked.
bool IsCurrentBoss(const Boss* boss) {
  if (boss == nullptr || boss->isOnline) return false;
  const BossManager* roster = BossManager::Instance();
  return roster != nullptr && roster->IsCurrent(boss);
}

// Id 0 stands for an entry without boss data, which lets EntryFor compare ids without a null
// check.
int BossManager::BossVariant::BossId() const { return boss != nullptr ? boss->id : 0; }

void BossManager::awake() { Services::Provide<BossRoster>(*this, *this); }

void BossManager::on_destroy() { Services::Withdraw<BossRoster>(*this, *this); }

// Null means either an index past the end or a listed boss that is gone, so a loop up to BossCount
// must still check each result.
Entity* BossManager::BossAt(std::size_t index) const {
  return index < currentBosses.size() ? currentBosses[index].get() : nullptr;
}

bool BossManager::IsCurrent(const Boss* boss) const {
  // Refused before the search, because an emptied reference in the list also yields null and would
  // count as a match.
  if (boss == nullptr) return false;
  return std::any_of(currentBosses.begin(), currentBosses.end(),
                     [boss](const kv::Ref<Boss>& b) { return b.get() == boss; });
}

// Returns null when the template yields no object or an object without a Boss; in the second case
// the object is destroyed, so a failed spawn leaves nothing in the scene.
Boss* BossManager::SpawnCopy(const std::string& templateName, glm::vec3 position) {
  kv::GameObject* object = world().instantiate(templateName, &game_object());
  if (object == nullptr) return nullptr;
  object->set_sibling_index(0);
  object->set_active(true);
  object->transform().set_local_position(position);
  object->set_tag("Boss");
  Boss* boss = object->get_component<Boss>();
  if (boss == nullptr) {
    world().destroy(object);
    return nullptr;
  }
  // Bosses nested below the main one, such as companions, need a shot container as well, so the
  // whole subtree is walked. A container the template has already set is kept.
  kv::GameObject* shots = projectileParent ? projectileParent.get() : &game_object();
  std::vector<Boss*> all;
  object->get_components_in_children(all, true);
  for (Boss* b : all)
    if (!b->projectileParent) b->projectileParent = shots;
  return boss;
}

// Multiplies the health in place and copies it to maxHealth, so the boss starts full: 200 with a
// modifier of 1.5 gives 300 of 300. A second call would multiply again, so each spawn path calls
// it once.
void BossManager::Scale(Boss& boss) const {
  GameMode* mode = GameModeManager::Current();
  const float modifier = mode != nullptr ? mode->bossHealthModifier : 1.0f;
  boss.health = boss.health * modifier;
  boss.maxHealth = boss.health;
}

// Being in currentBosses is what makes IsCurrent true. The boss is listed even when there is no
// collider registry or no box.
void BossManager::Register(Boss& boss) {
  if (ColliderManager* registry = ColliderManager::Instance())
    if (auto* box = boss.get_component<kv::BoxCollider>()) registry->AddCollider(box);
  currentBosses.emplace_back(&boss);
}

void BossManager::StartReveal(Boss& boss) {
  if (auto* reveal = boss.get_component<BossReveal>()) reveal->Reveal();
}

// Levels count from 1. With 10 entries, level 10 spawns entry 9, while level 11 spawns nothing but
// still leaves currentBoss at 10.
void BossManager::SpawnBoss(int level) {
  currentBoss = level - 1;
  if (level < 1 || static_cast<int>(bosses.size()) < level) return;
  const BossVariant& entry = bosses[static_cast<std::size_t>(level - 1)];
  const int copies = entry.doubleBoss ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    glm::vec3 at{0.0f};
    if (entry.doubleBoss) at = i == 0 ? glm::vec3(-100.0f, -100.0f, 0.0f) : glm::vec3(100.0f, 100.0f, 0.0f);
    Boss* boss = SpawnCopy(entry.bossTemplate, at);
    // One failed copy does not keep the other of a pair from spawning.
    if (boss == nullptr) continue;
    Scale(*boss);
    if (i == 1) boss->useExplode1 = false;
    Register(*boss);
    // Runs after Register, so the boss already counts as current while it spawns.
    boss->Spawn();
    StartReveal(*boss);
  }
}

// Body and weapons are drawn before Spawn. The level bonus comes after Scale, so the health
// modifier does not multiply it: at level 7 it is 7 points in solo play and 14 otherwise.
void BossManager::SpawnBossRandom(int level) {
  Boss* boss = SpawnCopy(randomBoss.bossTemplate, glm::vec3(0.0f));
  if (boss == nullptr) return;
  Scale(*boss);
  Register(*boss);
  if (auto* random = boss->get_component<BossRandom>()) {
    random->RandomizeBody(level);
    random->RandomizeWeapon(level);
  }
  boss->Spawn();
  GameMode* mode = GameModeManager::Current();
  const bool solo = mode != nullptr ? mode->IsSolo() : BossModeInfo{}.solo;
  const float extra = static_cast<float>((solo ? 1 : 2) * level);
  boss->health += extra;
  boss->maxHealth += extra;
  StartReveal(*boss);
}

int BossManager::DailyIndex() const { return DailyIndex(kv::DeviceService::Of(world()).local_now().day); }

// With 7 daily bosses, day 7 gives index 0 and day 31 gives index 3. The empty check also keeps
// the modulo from dividing by zero.
int BossManager::DailyIndex(int dayOfMonth) const {
  if (dailyBosses.empty()) return -1;
  return dayOfMonth % static_cast<int>(dailyBosses.size());
}

// An index of -1, meaning no daily bosses, is turned away by the range check of the overload.
void BossManager::SpawnBossDaily() { SpawnBossDaily(DailyIndex()); }

void BossManager::SpawnBossDaily(int index) {
  // The roster holds at least one daily boss; an empty list spawns nothing.
  if (index < 0 || index >= static_cast<int>(dailyBosses.size())) return;
  Boss* boss = SpawnCopy(dailyBosses[static_cast<std::size_t>(index)].bossTemplate, glm::vec3(0.0f));
  if (boss == nullptr) return;
  // Remembered so that DestroyDaily can remove the boss without BossDestroyed, which would pay
  // tickets and end the level.
  currentDaily = &boss->game_object();
  Scale(*boss);
  Register(*boss);
  boss->Spawn();
  StartReveal(*boss);
}

// The list is emptied first, so the boss no longer counts as current by the time its object is
// destroyed.
void BossManager::DestroyDaily() {
  currentBosses.clear();
  if (kv::GameObject* daily = currentDaily.get()) world().destroy(daily);
}

void BossManager::AllowShoot(bool allow) {
  // NOTE: a copy, because a boss may leave the list while it is told.
  const std::vector<kv::Ref<Boss>> list = currentBosses;
  for (const auto& ref : list) {
    Boss* boss = ref.get();
    if (boss == nullptr) continue;
    if (allow)
      boss->StartShooting();
    else
      boss->StopShooting();
  }
}

// A boss gets its AddedCollider call even when there is no registry or box to act on;
// RemoveColliders mirrors this.
void BossManager::AddColliders() {
  ColliderManager* registry = ColliderManager::Instance();
  for (const auto& ref : currentBosses) {
    Boss* boss = ref.get();
    if (boss == nullptr) continue;
    if (registry != nullptr)
      if (auto* box = boss->get_component<kv::BoxCollider>()) registry->AddCollider(box);
    boss->AddedCollider();
  }
}

// The bosses stay listed and still count as current, so AddColliders can bring their colliders
// back later.
void BossManager::RemoveColliders() {
  ColliderManager* registry = ColliderManager::Instance();
  for (const auto& ref : currentBosses) {
    Boss* boss = ref.get();
    if (boss == nullptr) continue;
    if (registry != nullptr)
      if (auto* box = boss->get_component<kv::BoxCollider>()) registry->RemoveCollider(box);
    boss->RemovedCollider();
  }
}

// The first entry with a matching id wins. A boss that is not in the campaign list falls back to
// the first entry, so null means the list is empty.
const BossManager::BossVariant* BossManager::EntryFor(const Boss& boss) const {
  for (const auto& entry : bosses)
    if (entry.BossId() == boss.id) return &entry;
  return bosses.empty() ? nullptr : &bosses.front();
}

// Companions pay nothing in any mode, and a mode waiting for a last chance pays nothing in boss
// fights and endless play. Without a mode, the defaults of BossModeInfo decide.
int BossManager::TicketsFor(const Boss& boss) const {
  if (boss.isCompanion) return 0;
  const GameMode* mode = GameModeManager::Current();
  const BossModeInfo info = mode != nullptr ? mode->ModeInfo() : BossModeInfo{};
  const BossVariant* entry = EntryFor(boss);
  switch (info.kind) {
    case BossModeInfo::Kind::BossFight:
      if (info.waitingForLastChance) return 0;
      if (entry == nullptr) return 1;
      return info.isHard ? entry->ticketRewardHard : entry->ticketReward;
    case BossModeInfo::Kind::OnlineBossFight:
      return entry != nullptr ? entry->ticketReward : 1;
    case BossModeInfo::Kind::Endless:
      if (info.waitingForLastChance) return 0;
      // Two tickets start at level 4 when hard and at level 6 otherwise, so level 5 pays 2 on hard
      // and 1 on normal.
      return (info.isHard ? info.level >= 4 : info.level >= 6) ? 2 : 1;
    case BossModeInfo::Kind::Daily:
      return 15;
    case BossModeInfo::Kind::Other:
      break;
  }
  return 1;
}

void BossManager::BossDestroyed(Boss* boss) {
  if (boss == nullptr) return;
  // The mode hears of each fallen boss, not just the last one, and does so before the boss leaves
  // the list.
  if (GameModeManager* modes = GameModeManager::Instance(); modes != nullptr && modes->currentGameMode)
    modes->BossDestroyed(boss);
  if (ColliderManager* registry = ColliderManager::Instance())
    if (auto* box = boss->get_component<kv::BoxCollider>()) registry->RemoveCollider(box);
  // Empty references go too; one left behind would keep the list from emptying, and the level
  // would not end.
  currentBosses.erase(std::remove_if(currentBosses.begin(), currentBosses.end(),
                                     [boss](const kv::Ref<Boss>& b) { return !b || b.get() == boss; }),
                      currentBosses.end());
  // In a double fight the first boss to fall stops here, and the second brings the reward.
  if (!currentBosses.empty()) return;

  const int amount = TicketsFor(*boss);
  const glm::vec3 at = boss->transform().local_position();
  // The further right the boss fell, the slower the tickets fly: x of -450 gives 4.2, 0 gives 2.2
  // and 450 gives 0.2. Burst turns these into canvas units.
  const float v = 2.0f * at.x / -450.0f + 2.2f;
  Burst(at, v, v + 0.3f, 1, amount);
  if (TicketSink* tickets = TicketSink::In(world())) tickets->AddTicket(amount, true);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_boss_explosion");

  // The list is empty before LevelDefeated runs, so bosses spawned in response to it would not be
  // wiped here.
  currentBosses.clear();
  if (GameModeManager* modes = GameModeManager::Instance(); modes != nullptr && modes->currentGameMode)
    modes->LevelDefeated();
}

// Throws one particle per ticket from the origin, 0.05 seconds apart, so 10 tickets take about
// half a second.
void BossManager::ReceiveTickets(int amount) {
  Burst(glm::vec3(0.0f), 2.3f, 2.5f, 1, amount);
  if (TicketSink* tickets = TicketSink::In(world())) tickets->AddTicket(amount, false);
}

// Larger amounts throw more particles per cycle to keep the burst short. Integer division drops
// the remainder, so 25 shows 2 x 12 = 24 particles; from 38 on the count is fixed, at 32 up to 47
// and 40 above.
BossManager::TicketBurst BossManager::EffectOnlyBurst(int amount) {
  TicketBurst b;
  b.speedMin = 2.3f;
  b.speedMax = 2.5f;
  if (amount < 18) {
    b.particlesPerCycle = 1;
    b.cycles = amount;
  } else if (amount <= 27) {
    b.particlesPerCycle = 2;
    b.cycles = amount / 2;
  } else if (amount <= 37) {
    b.particlesPerCycle = 3;
    b.cycles = amount / 3;
  } else if (amount <= 47) {
    b.particlesPerCycle = 4;
    b.cycles = 8;
  } else {
    b.particlesPerCycle = 5;
    b.cycles = 8;
  }
  return b;
}

void BossManager::ReceiveTickets_EffectOnly(int amount) {
  const TicketBurst b = EffectOnlyBurst(amount);
  Burst(glm::vec3(0.0f), b.speedMin, b.speedMax, b.particlesPerCycle, b.cycles);
}

void BossManager::Burst(glm::vec3 position, float speedMin, float speedMax, int perCycle, int cycles) {
  // Recorded before the early returns, so LastTicketBurst also reports a burst that threw nothing.
  lastBurst_ = {position, speedMin, speedMax, perCycle, cycles};
  if (cycles <= 0 || perCycle <= 0) return;
  kv::ParticleEmitter* emitter = ticketParticle.get();
  if (emitter == nullptr) return;
  emitter->transform().set_local_position(position);
  emitter->speed_min = speedMin * kTicketSpeedUnits;
  emitter->speed_max = speedMax * kTicketSpeedUnits;
  // One burst runs at a time; a new one drops whatever the old one had not yet emitted.
  if (burst_) stop_routine(burst_);
  burst_ = start_routine(BurstRoutine(perCycle, cycles));
}

kv::Routine BossManager::BurstRoutine(int perCycle, int cycles) {
  for (int i = 0; i < cycles; ++i) {
    // Looked up again in each cycle, since the emitter may vanish during the wait.
    if (kv::ParticleEmitter* emitter = ticketParticle.get()) emitter->emit(perCycle);
    co_await kv::wait_realtime(kBurstInterval);
  }
  burst_ = {};
}
