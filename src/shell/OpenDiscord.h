#pragma once

#include "engine/component.h"

// A community-chat link button on any screen: opens the invite through the
// app manager.
class OpenDiscord : public kv::Component {
 public:
  void Open();
};
