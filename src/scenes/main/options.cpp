/*
 * Builds the options window under the menu: the speed choices, a column of switches, a close
 * button, and the menu button that opens it. The components that answer the presses live on the
 * shell's object; the window holds only the buttons and their marks. Each control is wired both
 * ways, since the press calls the component and the component is given the mark that belongs to
 * that button. It needs a shell whose app object is already built.
 */
#include <array>

#include "engine/button.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "shell/Modifiers.h"
#include "shell/SoundManager.h"

namespace korvane::main_scene {

namespace {

struct SpeedChoice {
  const char* name;
  const char* caption;
};
// Ordered by speed level: index 0 is level 1. The loop in BuildOptions runs over exactly these
// three levels, so a new row here needs a wider loop there.
constexpr std::array<SpeedChoice, 3> kSpeeds = {{{"Speed 1", "x1"}, {"Speed 2", "x1.5"}, {"Speed 3", "x3"}}};

// An option's button in the window's list, with the face that shows it on or off.
kv::GameObject* AddToggle(const ui::Kit& ui, const ui::WindowParts<Window>& window, const char* name,
                          const char* caption, float y, std::function<void()> action) {
  kv::Button* b = ui.On(kOptionsLayer + 1).Button(window.content, name, {0.0f, y}, {760.0f, 110.0f}, caption, ui::kPanel,
                                                std::move(action));
  // The button goes to the window's list, but the face is what returns, because the caller hands
  // it to the component that owns the setting.
  window.window->buttons.emplace_back(b);
  return ui.On(kOptionsLayer + 2).OnOffTick(&b->game_object());
}

}  // namespace

void BuildOptions(const ui::Kit& ui, MainScene& scene, const Shell& shell) {
  const ui::Kit panel = ui.On(kOptionsLayer);
  const ui::WindowParts<Window> window = panel.MakeWindow(scene.menu, "Options Window", {0.0f, -250.0f});
  panel.Dimmer(window.content);
  panel.Panel(window.content, {860.0f, 1100.0f}, ui::kPanel, "");
  panel.Caption(window.content, "OPTIONS", 70.0f, ui::kGold, {0.0f, 470.0f});
  panel.Caption(window.content, "GAME SPEED", 34.0f, ui::kWhite, {0.0f, 370.0f});
  // NOTE: the options live on the shell's object, not in the hidden panel, so
  // that the stored values apply at every start, not once the panel opens.
  auto* modifiers = shell.app->add_component<Modifiers>();
  scene.modifiers = modifiers;
  // Levels count from 1 and both arrays from 0, hence level - 1. Level 2 sits in the middle: the x
  // positions are (1 - 2) * 250 = -250, then 0, then 250.
  for (int level = 1; level <= 3; ++level) {
    const SpeedChoice& speed = kSpeeds[static_cast<std::size_t>(level - 1)];
    kv::Button* b = ui.On(kOptionsLayer + 1).Button(window.content, speed.name,
                                                  {(static_cast<float>(level) - 2.0f) * 250.0f, 270.0f},
                                                  {220.0f, 110.0f}, speed.caption, ui::kBlue,
                                                  ui::Calls(modifiers, &Modifiers::SetSpeedLevel, level));
    modifiers->speedLevelToggles[static_cast<std::size_t>(level - 1)] =
        ui.On(kOptionsLayer + 2).Tick(&b->game_object());
    window.window->buttons.emplace_back(b);
  }
  modifiers->playerSwitchToggle = AddToggle(ui, window, "Player Switch", "PLAYER SWITCH", 120.0f,
                                            ui::Calls(modifiers, &Modifiers::TogglePlayerSwitch));
  modifiers->bestPerformanceToggle = AddToggle(ui, window, "Best Performance", "BEST PERFORMANCE", -10.0f,
                                               ui::Calls(modifiers, &Modifiers::ToggleBestPerformance));
  modifiers->vibrateToggle =
      AddToggle(ui, window, "Vibrate", "VIBRATION", -140.0f, ui::Calls(modifiers, &Modifiers::ToggleVibrate));
  auto* mute = shell.app->add_component<SoundManager>();
  mute->muted = AddToggle(ui, window, "Mute", "MUTE", -270.0f, ui::Calls(mute, &SoundManager::Toggle));
  scene.options = window.window;
  scene.optionsClose = ui.On(kOptionsLayer + 1).Button(window.content, buttons::kOptionsClose, {0.0f, -430.0f},
                                                       {420.0f, 110.0f}, "CLOSE", ui::kRed,
                                                       ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(scene.optionsClose);
  // This button hangs on the menu, not in the window's content, so it is not added to the window's
  // list.
  ui.On(kMenuLayer + 1).Button(scene.menu, buttons::kOptions, {-360.0f, -520.0f}, {340.0f, 110.0f}, "OPTIONS", ui::kPanel,
                               ui::Calls(window.window, &Window::Appear));
}

}  // namespace korvane::main_scene
