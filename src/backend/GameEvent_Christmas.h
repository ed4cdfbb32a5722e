/*
 * Declares the Christmas event, whose gameplay reports advance a chain of up to three counted
 * tasks.
 */
#pragma once

#include <vector>

#include "backend/GameEvent.h"
#include "engine/animator.h"
#include "engine/scene_singleton.h"

class GameEvent_Christmas : public kv::SceneSingleton<GameEvent_Christmas, GameEvent> {
 public:
  using EventTask = ::EventTask;

  kv::Ref<kv::GameObject> eventObject;
  kv::Ref<kv::Animator> appearAnimator;
  kv::Ref<kv::GameObject> snowfall;
  kv::Ref<kv::GameObject> background;
  kv::Ref<kv::Animator> backgroundAnimator;
  kv::Ref<kv::GameObject> rewardsFor2021Completionist;
  // Order matters: index 0 counts snowballs, 1 boss defeats and 2 ships. The final entry needs
  // isLast, or the chain never completes.
  std::vector<EventTask> eventTasks;
  kv::Ref<kv::GameObject> allCompleted;

  void ShowEvent() override;
  void SnowballedBoss();
  void DefeatedBoss();
  void SelectedSpaceship(int spaceshipID);
  // Tickets do not count in this event.
  void ReceivedTickets(int amount);
  void CheckTasks();

 protected:
  void on_enable() override;

 private:
  // Set by the first on_enable, so hiding happens once.
  bool enabledOnce_ = false;
};
