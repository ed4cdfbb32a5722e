/*
 * Builds a progress bar five units wide from a back panel, a fill and divider marks, and hands the
 * fill and the marks' parent to the component that is returned.
 */
#include "economy/ProgressionBar.h"
#include "engine/image.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

ProgressionBar* BuildProgressionBar(const ui::Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                                    const BarLook& look) {
  const ui::Kit fillLayer = ui.On(ui.layer() + 1);
  const ui::Kit marksLayer = ui.On(ui.layer() + 2);
  const float unit = look.unit;
  kv::GameObject* barObject = ui.Node(parent, name, at);
  auto* bar = barObject->add_component<ProgressionBar>();
  bar->unitSize = unit;
  ui.Panel(ui.Node(barObject, "Back"), {5.0f * unit, 0.6f * unit}, look.back, "");
  kv::Image* fill =
      fillLayer.Panel(ui.Node(barObject, "Fill", {-2.5f * unit, 0.0f}), {0.0f, 0.6f * unit}, look.fill, "");
  // The fill starts at zero width on the bar's left edge. With its pivot on its own left side, a
  // growing width extends to the right only.
  fill->pivot = {0.0f, 0.5f};
  bar->bar = fill;
  kv::GameObject* marks = ui.Node(barObject, "Dividers");
  // Five segments give a step of 1 and dividers at -1.5, -0.5, 0.5 and 1.5 units; the loop starts
  // at 1, so the ends get none.
  const float step = 5.0f / static_cast<float>(look.segments);
  for (int i = 1; i < look.segments; ++i)
    marksLayer.Panel(ui.Node(marks, "Divider", {(-2.5f + step * static_cast<float>(i)) * unit, 0.0f}),
                     {look.markWidth, 0.6f * unit}, ui::kNavy, "");
  bar->dividersParent = marks;
  return bar;
}

}  // namespace korvane::main_scene
