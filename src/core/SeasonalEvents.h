#pragma once

#include "core/Services.h"

// What a match reports to the seasonal event that runs, answered by the
// event manager, which passes each report to the current event that counts it.
class SeasonalEvents {
 public:
  virtual ~SeasonalEvents() = default;

  // A freezing shot hit a boss (Christmas counts snowballs).
  virtual void SnowballedBoss() = 0;
  // A player begins a match with this ship.
  virtual void SelectedSpaceship(int spaceshipID) = 0;
  // Level 4 of the campaign is beaten (Halloween).
  virtual void DefeatedBoss4() = 0;
  // Tickets were granted towards the weekly total (Halloween counts them).
  virtual void ReceivedTickets(int amount) = 0;
  // An endless level is won (Christmas counts defeated bosses).
  virtual void DefeatedBoss() {}
  // A match proper begins: the menu's decorations that would cover it go.
  virtual void MatchBegins() = 0;
  // The Christmas event runs (its snowball button shows in the boss fight).
  virtual bool ChristmasRuns() const { return false; }

  static SeasonalEvents* In(const kv::World& world) { return Services::Find<SeasonalEvents>(world); }
};
