#pragma once

#include <cstdint>

namespace kv {

// The clocks of one world. Scaled values follow time_scale; the unscaled ones
// follow the front end's real frame time.
struct Time {
  float delta_time = 0;           // scaled seconds of this frame
  float unscaled_delta_time = 0;  // real seconds of this frame
  float time_scale = 1;           // global; 0 stops scaled time
  double time = 0;                // game clock: sum of delta_time
  double unscaled_time = 0;       // real clock since the world began
  std::uint64_t frame_count = 0;  // frames stepped so far
  // Frames longer than this are clamped so a stall never teleports the game.
  float maximum_delta_time = 1.0f / 3.0f;
};

}  // namespace kv
