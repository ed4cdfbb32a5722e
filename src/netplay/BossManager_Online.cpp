/*
 * Keeps the list of bosses now in the fight and takes them from spawn to payout. The host creates
 * each boss through the session, prepares it in SetUp and announces its view id, and the other
 * device runs the same SetUp on its own copy. Death reports name a boss by its place in
 * currentBosses. When that list runs empty, BossDestroyed pays the tickets and tells the fight
 * manager, separately on each device.
 */
#include "netplay/BossManager_Online.h"

#include <algorithm>

#include "backend/EventManager.h"
#include "bosses/Boss.h"
#include "bosses/BossReveal.h"
#include "core/ColliderManager.h"
#include "core/Explosion.h"
#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "core/TicketSink.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/NetSession.h"
#include "netplay/Player_Online.h"

void BossManager_Online::awake() { PV = get_component<RoomView>(); }

// NOTE: only an online match makes this the roster the shots ask; offline the
// scene's own roster answers.
void BossManager_Online::AnswerAsRoster() { Services::Provide<BossRoster>(*this, *this); }

// Runs whether or not AnswerAsRoster was ever called.
void BossManager_Online::on_destroy() { Services::Withdraw<BossRoster>(*this, *this); }

std::string BossManager_Online::TemplateName(int level) { return "Boss Online " + std::to_string(level); }

Entity* BossManager_Online::BossAt(std::size_t index) const {
  return index < currentBosses.size() ? currentBosses[index].get() : nullptr;
}

// Takes a signed index because it comes from a report; negative or too large values give null, as
// does an entry whose boss is gone.
Boss* BossManager_Online::BossAt(int index) const {
  if (index < 0 || index >= static_cast<int>(currentBosses.size())) return nullptr;
  return currentBosses[static_cast<std::size_t>(index)].get();
}

// SetBoss_Other relies on the -1 to tell a new boss from one already set up.
int BossManager_Online::GetBossIndex(const Boss* boss) const {
  if (boss == nullptr) return -1;
  for (std::size_t i = 0; i < currentBosses.size(); ++i)
    if (currentBosses[i].get() == boss) return static_cast<int>(i);
  return -1;
}

// `index` is the zero-based entry, one less than the level, and `i` is 0 or 1 for the copies of a
// double boss. The caller must have checked `index`, since it is used on `bosses` without a test.
void BossManager_Online::SetUp(Boss& boss, int index, int i, const char* droppedTag) {
  kv::GameObject& object = boss.game_object();
  if (kv::GameObject* parent = bossParent.get()) {
    object.set_parent(parent, false);
    object.set_sibling_index(0);
  }
  object.set_active(true);
  // NOTE: the networked template is a copy of the entry's own, scale included.
  const bool doubleBoss = bosses[static_cast<std::size_t>(index)].doubleBoss;
  glm::vec3 at{0.0f};
  // The two copies of a double boss stand apart, at (-100, -100) and (100, 100); a single boss
  // stays at the origin.
  if (doubleBoss) at = i == 0 ? glm::vec3(-100.0f, -100.0f, 0.0f) : glm::vec3(100.0f, 100.0f, 0.0f);
  object.transform().set_local_position(at);
  object.set_tag("Boss");
  const GameMode* mode = GameModeManager::Current();
  // This scales the health the boss already has, so SetUp must run once per copy: at a modifier of
  // 1.8, 1000 becomes 1800, and a second run would make it 3240.
  boss.SetHealth(boss.health * (mode != nullptr ? mode->bossHealthModifier : 1.0f));
  // The other colour's hits arrive as reports.
  std::vector<std::string> tags;
  // The host drops Blue's projectile tag and the other device drops Red's, so each device counts
  // only the hits of its own player and no shot hurts a boss twice.
  for (const std::string& tag : boss.opponentTags)
    if (tag != droppedTag) tags.push_back(tag);
  boss.opponentTags = tags;
  if (ColliderManager* registry = ColliderManager::Instance())
    if (auto* box = boss.get_component<kv::BoxCollider>()) registry->AddCollider(box);
  // The boss must be in the list before AllowShoot runs, as that call reaches only listed bosses.
  currentBosses.emplace_back(&boss);
  boss.Spawn();
  if (i == 1) boss.useExplode1 = false;
  boss.explosionEffect = explosionEffect;
  if (auto* reveal = boss.get_component<BossReveal>()) reveal->Reveal();
  boss.PV = boss.get_component<RoomView>();
}

