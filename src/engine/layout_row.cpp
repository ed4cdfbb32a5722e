/*
 * Lines up the active children of an object in a row or column, inside a padded box centred on its
 * origin. content_size() measures the children and apply() uses that to find where the run starts,
 * then steps through them in order. Both take sizes from child_size(), which calls content_size()
 * for nested rows, so measuring recurses down the tree.
 */
#include "engine/layout_row.h"

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/transform.h"

namespace kv {

namespace {

// The first enabled component in this order decides. A nested row counts with its own size or its
// content, whichever is larger on each axis. Anything else has size zero but still takes up a
// spacing gap.
glm::vec2 child_size(const GameObject& child) {
  if (const auto* image = child.get_component<Image>(); image != nullptr && image->enabled()) return image->size;
  if (const auto* text = child.get_component<Text>(); text != nullptr && text->enabled()) return text->size;
  if (const auto* row = child.get_component<LayoutRow>(); row != nullptr && row->enabled()) {
    return glm::max(row->size, row->content_size());
  }
  return glm::vec2(0.0f);
}

}  // namespace

glm::vec2 LayoutRow::content_size() const {
  const bool horizontal = direction == LayoutDirection::Horizontal;
  float main = 0, cross = 0;
  int count = 0;
  for (const GameObject* child : game_object().children()) {
    if (!child->active_self()) continue;
    const glm::vec2 s = child_size(*child);
    main += horizontal ? s.x : s.y;
    cross = std::max(cross, horizontal ? s.y : s.x);
    ++count;
  }
  // Gaps lie only between children: widths 20, 30 and 40 with spacing 5 give 90 + 10 = 100.
  if (count > 1) main += spacing * static_cast<float>(count - 1);
  const glm::vec2 inner = horizontal ? glm::vec2(main, cross) : glm::vec2(cross, main);
  return inner + glm::vec2(padding_left + padding_right, padding_top + padding_bottom);
}

void LayoutRow::apply() {
  const bool horizontal = direction == LayoutDirection::Horizontal;
  const glm::vec2 content = content_size();
  // The padded inner rect of the row, around its origin.
  const float left = -size.x * 0.5f + padding_left;
  const float right = size.x * 0.5f - padding_right;
  const float top = size.y * 0.5f - padding_top;
  const float bottom = -size.y * 0.5f + padding_bottom;
  const glm::vec2 inner = content - glm::vec2(padding_left + padding_right, padding_top + padding_bottom);

  // Top-left corner of the run of children.
  float x = left;
  // With edges at -100 and 100 and a run 100 wide, x starts at -50. Content wider than the box
  // sticks out equally on both sides.
  if (align_h == HAlign::Center) x = (left + right - inner.x) * 0.5f;
  if (align_h == HAlign::Right) x = right - inner.x;
  float y = top;
  // y is the top of the run and y points up, so the run's height is added here.
  if (align_v == VAlign::Middle) y = (top + bottom + inner.y) * 0.5f;
  if (align_v == VAlign::Bottom) y = bottom + inner.y;

  for (GameObject* child : game_object().children()) {
    if (!child->active_self()) continue;
    const glm::vec2 s = child_size(*child);
    glm::vec2 centre;
    if (horizontal) {
      float cy = y - inner.y * 0.5f;  // the cross axis follows align_v
      if (align_v == VAlign::Top) cy = y - s.y * 0.5f;
      if (align_v == VAlign::Bottom) cy = y - inner.y + s.y * 0.5f;
      centre = {x + s.x * 0.5f, cy};
      x += s.x + spacing;
    } else {
      float cx = x + inner.x * 0.5f;
      if (align_h == HAlign::Left) cx = x + s.x * 0.5f;
      if (align_h == HAlign::Right) cx = x + inner.x - s.x * 0.5f;
      centre = {cx, y - s.y * 0.5f};
      y -= s.y + spacing;
    }
    Transform& t = child->transform();
    const glm::vec3 current = t.local_position();
    // Writes only real changes, and keeps the child's own z.
    if (current.x != centre.x || current.y != centre.y) t.set_local_position(glm::vec3(centre, current.z));
  }
}

}  // namespace kv
