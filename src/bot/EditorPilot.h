#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/routine.h"

namespace kv {
class Input;
}

// The bot in the spaceship editor: opens the creation screen through the
// bottom bar, buys a token in the shop when it has none and the shop sells
// one, opens a slot, clears the grid and taps the cells of its creation text
// onto it (twice for a dark cell), then finishes. It ends the run with
// "saved", or with the warning the screen showed.
class EditorPilot : public kv::Component {
 protected:
  void start() override;

 private:
  kv::Routine Run();
  kv::Routine Press(kv::Input& input, const char* button, float seconds = 0.6f);
  kv::Routine BuyToken(kv::Input& input);
  // One tap on a grid cell, spaced so that the next one is not a drag.
  kv::Routine TapCell(kv::Input& input, int index);
  // The warning on show, or the empty text.
  static std::string Shown();
  void Finish(const std::string& result);
};