// Level 3 uses entry 2 and the template "Boss Online 3". A level outside the list still updates
// currentBoss but spawns nothing.
void BossManager_Online::SpawnBoss(int level) {
  currentBoss = level - 1;
  if (level < 1 || static_cast<int>(bosses.size()) < level) return;
  NetSession* session = NetSession::Instance();
  if (session == nullptr) return;
  const int copies = bosses[static_cast<std::size_t>(level - 1)].doubleBoss ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    kv::GameObject* object = session->Instantiate(TemplateName(level), glm::vec3(0.0f), glm::quat(1.0f, 0, 0, 0));
    Boss* boss = object != nullptr ? object->get_component<Boss>() : nullptr;
    if (boss == nullptr) {
      kv::log_warn("The room refused boss {}", TemplateName(level));
      // A refused copy is skipped without giving up on the other half of a double boss.
      continue;
    }
    SetUp(*boss, level - 1, i, "Projectile_Player_B");
    auto* view = object->get_component<RoomView>();
    if (view == nullptr) continue;
    if (RoomView* own = PV.get()) view->TransferOwnership(own->Owner());
      // The order is what ReceiveCall reads back: view id, zero-based entry, copy number. The
      // other device finds its copy by the view id.
      const kv::RpcArg args[] = {view->viewID, level - 1, i};
    if (RoomView* own = PV.get()) own->RPC("SetBoss_Other", kv::RpcTarget::Others, args);
  }
  AllowShoot(true);
}

void BossManager_Online::SetBoss_Other(kv::ViewId viewID, int index, int i) {
  // SetUp indexes `bosses` unchecked, so an entry number from the network has to be tested here.
  if (index < 0 || index >= static_cast<int>(bosses.size())) return;
  NetSession* session = NetSession::Instance();
  RoomView* view = session != nullptr ? session->Find(viewID) : nullptr;
  Boss* boss = view != nullptr ? view->get_component<Boss>() : nullptr;
  // A view that is unknown or carries no Boss is ignored. So is a boss already listed, because a
  // repeated call would scale its health and add its collider again.
  if (boss == nullptr || GetBossIndex(boss) >= 0) return;
  currentBoss = index;
  SetUp(*boss, index, i, "Projectile_Player_R");
  // A boss this device does not own ignores the order; it fires on the host's word.
  AllowShoot(true);
}

void BossManager_Online::AllowShoot(bool allow) {
  for (const auto& ref : currentBosses)
    if (Boss* boss = ref.get()) {
      if (allow) boss->StartShooting();
      else boss->StopShooting();
    }
}

// The bosses stay in currentBosses, so AddColliders can put them back later. Each boss is told of
// the change even when there is no collider registry.
void BossManager_Online::RemoveColliders() {
  ColliderManager* registry = ColliderManager::Instance();
  for (const auto& ref : currentBosses)
    if (Boss* boss = ref.get()) {
      if (registry != nullptr)
        if (auto* box = boss->get_component<kv::BoxCollider>()) registry->RemoveCollider(box);
      boss->RemovedCollider();
    }
}

void BossManager_Online::AddColliders() {
  ColliderManager* registry = ColliderManager::Instance();
  for (const auto& ref : currentBosses)
    if (Boss* boss = ref.get()) {
      if (registry != nullptr)
        if (auto* box = boss->get_component<kv::BoxCollider>()) registry->AddCollider(box);
      boss->AddedCollider();
    }
}

