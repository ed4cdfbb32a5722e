#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"

// Base of the seasonal events the backend can switch on.
class GameEvent : public kv::Component {
 public:
  virtual void ShowEvent() {}
};

// One step of an event's task chain. Completed when its key exists and
// holds at least taskAmount.
struct EventTask {
  std::string task;
  std::string taskPlayerPref;
  int taskAmount = 1;
  bool isLast = false;
  kv::Ref<kv::GameObject> taskObject;
  kv::Ref<kv::Text> task_Text;

  bool IsCompleted() const;
  int Progress() const;
};
