#pragma once

#include "core/Window.h"
#include "engine/ref.h"

class DrawingLayer;

// The pause window: stops the game offline, and online turns towards the
// local player while the game runs on.
class PauseWindow : public Window {
 public:
  kv::Ref<DrawingLayer> controls;

  static constexpr int kPausedControlsOrder = 355;
  static constexpr int kControlsOrder = 140;

  void Appear() override;
  void Disappear() override;
  void Disappeared() override;
  void ExitToMenu();
};
