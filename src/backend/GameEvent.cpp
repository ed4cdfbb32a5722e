/*
 * Reads a task's progress from Prefs on each call and caches nothing.
 */
#include "backend/GameEvent.h"

#include "core/Prefs.h"

bool EventTask::IsCompleted() const {
  return Prefs::HasKey(taskPlayerPref) && Prefs::GetInt(taskPlayerPref) >= taskAmount;
}

int EventTask::Progress() const { return Prefs::GetInt(taskPlayerPref); }
