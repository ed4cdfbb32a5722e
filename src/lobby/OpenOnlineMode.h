#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Button;
}

// The way into online play: a player without a name of their own goes
// online as "NoName" and three digits.
class OpenOnlineMode : public kv::Component {
 public:
  kv::Ref<kv::Button> onlineButton;  // its click opens online play

  void OpenOnline();

  // A stored name counts as none when it contains "NoName" in any case.
  static bool HasOwnName(bool exists, const std::string& name);
};