void BossManager_Online::OnlineBossDestroyed(Boss& boss, bool forced) {
  // A forced end came from the other device's report, and reporting it again would only echo it
  // back. A companion gets index -1 and is never reported.
  if (!forced) {
    // This device decided the boss's end; the other one destroys its copy.
    const int index = boss.isCompanion ? -1 : GetBossIndex(&boss);
    const BossFightManager_Online* mode = BossFightManager_Online::Instance();
    if (mode != nullptr && index >= 0)
      if (Player_Online* own = mode->LocalShip()) own->PlayerDestroyedBoss(index);
  }
  // This must come after the report, because it removes the boss from the list and its index could
  // no longer be found.
  BossDestroyed(&boss);
}

void BossManager_Online::DestroyReported(int bossIndex) {
  // NOTE: a boss that fell here meanwhile is already gone from the list or at
  // 0 health, and a forced destruction of it does nothing.
  if (Boss* boss = BossAt(bossIndex)) boss->PlayerDestroyedBoss();
}

// A companion, or any boss that falls once the match is over, pays nothing. If no entry has the
// boss's id, the first entry's reward is used, or 0 with no entries. Double tickets turn 5 into
// 10.
int BossManager_Online::TicketsFor(const Boss& boss) const {
  if (boss.isCompanion) return 0;
  const BossFightManager_Online* mode = BossFightManager_Online::Instance();
  if (mode != nullptr && mode->isGameOver) return 0;
  int amount = bosses.empty() ? 0 : bosses.front().ticketReward;
  for (const BossVariant& entry : bosses)
    if (entry.BossId() == boss.id) {
      amount = entry.ticketReward;
      break;
    }
  if (EventManager::IsDoubleTicketsOnline()) amount *= 2;
  return amount;
}

void BossManager_Online::BossDestroyed(Boss* boss) {
  if (boss == nullptr) return;
  if (ColliderManager* registry = ColliderManager::Instance())
    if (auto* box = boss->get_component<kv::BoxCollider>()) registry->RemoveCollider(box);
  // Entries whose boss no longer exists go too, or they would keep the list from ever running
  // empty.
  currentBosses.erase(std::remove_if(currentBosses.begin(), currentBosses.end(),
                                     [boss](const kv::Ref<Boss>& b) { return !b || b.get() == boss; }),
                      currentBosses.end());
  // For a double boss the first fall stops here; the second one pays, once for the pair, and ends
  // the level.
  if (!currentBosses.empty()) return;

  // Worked out before LevelDefeated runs: the last boss's fall raises isGameOver there, and
  // TicketsFor would then give 0.
  const int amount = TicketsFor(*boss);
  ticketsPaid += amount;
  if (kv::ParticleEmitter* emitter = ticketParticle.get(); emitter != nullptr && amount > 0) {
    // The further left the boss falls, the faster the tickets fly: x = -450 gives 4.2, x = 0 gives
    // 2.2 and x = 450 gives 0.2.
    const float v = 2.0f * boss->transform().local_position().x / -450.0f + 2.2f;
    emitter->transform().set_local_position(boss->transform().local_position());
    emitter->speed_min = v * BossManager::kTicketSpeedUnits;
    emitter->speed_max = (v + 0.3f) * BossManager::kTicketSpeedUnits;
    emitter->emit(amount);
  }
  if (TicketSink* tickets = TicketSink::In(world())) tickets->AddTicket(amount, true);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_boss_explosion");
  // A companion's end doesn't finish the level.
  if (boss->isCompanion) return;
  currentBosses.clear();
  LevelDefeated();
}

void BossManager_Online::LevelDefeated() {
  if (BossFightManager_Online* mode = BossFightManager_Online::Instance()) mode->LevelDefeated();
}

// A known call with missing or mistyped arguments is dropped but still counts as handled.
bool BossManager_Online::ReceiveCall(const kv::RemoteCall& call) {
  if (call.method != "SetBoss_Other") return false;
  const auto viewID = Arg<std::int32_t>(call, 0);
  const auto index = Arg<std::int32_t>(call, 1);
  const auto i = Arg<std::int32_t>(call, 2);
  if (viewID && index && i) SetBoss_Other(*viewID, *index, *i);
  return true;
}
