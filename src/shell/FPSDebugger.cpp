/*
 * Averages over at least one second of frames: 61 frames in 1.01 s store about 60.4.
 */
#include "shell/FPSDebugger.h"

#include "engine/world.h"

void FPSDebugger::update() {
  elapsed_ += world().time().unscaled_delta_time;
  ++frames_;
  if (elapsed_ < 1.0f) return;
  samples.push_back(static_cast<float>(frames_) / elapsed_);
  elapsed_ = 0.0f;
  frames_ = 0;
}
