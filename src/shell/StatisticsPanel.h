#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Text;
}
class Window;

// The statistics window of the menu: what the player has done, read from
// the stored statistics each time it opens.
class StatisticsPanel : public kv::Component {
 public:
  struct Row {
    const char* caption;
    std::string (*value)();
  };
  // The rows in the order they are shown.
  static const std::vector<Row>& Rows();

  kv::Ref<Window> window;
  // One value label per row of Rows().
  std::vector<kv::Ref<kv::Text>> values;

  // Refreshes the values and shows the window.
  void Open();
  void Refresh();

  // "1h 05m", "12m 30s", "0m 00s".
  static std::string PlayTime(int seconds);
  // A best campaign time in seconds as "m:ss"; "-" when there is none (negative).
  static std::string BestTime(float seconds);
};
