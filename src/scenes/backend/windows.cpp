/*
 * Builds the two pop-up windows, the offline notice and the weekly reward. Each one gets a dimmer,
 * a panel, its texts, a button and an Animator that receives the window states, and is then hidden
 * until something opens it. The returned pointers let the caller link the windows to the database
 * client.
 */
#include "backend/WeeklyReward.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"

namespace korvane::backend_screens {

Notice BuildOfflineNotice(const ui::Kit& ui, kv::GameObject* parent) {
  // With the default panelLayer of 40 the notice draws at 50, over a leaderboard built from the
  // same kit, which reaches no higher than +5.
  const ui::Kit top = ui.On(ui.layer() + 10);
  kv::GameObject* offline = ui.Node(parent, "Offline Notification", {0, 0});
  top.Dimmer(offline);
  top.Box("Back", offline, {0, 0}, {860, 420}, ui::kPanel);
  top.Label("Text", offline, {0, 60},
            "You seem to be offline.\nThe game works without the internet;\nleaderboards wait for a connection.", 40,
            ui::kWhite, kv::HAlign::Center, {800, 240});
  // Made without an action, because the window that the click must call is added just below; the
  // listener follows once it exists.
  kv::Button* ok = top.PanelButton("OK", offline, {0, -130}, {260, 100}, "OK", ui::kPanelEdge, nullptr);
  auto* window = offline->add_component<Window>();
  // BuildBackendScreens reads this back as offlineNotice, so it has to be set before the function
  // returns.
  window->content = offline;
  window->buttons.push_back(ok);
  ok->on_click.add_listener(ui::Calls(window, &Window::Disappear));
  Window::AddWindowStates(*offline->add_component<kv::Animator>());
  offline->set_active(false);
  return {window, ok};
}

WeeklyReward* BuildWeeklyReward(const ui::Kit& ui, kv::GameObject* parent) {
  const ui::Kit top = ui.On(ui.layer() + 10);
  kv::GameObject* rewardWindow = ui.Node(parent, "Weekly Reward", {0, 0});
  auto* reward = rewardWindow->add_component<WeeklyReward>();
  top.Dimmer(rewardWindow);
  top.Box("Back", rewardWindow, {0, 0}, {860, 560}, ui::kPanel);
  top.Label("Title", rewardWindow, {0, 200}, "Weekly reward!", 72, ui::kBlueLight);
  top.Label("Text", rewardWindow, {0, 110}, "You were among last week's best.", 40, ui::kWhite);
  kv::GameObject* ticket = top.Node(rewardWindow, "Ticket Reward", {0, 0});
  top.Icon("Ticket", ticket, {-120, 0}, {96, 96}, ui::kTicket, "ticket");
  // The icon and the amount share this node, so showing or hiding ticketReward affects both.
  reward->ticketReward = ticket;
  reward->ticketAmountText = top.Label("Amount", ticket, {60, 0}, "0", 80, ui::kTicket, kv::HAlign::Left, {240, 90});
  reward->buttons.push_back(top.PanelButton("Claim", rewardWindow, {0, -190}, {360, 120}, "CLAIM", ui::kPanelEdge,
                                            ui::Calls(reward, &WeeklyReward::ClaimRewards)));
  Window::AddWindowStates(*rewardWindow->add_component<kv::Animator>());
  rewardWindow->set_active(false);
  return reward;
}

}  // namespace korvane::backend_screens
