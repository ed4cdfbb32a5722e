/*
 * Builds the update notice, the rating prompt and the version label on the menu, and wires them to
 * the app's Manager. Notice lays out the frame that both windows share, and Answer makes their
 * button actions, which call the manager and then close the window. The manager receives the
 * windows and version texts, while the scene keeps the closing buttons and window contents for use
 * elsewhere. The shell's app object must already carry a Manager, since its pointer is used
 * unchecked.
 */
#include "engine/button.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "shell/Manager.h"

namespace korvane::main_scene {

namespace {

// A notice over the boss-fight screen: a shade, a panel, a heading and a text.
ui::WindowParts<Window> Notice(const ui::Kit& ui, kv::GameObject* menu, const char* name, const char* heading,
                               const char* text, glm::vec2 size) {
  // The heading follows the panel's height: 760 puts it at y 280, 700 at 250. The text wraps
  // within the width less 120, so an 820 panel gives lines of 700; its box is 260 high, and longer
  // text needs a taller layout.
  const ui::WindowParts<Window> window = ui.MakeWindow(menu, name);
  ui.Dimmer(window.content);
  ui.Panel(window.content, size, ui::kPanel, "");
  ui.Caption(window.content, heading, 64.0f, ui::kGold, {0.0f, size.y * 0.5f - 100.0f});
  ui.Label("Text", window.content, {0.0f, 40.0f}, text, 40.0f, ui::kBlueLight, kv::HAlign::Center,
           {size.x - 120.0f, 260.0f})
      ->wrap = true;
  return window;
}

// Runs a manager's answer, then closes the window.
std::function<void()> Answer(Manager* manager, void (Manager::*answer)(), Window* window) {
  // Both calls are bound now and copied into the returned lambda, so the manager and the window
  // have to outlive the button. The manager's answer runs while the window is still up.
  const std::function<void()> call = ui::Calls(manager, answer);
  const std::function<void()> close = ui::Calls(window, &Window::Disappear);
  return [call, close] {
    call();
    close();
  };
}

}  // namespace

void BuildNotices(const ui::Kit& ui, MainScene& scene, const Shell& shell) {
  auto* manager = shell.app->get_component<Manager>();
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::Kit buttons = panel.On(kMenuPanelLayer + 1);

  const ui::WindowParts<Window> update =
      Notice(panel, scene.menu, "Update Window", "WHAT'S NEW",
             "The menu is a carousel of five screens: the bar below or the keys 1 to 5 and Left and Right move "
             "between them. Escape goes back.",
             {820.0f, 760.0f});
  // Created blank and handed to the manager; at y 200 it sits between the heading at 280 and the
  // body text.
  manager->versionTextUpdate = panel.Caption(update.content, "", 36.0f, ui::kWhite, {0.0f, 200.0f});
  scene.updateClose = buttons.Button(update.content, buttons::kUpdateOk, {0.0f, -250.0f}, {360.0f, 130.0f}, "OK",
                                     ui::kBlue, Answer(manager, &Manager::ClosedUpdate, update.window));
  update.window->buttons.emplace_back(scene.updateClose);
  manager->updateWindow = update.window;
  scene.updateNotice = update.content;

  // Two layers up: when both show, the prompt stands whole over the notice.
  const ui::Kit ratePanel = ui.On(kMenuPanelLayer + 2);
  // The prompt's panel is on 432 and its buttons on 433, above the update notice's button on 431,
  // which would otherwise show through the prompt.
  const ui::Kit rateButtons = ui.On(kMenuPanelLayer + 3);
  const ui::WindowParts<Window> rate =
      Notice(ratePanel, scene.menu, "Rate Window", "ENJOYING KORVANE?",
             "A rating in the store helps other pairs of pilots find the game.", {820.0f, 700.0f});
  kv::Button* yes = rateButtons.Button(rate.content, buttons::kRate, {-180.0f, -210.0f}, {320.0f, 130.0f}, "RATE",
                                   ui::kRed, Answer(manager, &Manager::Rate, rate.window));
  scene.rateLater = rateButtons.Button(rate.content, buttons::kRateLater, {180.0f, -210.0f}, {320.0f, 130.0f},
                                   "NO THANKS", ui::kPanelEdge, Answer(manager, &Manager::ClosedRate, rate.window));
  rate.window->buttons.emplace_back(yes);
  rate.window->buttons.emplace_back(scene.rateLater);
  manager->rateWindow = rate.window;
  scene.ratePrompt = rate.content;

  // This label belongs to the menu itself, on layer 401, so the notices from 430 up cover it.
  manager->versionText =
      ui.On(kMenuLayer + 1).Label("Version", scene.menu, {380.0f, -690.0f}, "", 26.0f, ui::kDim, kv::HAlign::Right,
                                  {300.0f, 40.0f});
}

}  // namespace korvane::main_scene
