#include "engine/button.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/PauseWindow.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

void BuildPause(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  const ui::Kit pause = ui.On(kPauseLayer);
  const ui::Kit onPanel = ui.On(kPauseLayer + 1);
  const ui::WindowParts<PauseWindow> window = pause.MakeWindow<PauseWindow>(windows, "Pause Window");
  PauseWindow* p = window.window;
  scene.pauseWindow = p;
  p->controls = scene.bossFight->controls;
  pause.Panel(window.content, {700.0f, 620.0f}, ui::kPanel, "");
  pause.Caption(window.content, "PAUSED", 80.0f, ui::kWhite, {0.0f, 190.0f});
  p->buttons.emplace_back(onPanel.Button(window.content, buttons::kResume, {0.0f, 20.0f}, {440.0f, 110.0f}, "RESUME",
                                         ui::kBlue, ui::Calls(p, &PauseWindow::Disappear)));
  p->buttons.emplace_back(onPanel.Button(window.content, buttons::kExitToMenu, {0.0f, -150.0f}, {440.0f, 110.0f},
                                         "MENU", ui::kRed, ui::Calls(p, &PauseWindow::ExitToMenu)));
  kv::Button* pauseButton = ui.On(kPauseButtonLayer).Button(windows, buttons::kPause, {455.0f, 0.0f}, {100.0f, 100.0f},
                                                            "II", ui::kPanel, ui::Calls(p, &PauseWindow::Appear));
  scene.bossFight->pause = &pauseButton->game_object();
}

}  // namespace korvane::main_scene
