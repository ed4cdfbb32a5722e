/*
 * Puts together the menu's VIP window and the button that opens it. A single WatchAD component
 * serves two sibling views: the offer with its count of videos left, and the one a VIP sees. The
 * code only creates objects and passes their pointers on, to WatchAD, to the app's
 * AdvertisementManager and, through VipParts, to the caller.
 */
#include "engine/button.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "services/AdvertisementManager.h"
#include "services/WatchAD.h"

namespace korvane::main_scene {

VipParts BuildVipPanel(const ui::Kit& ui, const Shell& shell, kv::GameObject* parent, glm::vec2 buttonAt) {
  // NOTE: on the options' layers: the windows of the menu never show together.
  const ui::Kit panel = ui.On(kOptionsLayer);
  const ui::Kit top = ui.On(kOptionsLayer + 1);
  const ui::WindowParts<Window> window = panel.MakeWindow(parent, "VIP Window", {0.0f, -150.0f});
  panel.Dimmer(window.content);
  panel.Panel(window.content, {860.0f, 980.0f}, ui::kPanel, "");
  // Sits on the content, the parent of both views, so hiding either view does not deactivate it.
  auto* vip = window.content->add_component<WatchAD>();

  // The offer, while the player is not yet a VIP.
  kv::GameObject* whole = ui.Node(window.content, "Whole AD");
  kv::GameObject* main = ui.Node(whole, "Main AD");
  panel.Caption(main, "BECOME A VIP", 66.0f, ui::kGold, {0.0f, 380.0f});
  top.Label("Offer", main, {0.0f, 230.0f},
            "Watch " + std::to_string(WatchAD::kVideosForVip) + " videos to become a VIP: each pays " +
                std::to_string(WatchAD::kTicketsPerVideo) + " tickets.",
            38.0f, ui::kWhite, kv::HAlign::Center, {720.0f, 120.0f})
      ->wrap = true;
  vip->remainingVideos = panel.Caption(main, "5", 120.0f, ui::kBlueLight, {0.0f, 70.0f});
  panel.Caption(main, "VIDEOS LEFT", 34.0f, ui::kWhite, {0.0f, -30.0f});
  kv::Button* watch = top.Button(main, buttons::kWatchVip, {0.0f, -170.0f}, {520.0f, 130.0f}, "WATCH VIDEO",
                                 ui::kBlue, ui::Calls(vip, &WatchAD::Pressed));
  window.window->buttons.emplace_back(watch);
  // Over the button while no video is loaded; the button still warns.
  kv::GameObject* notReady = ui.Node(&watch->game_object(), "Not Ready");
  // Two layers above the button and of the same size, so the shade covers all of it. The button
  // reaches 65 units below its centre, which puts the caption at -95 just under its lower edge.
  ui.On(kOptionsLayer + 3).Box("Shade", notReady, {0.0f, 0.0f}, {520.0f, 130.0f}, ui::kNavy.with_alpha(0.7f));
  ui.On(kOptionsLayer + 3).Label("Caption", notReady, {0.0f, -95.0f}, "no video yet", 30.0f, ui::kDim);
  // Draws nothing itself; it gives the adverts manager an object for the ready state to pair with
  // "Not Ready".
  kv::GameObject* ready = ui.Node(&watch->game_object(), "Ready");
  vip->unavailable = notReady;
  vip->wholeAD = whole;
  vip->mainAD = main;

  // What a VIP sees instead: the maker's other game.
  kv::GameObject* other = ui.Node(window.content, "Pellmora AD");
  panel.Caption(other, "YOU ARE A VIP", 66.0f, ui::kGold, {0.0f, 380.0f});
  top.Label("Other Game", other, {0.0f, 150.0f}, "Thank you! Try our other game, Pellmora.", 40.0f, ui::kWhite,
            kv::HAlign::Center, {720.0f, 120.0f})
      ->wrap = true;
  // Hidden from the start, so the window first shows the offer alone.
  other->set_active(false);
  vip->pellmoraAD = other;

  // Without the manager the panel is still built and these links are simply not made. "Not Ready"
  // is shared: WatchAD holds the same object as unavailable.
  if (auto* adverts = shell.app->get_component<AdvertisementManager>()) {
    adverts->watchAD = vip;
    adverts->videoReady_VIP = ready;
    adverts->videoNotReady_VIP = notReady;
  }
  VipParts parts;
  parts.window = window.window;
  parts.close = top.Button(window.content, buttons::kVipClose, {0.0f, -390.0f}, {420.0f, 110.0f}, "CLOSE", ui::kRed,
                           ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(parts.close);
  // Hangs from the parent rather than the window's content, so it does not vanish with the window.
  parts.open = ui.On(kMenuLayer + 1).Button(parent, buttons::kVip, buttonAt, {340.0f, 90.0f}, "VIP", ui::kGold,
                                            ui::Calls(window.window, &Window::Appear));
  return parts;
}

}  // namespace korvane::main_scene
