#pragma once

#include <functional>

#include "engine/world.h"

class Boss;

// What the current game mode tells the roster when it pays a boss.
struct BossModeInfo {
  enum class Kind { Other, BossFight, OnlineBossFight, Endless, Daily };
  Kind kind = Kind::Other;
  bool isHard = false;
  bool waitingForLastChance = false;  // a fallen partner waits for the last chance
  int level = 1;                      // the endless level being fought
  bool solo = true;
};

// What the bosses need from subsystems built later (game modes, tickets,
// options, seasonal events, online play). Each of them fills in its part
// when it comes alive; until then the defaults stand for an offline match
// with no rewards recorded.
struct BossHooks : kv::Service {
  // Game modes: which mode runs and how it pays.
  std::function<BossModeInfo()> modeInfo;
  // Boss fight mode: damage the players did, for the damage-per-second statistic.
  std::function<void(float damage)> addDamageDone;
  // Tickets (TicketManager::AddTicket).
  std::function<void(int amount, bool countsWeekly)> addTicket;
  // Seasonal event: a freezing shot hit a boss (the Christmas event counts snowballs).
  std::function<void()> snowballedBoss;
  // Options: fire overlays on damaged bosses, lighter projectiles.
  bool fireEffect = true;
  bool bestPerformance = false;
  // Device: today's day of the month, 1..31; the local date when unset.
  std::function<int()> dayOfMonth;

  // Online play: whether this device owns the boss's network view, the two
  // remote calls, and the online roster's handling of a destroyed boss.
  std::function<bool(const Boss&)> ownsBoss;
  std::function<void(Boss&, int variantIndex)> sendShootOther;
  std::function<void(Boss&)> sendStopShootOther;
  std::function<void(Boss&, bool forced)> onlineBossDestroyed;
  // The container of the online game, where an online boss's shots go.
  std::function<kv::GameObject*()> onlineGameParent;
  // A special attack caught a ship; an online ship reports it with
  // projectile id -1 and owner -1.
  std::function<void(kv::GameObject& ship)> specialAttackHit;

  BossModeInfo ModeInfo() const { return modeInfo ? modeInfo() : BossModeInfo{}; }
  int DayOfMonth() const;

  static BossHooks& Of(kv::World& world);
};
