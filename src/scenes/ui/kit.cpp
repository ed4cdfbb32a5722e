/*
 * Assembles interface pieces from a few building blocks, so that panels, captions and buttons look
 * alike throughout. Node creates and places an object, Panel puts an image on it, and the larger
 * helpers combine these with text and click handlers. Drawing order rests on the kit's layer:
 * images go on it, Label text one above, and On gives a kit for another layer when parts must
 * stack. The kit keeps no record of what it makes; the objects belong to their parents in the
 * scene.
 */
#include "scenes/ui/kit.h"

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/draw_list.h"
#include "engine/image.h"
#include "engine/world.h"

namespace korvane::ui {

std::function<void()> Shows(kv::GameObject* object, bool on) {
  // The closure holds a reference, not a bare pointer, so a click after the object is gone does
  // nothing.
  kv::Ref<kv::GameObject> ref = object;
  return [ref, on] {
    if (kv::GameObject* o = ref.get()) o->set_active(on);
  };
}

kv::GameObject* Kit::Node(kv::GameObject* parent, const std::string& name, glm::vec2 at, float angle) const {
  kv::GameObject* object = world_->create_object(name, parent);
  object->transform().set_local_position({at.x, at.y, 0.0f});
  if (angle != 0.0f) object->transform().set_local_angle(angle);
  return object;
}

kv::Image* Kit::Panel(kv::GameObject* object, glm::vec2 size, kv::Color color, const std::string& sprite,
                      int order) const {
  auto* image = object->add_component<kv::Image>();
  image->sprite = sprite;
  image->size = size;
  image->color = color;
  image->sorting_layer = layer_;
  image->order_in_layer = order;
  // Plain panels let pointer hits through; Box and the button helpers switch this on where it is
  // wanted.
  image->raycast_target = false;
  return image;
}

kv::Image* Kit::Box(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size, kv::Color color,
                    bool hit) const {
  kv::Image* image = Panel(Node(parent, name, at), size, color, "");
  image->raycast_target = hit;
  return image;
}

kv::Image* Kit::Icon(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size, kv::Color color,
                     const char* sprite) const {
  kv::Image* image = Box(name, parent, at, size, color);
  const kv::Renderer* renderer = world_->service<kv::Renderer>();
  if (renderer != nullptr && renderer->sprites() != nullptr && renderer->sprites()->find(sprite) != nullptr) {
    image->sprite = sprite;
    image->color = kWhite;
  }
  return image;
}

kv::Text* Kit::Outlined(kv::GameObject* object, std::string text, float size, kv::Color color, float outline) const {
  auto* label = object->add_component<kv::Text>();
  label->text = std::move(text);
  label->font_size = size;
  label->color = color;
  label->sorting_layer = layer_;
  label->outline_width = outline;
  label->outline_color = kNavy;
  return label;
}

kv::Text* Kit::Caption(kv::GameObject* parent, const std::string& text, float size, kv::Color color,
                       glm::vec2 at) const {
  // The outline grows with the text, a twelfth of its size: 60 gives a width of 5.
  kv::Text* label = Outlined(Node(parent, "Label", at), text, size, color, size / 12.0f);
  // The caption shares the kit's layer with the panel, so the higher order is what puts it in
  // front.
  label->order_in_layer = 5;
  return label;
}

kv::Text* Kit::Label(const std::string& name, kv::GameObject* parent, glm::vec2 at, std::string text, float size,
                     kv::Color color, kv::HAlign align, glm::vec2 box) const {
  auto* label = Node(parent, name, at)->add_component<kv::Text>();
  label->text = std::move(text);
  label->font_size = size;
  label->color = color;
  label->align_h = align;
  label->size = box;
  // One layer above the kit's images, so a label needs no order of its own to show over its panel.
  label->sorting_layer = layer_ + 1;
  return label;
}

kv::Button* Kit::Button(kv::GameObject* parent, const std::string& name, glm::vec2 at, glm::vec2 size,
                        const std::string& caption, kv::Color color, std::function<void()> action,
                        float angle) const {
  kv::GameObject* object = Node(parent, name, at, angle);
  Panel(object, size, color, "button")->raycast_target = true;
  // Text takes 42% of the height, so a button 150 high gets size 63.
  Caption(object, caption, size.y * 0.42f, kWhite);
  auto* button = object->add_component<kv::Button>();
  if (action) button->on_click.add_listener(std::move(action));
  return button;
}

kv::Button* Kit::PanelButton(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size,
                             std::string caption, kv::Color color, std::function<void()> action,
                             float captionSize) const {
  kv::Image* image = Icon(name, parent, at, size, color, "button");
  image->color = color;  // tinted, unlike an icon
  image->raycast_target = true;
  kv::Button* button = image->game_object().add_component<kv::Button>();
  button->target_graphic = image;
  // A captionSize of 0 or less means 45% of the height: 40.5 on a button 90 high.
  Label("Caption", &image->game_object(), {0, 0}, std::move(caption), captionSize > 0.0f ? captionSize : size.y * 0.45f);
  if (action) button->on_click.add_listener(std::move(action));
  return button;
}

kv::GameObject* Kit::Tick(kv::GameObject* button) const {
  const kv::Image* face = button->get_component<kv::Image>();
  // The tick copies the size of the button's image, or takes 100 by 100 when the button has none.
  const glm::vec2 size = face != nullptr ? face->size : glm::vec2(100.0f, 100.0f);
  kv::GameObject* tick = Node(button, "Tick");
  const Kit top = On(layer_ + 1);
  // The whole button lights up, with a gold rim, so the choice reads at a glance.
  top.Panel(tick, size, kGold.with_alpha(0.22f), "button");
  top.Frame(tick, size, kGold, 8.0f);
  // Starts hidden; whoever owns the choice activates the object to show it.
  tick->set_active(false);
  return tick;
}

void Kit::Frame(kv::GameObject* parent, glm::vec2 size, kv::Color color, float rim) const {
  const glm::vec2 half = size * 0.5f;
  // Each strip is moved inwards by half its thickness, so the frame stays within `size`. With
  // height 100 and rim 8, the top strip is centred at 46 and covers 42 to 50. The side strips run
  // the full height and overlap the others at the corners.
  Box("Top", parent, {0.0f, half.y - rim * 0.5f}, {size.x, rim}, color);
  Box("Bottom", parent, {0.0f, -half.y + rim * 0.5f}, {size.x, rim}, color);
  Box("Left", parent, {-half.x + rim * 0.5f, 0.0f}, {rim, size.y}, color);
  Box("Right", parent, {half.x - rim * 0.5f, 0.0f}, {rim, size.y}, color);
}

kv::GameObject* Kit::OnOffTick(kv::GameObject* button) const {
  const kv::Image* face = button->get_component<kv::Image>();
  const glm::vec2 size = face != nullptr ? face->size : glm::vec2(100.0f, 100.0f);
  const glm::vec2 badge{size.y * 1.25f, size.y * 0.62f};
  // Places the badge against the right edge with a margin of 16% of the height. A 170 by 100
  // button gets a badge 125 by 62 centred at 6.5; it ends at 69, 16 short of the edge at 85.
  const glm::vec2 at{size.x * 0.5f - badge.x * 0.5f - size.y * 0.16f, 0.0f};
  const float text = size.y * 0.34f;
  // The caption makes room for the switch.
  if (kv::GameObject* caption = button->find_child("Label")) {
    glm::vec3 p = caption->transform().local_position();
    // Moves left by half the badge plus the margin, 78.5 on a button 100 high.
    p.x -= badge.x * 0.5f + size.y * 0.16f;
    caption->transform().set_local_position(p);
  }
  // Under the tick's glow, so an option that is off still says so.
  On(layer_ - 1).Label("Off", button, at, "OFF", text, kDim);
  // The gold badge and its "ON" become children of the tick, so one set_active switches them
  // together. From the kit's layer upwards come "OFF", the glow, the badge and "ON"; the badge
  // therefore covers "OFF" while the tick shows.
  kv::GameObject* tick = Tick(button);
  On(layer_ + 2).Box("On Badge", tick, at, badge, kGold);
  On(layer_ + 2).Label("On", tick, at, "ON", text, kNavy);
  return tick;
}

kv::Image* Kit::Dimmer(kv::GameObject* parent) const {
  // Wider than any screen, so it covers the canvas wherever the panel sits.
  kv::Image* dim = Box("Dimmer", parent, {0.0f, 0.0f}, {4000.0f, 6000.0f}, kNavy.with_alpha(0.72f), true);
  // Stays on the kit's layer but behind the panel's images. As it takes hits, clicks beside the
  // panel do not reach what lies below.
  dim->order_in_layer = -10;
  return dim;
}

// The states come from Window, so every object given this group gets the same set.
kv::Animator* Kit::AddWindowGroup(kv::GameObject* object) const {
  object->add_component<kv::CanvasGroup>();
  auto* animator = object->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  return animator;
}

}  // namespace korvane::ui
