/*
 * Shows the Christmas decoration and advances a task chain through Prefs. The counting methods act
 * only while their own task is the open one, then call CheckTasks, which refreshes the panels and
 * pays the reward at the end of the chain.
 */
#include "backend/GameEvent_Christmas.h"

#include "backend/EventTasks.h"
#include "core/Prefs.h"

namespace {

constexpr const char* kSnowballs = "event_christmas2022_snowballs";
constexpr const char* kBadgeShips = "event_christmas2021_used_spaceship";
constexpr const char* kBadgeCompleted = "event_christmas2021_completed";

void Play(const kv::Ref<kv::Animator>& animator, std::string_view state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

}  // namespace

void GameEvent_Christmas::on_enable() {
  // Only the first enable hides the objects; a later one would otherwise hide an event already
  // shown.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  for (const auto* o : {&eventObject, &snowfall, &background, &allCompleted}) kv::set_active(*o, false);
  kv::set_active(rewardsFor2021Completionist, Prefs::GetInt(kBadgeShips, 0) > 5);
}

void GameEvent_Christmas::ShowEvent() {
  kv::set_active(eventObject, true);
  Play(appearAnimator, "Appear");
  kv::set_active(snowfall, true);
  kv::set_active(background, true);
  Play(backgroundAnimator, "Appear");
  CheckTasks();
}

void GameEvent_Christmas::CheckTasks() {
  EventTasks::Check(eventTasks, allCompleted, [] {
    // The badge needs a stored value of 6 or more and pays 60 tickets once, as kBadgeCompleted is
    // set with it. With the 20 from GrantCompletion a first completion can bring 80.
    if (Prefs::GetInt(kBadgeShips, 0) > 5 && Prefs::GetInt(kBadgeCompleted, 0) == 0) {
      Prefs::SetInt(kBadgeCompleted, 1);
      EventTasks::AddTickets(60);
    }
    EventTasks::GrantCompletion("background_christmas", "Spaceship_Christmas");
  });
}

void GameEvent_Christmas::SnowballedBoss() {
  if (eventTasks.empty() || eventTasks[0].IsCompleted()) return;
  // Counts under a fixed key, so task 0 advances only if its taskPlayerPref names that key.
  Prefs::SetInt(kSnowballs, Prefs::GetInt(kSnowballs, 0) + 1);
  CheckTasks();
}

void GameEvent_Christmas::DefeatedBoss() {
  if (eventTasks.size() < 2 || !eventTasks[0].IsCompleted() || eventTasks[1].IsCompleted()) return;
  Prefs::Increment(eventTasks[1].taskPlayerPref);
  CheckTasks();
}

void GameEvent_Christmas::SelectedSpaceship(int spaceshipID) {
  if (eventTasks.size() < 3 || !eventTasks[0].IsCompleted() || !eventTasks[1].IsCompleted() ||
      eventTasks[2].IsCompleted())
    return;
  EventTasks::CountShip(eventTasks, "event_christmas2022_used_spaceship", spaceshipID);
  CheckTasks();
}

void GameEvent_Christmas::ReceivedTickets(int /*amount*/) {}
