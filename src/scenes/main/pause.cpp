#include "engine/button.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/ControlsHint.h"
#include "modes/PauseWindow.h"
#include "modes/ResumeCountdown.h"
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
  scene.resume = onPanel.Button(window.content, buttons::kResume, {0.0f, 20.0f}, {440.0f, 110.0f}, "RESUME",
                                ui::kBlue, ui::Calls(p, &PauseWindow::Disappear));
  p->buttons.emplace_back(scene.resume);
  p->buttons.emplace_back(onPanel.Button(window.content, buttons::kExitToMenu, {0.0f, -150.0f}, {440.0f, 110.0f},
                                         "MENU", ui::kRed, ui::Calls(p, &PauseWindow::ExitToMenu)));
  // In the bottom-left corner, beside Red's left button and below Red's
  // line, where no boss shot flies; out of the boss's way in the middle.
  kv::Button* pauseButton = ui.On(kPauseButtonLayer).Button(windows, buttons::kPause, {-490.0f, -745.0f},
                                                            {80.0f, 80.0f}, "II", ui::kPanel,
                                                            ui::Calls(p, &PauseWindow::Appear));
  scene.pauseButton = pauseButton;
  // Shown once a difficulty is chosen: in the menu the back key is the
  // menu's, not the pause button's.
  pauseButton->game_object().set_active(false);
  scene.bossFight->pause = &pauseButton->game_object();

  // The 3-2-1 after READY and after RESUME, on each player's half.
  kv::GameObject* countObject = pause.Node(windows, "Resume Countdown");
  auto* countdown = countObject->add_component<ResumeCountdown>();
  countdown->bossFight = scene.bossFight;
  kv::Text* red = pause.Outlined(pause.Node(countObject, "Countdown Red", {0.0f, -300.0f}), "", 200.0f, ui::kRedLight, 8.0f);
  kv::Text* blue = pause.Outlined(pause.Node(countObject, "Countdown Blue", {0.0f, 300.0f}, 180.0f), "", 200.0f,
                                  ui::kBlueLight, 8.0f);
  for (kv::Text* t : {red, blue}) t->game_object().set_active(false);
  countdown->redDigits = red;
  countdown->blueDigits = blue;

  // A new player's first level: which keys move which ship, above each ship.
  auto* hint = countObject->add_component<ControlsHint>();
  hint->bossFight = scene.bossFight;
  hint->red = &pause.Outlined(pause.Node(countObject, "Controls Hint Red", {0.0f, -540.0f}), "←/→ or A/D", 40.0f,
                              ui::kRedLight, 4.0f)->game_object();
  hint->blue = &pause.Outlined(pause.Node(countObject, "Controls Hint Blue", {0.0f, 540.0f}, 180.0f), "J/L", 40.0f,
                               ui::kBlueLight, 4.0f)->game_object();
  hint->red->set_active(false);
  hint->blue->set_active(false);
}

}  // namespace korvane::main_scene
