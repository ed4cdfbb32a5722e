/*
 * Declares the Halloween event, which turns tickets, boss defeats and ship choices into progress
 * on its tasks.
 */
#pragma once

#include <vector>

#include "backend/GameEvent.h"
#include "engine/animator.h"
#include "engine/scene_singleton.h"

class GameEvent_Halloween : public kv::SceneSingleton<GameEvent_Halloween, GameEvent> {
 public:
  using EventTask = ::EventTask;

  kv::Ref<kv::GameObject> eventObject;
  kv::Ref<kv::Animator> appearAnimator;
  kv::Ref<kv::GameObject> bat;
  kv::Ref<kv::GameObject> background;
  kv::Ref<kv::Animator> backgroundAnimator;
  kv::Ref<kv::GameObject> ghost;
  // Addressed by position: 0 takes tickets, 1 boss defeats, 2 ships. The final entry must have
  // isLast set for the reward to be reached.
  std::vector<EventTask> eventTasks;
  kv::Ref<kv::GameObject> allCompleted;

  void ShowEvent() override;
  // Tickets granted with addToWeekly count towards task 0.
  void ReceivedTickets(int amount);
  void DefeatedBoss4();
  void SelectedSpaceship(int spaceshipID);
  void CheckTasks();

 protected:
  void on_enable() override;

 private:
  bool enabledOnce_ = false;
};
