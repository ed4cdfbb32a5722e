/*
 * Builds the statistics window and the menu button that opens it. Each entry of
 * StatisticsPanel::Rows becomes a line with a caption and a value text, which shows a dash until
 * it is filled. The open button goes through the panel's Open, while the close button calls the
 * window's Disappear directly.
 */
#include "engine/button.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "shell/StatisticsPanel.h"

namespace korvane::main_scene {

StatisticsParts BuildStatistics(const ui::Kit& ui, kv::GameObject* parent, glm::vec2 buttonAt) {
  // NOTE: on the options' layers: the two windows never show together.
  const ui::Kit panel = ui.On(kOptionsLayer);
  const ui::WindowParts<Window> window = panel.MakeWindow(parent, "Statistics Window", {0.0f, -150.0f});
  panel.Dimmer(window.content);
  panel.Panel(window.content, {900.0f, 1380.0f}, ui::kPanel, "");
  panel.Caption(window.content, "STATISTICS", 70.0f, ui::kGold, {0.0f, 610.0f});
  auto* statistics = window.content->add_component<StatisticsPanel>();
  statistics->window = window.window;
  const ui::Kit text = ui.On(kOptionsLayer + 1);
  constexpr float kTop = 490.0f;
  constexpr float kStep = 74.0f;
  // Rows run down from 490 in steps of 74, so the third lies at 490 - 2 * 74 = 342. A fifteenth
  // would lie at -546 and run into the close button.
  float y = kTop;
  for (const StatisticsPanel::Row& row : StatisticsPanel::Rows()) {
    kv::GameObject* line = ui.Node(window.content, row.caption, {0.0f, y});
    text.Label("Caption", line, {-130.0f, 0.0f}, row.caption, 36.0f, ui::kWhite, kv::HAlign::Left, {480.0f, 60.0f});
    // Appended in the order of Rows(), so values[i] belongs to row i.
    statistics->values.emplace_back(
        text.Label("Value", line, {240.0f, 0.0f}, "-", 40.0f, ui::kBlueLight, kv::HAlign::Right, {260.0f, 60.0f}));
    y -= kStep;
  }
  StatisticsParts parts;
  parts.window = window.window;
  parts.close = text.Button(window.content, buttons::kStatisticsClose, {0.0f, -600.0f}, {420.0f, 110.0f}, "CLOSE",
                            ui::kRed, ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(parts.close);
  parts.open = ui.On(kMenuLayer + 1).Button(parent, buttons::kStatistics, buttonAt, {340.0f, 110.0f}, "STATS",
                                            ui::kPanel, ui::Calls(statistics, &StatisticsPanel::Open));
  return parts;
}

}  // namespace korvane::main_scene
