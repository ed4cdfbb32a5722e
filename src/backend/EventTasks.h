#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/GameEvent.h"

// The task-chain rules shared by the Halloween and the Christmas event.
namespace EventTasks {

// Shows the first task that is not completed with its progress; when the
// last one is completed instead, runs `completed` and shows `allCompleted`.
// Returns true when the whole chain is completed.
bool Check(std::vector<EventTask>& tasks, const kv::Ref<kv::GameObject>& allCompleted,
           const std::function<void()>& completed);

// Grants the chain's reward: 20 tickets unless the background key is set
// already, then stores the background and the ship keys.
void GrantCompletion(std::string_view backgroundKey, std::string_view shipKey);

// While tasks 0 and 1 are completed and task 2 is not: sets the flag of the
// ship id and stores how many flags of the ids 0..99 exist as task 2's progress.
void CountShip(std::vector<EventTask>& tasks, std::string_view flagPrefix, int spaceshipID);

void AddTickets(int amount);

}  // namespace EventTasks
