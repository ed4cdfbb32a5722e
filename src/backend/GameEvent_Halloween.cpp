/*
 * Shows the Halloween decoration and counts three tasks in fixed order: tickets received, then
 * DefeatedBoss4 calls, then different ships selected. A report for a task that is not the open one
 * is ignored, not saved up for later. Each counted report ends in CheckTasks, which moves the
 * panels on.
 */
#include "backend/GameEvent_Halloween.h"

#include "backend/EventTasks.h"
#include "core/Prefs.h"

namespace {

void Play(const kv::Ref<kv::Animator>& animator, std::string_view state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

}  // namespace

void GameEvent_Halloween::on_enable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  for (const auto* o : {&eventObject, &bat, &background, &allCompleted, &ghost}) kv::set_active(*o, false);
}

void GameEvent_Halloween::ShowEvent() {
  kv::set_active(eventObject, true);
  Play(appearAnimator, "Appear");
  kv::set_active(bat, true);
  kv::set_active(background, true);
  Play(backgroundAnimator, "Appear");
  kv::set_active(ghost, true);
  CheckTasks();
}

void GameEvent_Halloween::CheckTasks() {
  EventTasks::Check(eventTasks, allCompleted,
                    [] { EventTasks::GrantCompletion("background_halloween", "Spaceship_Halloween"); });
}

void GameEvent_Halloween::ReceivedTickets(int amount) {
  if (eventTasks.empty() || eventTasks[0].IsCompleted()) return;
  // The sum may pass the goal: with taskAmount 100, 90 plus 20 stores 110, and the extra 10 do not
  // carry over to task 1.
  Prefs::Increment(eventTasks[0].taskPlayerPref, amount);
  CheckTasks();
}

void GameEvent_Halloween::DefeatedBoss4() {
  if (eventTasks.size() < 2 || !eventTasks[0].IsCompleted() || eventTasks[1].IsCompleted()) return;
  Prefs::Increment(eventTasks[1].taskPlayerPref);
  CheckTasks();
}

void GameEvent_Halloween::SelectedSpaceship(int spaceshipID) {
  // Repeats CountShip's own test, so that a ship picked outside task 2 skips CheckTasks as well.
  if (eventTasks.size() < 3 || !eventTasks[0].IsCompleted() || !eventTasks[1].IsCompleted() ||
      eventTasks[2].IsCompleted())
    return;
  EventTasks::CountShip(eventTasks, "event_halloween2021_used_spaceship", spaceshipID);
  CheckTasks();
}
