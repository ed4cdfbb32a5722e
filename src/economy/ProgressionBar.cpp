/*
 * Sizes a bar image, moves its icon and writes its label from a progress value. The scale comes
 * from the number of divider objects, which is counted on enabling and again in each
 * SetProgression, so dividers may change between calls.
 */
#include "economy/ProgressionBar.h"

#include <string>

#include "engine/game_object.h"

void ProgressionBar::on_enable() { CountDividers(); }

void ProgressionBar::CountDividers() {
  kv::GameObject* parent = dividersParent.get();
  dividers = parent == nullptr ? 0 : static_cast<int>(parent->child_count());
  // With 19 dividers a step is 0.25 and 20 units fill the bar; the + 1 also keeps the divisor
  // above zero when there are none.
  step = 5.0f / static_cast<float>(dividers + 1);
}

void ProgressionBar::SetProgression(int setValue) {
  if (setValue != -1) value = setValue;
  if (kv::Text* label = progressText.get()) label->set_text(std::to_string(setValue) + "/" + std::to_string(progressMax));
  CountDividers();
  if (kv::Image* image = bar.get()) image->size = {step * static_cast<float>(value) * unitSize, 0.6f * unitSize};
  if (kv::GameObject* icon = iconTransform.get()) {
    glm::vec3 position = icon->transform().local_position();
    // With the default start and step, 0 puts the icon at 47.5 - 50 = -2.5 bar units and 20 puts
    // it at +2.5.
    position.x = (iconStartX + iconStep * static_cast<float>(setValue) - 50.0f) * unitSize;
    icon->transform().set_local_position(position);
  }
}
