#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "core/Window.h"
#include "engine/animator.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"
#include "scenes/ui/palette.h"

namespace kv {
class Button;
class Image;
class World;
}  // namespace kv

namespace korvane::ui {

// A button's action: calls `method` on `target` with `args` while the target
// lives, and does nothing once it is gone (a button may outlive what it calls).
template <class T, class C, class R, class... Params, class... Args>
std::function<void()> Calls(T* target, R (C::*method)(Params...), Args... args) {
  kv::Ref<T> ref = target;
  return [ref, method, args...] {
    if (T* t = ref.get()) (t->*method)(args...);
  };
}

// Shows or hides an object while it lives.
std::function<void()> Shows(kv::GameObject* object, bool on);

template <class W>
struct WindowParts {
  W* window = nullptr;
  kv::GameObject* content = nullptr;  // hidden until the window appears
};

// Builds interface objects into one world on one drawing layer; On() gives
// the same kit on another layer. Every screen of every scene is built with it.
class Kit {
 public:
  Kit(kv::World& world, int layer) : world_(&world), layer_(layer) {}
  Kit On(int layer) const { return Kit(*world_, layer); }
  kv::World& world() const { return *world_; }
  int layer() const { return layer_; }

  kv::GameObject* Node(kv::GameObject* parent, const std::string& name, glm::vec2 at = {0, 0},
                       float angle = 0.0f) const;
  // An image on `object`; an empty sprite draws a plain rectangle. Takes no touches.
  kv::Image* Panel(kv::GameObject* object, glm::vec2 size, kv::Color color, const std::string& sprite = "panel",
                   int order = 0) const;
  // A new object that is a plain rectangle; `hit` makes it take the touches under it.
  kv::Image* Box(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size, kv::Color color,
                 bool hit = false) const;
  // A box showing an atlas sprite in its own colours when the world draws
  // and has it, a rectangle of `color` otherwise.
  kv::Image* Icon(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size, kv::Color color,
                  const char* sprite) const;
  // A text on `object` with a navy outline of `outline` units.
  kv::Text* Outlined(kv::GameObject* object, std::string text, float size, kv::Color color, float outline) const;
  // A caption with a navy outline, above the images of its layer.
  kv::Text* Caption(kv::GameObject* parent, const std::string& text, float size, kv::Color color,
                    glm::vec2 at = {0, 0}) const;
  // A plain text one layer up, aligned in `box` (zero: as wide as it reads).
  kv::Text* Label(const std::string& name, kv::GameObject* parent, glm::vec2 at, std::string text, float size,
                  kv::Color color = kWhite, kv::HAlign align = kv::HAlign::Center, glm::vec2 box = {0, 0}) const;
  // The menus' button: a button sprite with an outlined caption.
  kv::Button* Button(kv::GameObject* parent, const std::string& name, glm::vec2 at, glm::vec2 size,
                     const std::string& caption, kv::Color color, std::function<void()> action,
                     float angle = 0.0f) const;
  // The panels' button: tinted on press, a plain caption (0: sized to the button).
  kv::Button* PanelButton(const std::string& name, kv::GameObject* parent, glm::vec2 at, glm::vec2 size,
                          std::string caption, kv::Color color, std::function<void()> action,
                          float captionSize = 0.0f) const;
  // A rim of `rim` units around a `size` box centred on `parent`.
  void Frame(kv::GameObject* parent, glm::vec2 size, kv::Color color, float rim) const;
  // One layer up, lights the whole button while its option is on; starts hidden.
  kv::GameObject* Tick(kv::GameObject* button) const;
  // An on/off switch's face: the button reads OFF at its right end, and the
  // tick it returns (hidden at first) lights it and covers that with ON.
  kv::GameObject* OnOffTick(kv::GameObject* button) const;
  // A shade over everything behind a panel that also takes its touches;
  // make it the panel's first child.
  kv::Image* Dimmer(kv::GameObject* parent) const;

  // An animated window: a group with the window clips, and a content object
  // that stays hidden until it appears.
  template <class W = Window>
  WindowParts<W> MakeWindow(kv::GameObject* parent, const std::string& name, glm::vec2 at = {0, 0},
                            float angle = 0.0f) const {
    kv::GameObject* object = Node(parent, name, at, angle);
    kv::Animator* animator = AddWindowGroup(object);
    kv::GameObject* content = Node(object, "Content");
    auto* window = object->add_component<W>();
    window->content = content;
    window->animator = animator;
    content->set_active(false);
    return {window, content};
  }

 private:
  kv::Animator* AddWindowGroup(kv::GameObject* object) const;

  kv::World* world_;
  int layer_;
};

}  // namespace korvane::ui

