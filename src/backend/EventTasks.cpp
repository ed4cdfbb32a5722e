/*
 * Walks a chain of tasks in order with the progress kept in Prefs, so a chain resumes where it
 * stood.
 */
#include "backend/EventTasks.h"

#include <string>

#include "core/Prefs.h"
#include "economy/TicketManager.h"

namespace EventTasks {

// Stops at the first open task, so the panels behind it are not touched. A finished chain runs
// `completed` again on each call, so that callback must bear repeats. Without a task marked isLast
// the result is false even when all are completed.
bool Check(std::vector<EventTask>& tasks, const kv::Ref<kv::GameObject>& allCompleted,
           const std::function<void()>& completed) {
  for (EventTask& task : tasks) {
    if (kv::GameObject* panel = task.taskObject.get()) panel->set_active(false);
    if (!task.IsCompleted()) {
      if (kv::GameObject* all = allCompleted.get()) all->set_active(false);
      if (kv::Text* label = task.task_Text.get())
        label->text = task.task + " " + std::to_string(task.Progress()) + "/" + std::to_string(task.taskAmount);
      if (kv::GameObject* panel = task.taskObject.get()) panel->set_active(true);
      return false;
    }
    if (task.isLast) {
      if (completed) completed();
      if (kv::GameObject* all = allCompleted.get()) all->set_active(true);
      return true;
    }
  }
  return false;
}

void AddTickets(int amount) {
  if (TicketManager* tickets = TicketManager::Instance()) tickets->AddTicket(amount, false);
}

void GrantCompletion(std::string_view backgroundKey, std::string_view shipKey) {
  // Tested before the key is written below; the other way round the 20 tickets would never be
  // paid.
  if (!Prefs::HasKey(backgroundKey) || Prefs::GetInt(backgroundKey) == 0) AddTickets(20);
  Prefs::SetInt(backgroundKey, 1);
  Prefs::SetInt(shipKey, 1);
}

void CountShip(std::vector<EventTask>& tasks, std::string_view flagPrefix, int spaceshipID) {
  if (tasks.size() < 3) return;
  if (!tasks[0].IsCompleted() || !tasks[1].IsCompleted() || tasks[2].IsCompleted()) return;
  Prefs::SetInt(Prefs::Key(flagPrefix, spaceshipID), 1);
  // Recounts the flags instead of adding one, so a ship picked twice counts once: ids 3, 7, 3 give
  // 2.
  int count = 0;
  for (int id = 0; id < 100; ++id)
    if (Prefs::HasKey(Prefs::Key(flagPrefix, id))) ++count;
  Prefs::SetInt(tasks[2].taskPlayerPref, count);
}

}  // namespace EventTasks
