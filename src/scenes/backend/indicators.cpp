/*
 * Builds two small pieces of backend display: a warning line that clears itself, and the group of
 * connection notes with the player's name. Callers get a function to show a warning, and plain
 * pointers to the indicator nodes.
 */
#include "engine/routine.h"
#include "engine/text.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"

namespace korvane::backend_screens {

namespace {

class BackendWarning : public kv::Component {
 public:
  kv::Ref<kv::Text> label;

  void Show(const std::string& message) {
    if (kv::Text* t = label.get()) t->text = message;
    game_object().set_active(true);
    // Drops the countdown of the previous message. Otherwise a message shown 1.5 s after another
    // would be cleared after half a second instead of two.
    stop_all_routines();
    start_routine(HideLater());
  }

 private:
  kv::Routine HideLater() {
    co_await kv::wait_realtime(2.0f);
    if (kv::Text* t = label.get()) t->text.clear();
  }
};

}  // namespace

std::function<void(const std::string&)> BuildWarning(const ui::Kit& ui, kv::GameObject* canvas) {
  // Red's orientation: the bottom half, read from below.
  kv::GameObject* object = ui.Node(canvas, "Backend Warning", {0, -420});
  auto* warning = object->add_component<BackendWarning>();
  warning->label = ui.On(ui.layer() + 20).Label("Text", object, {0, 0}, "", 52, ui::kRed);
  // The returned action holds this reference rather than the bare pointer, and does nothing once
  // it yields null.
  kv::Ref<BackendWarning> ref(warning);
  return [ref](const std::string& message) {
    if (BackendWarning* w = ref.get()) w->Show(message);
  };
}

// The red and green dots share one spot, as do the offline and online notes, so the caller has to
// choose which nodes are active.
Indicators BuildIndicators(const ui::Kit& ui, kv::GameObject* menu, glm::vec2 at) {
  Indicators out;
  out.root = ui.Node(menu, "Backend Indicators", at);
  out.connection = ui.Node(out.root, "Connection");
  out.playerName = ui.Label("Player Name", out.connection, {40, 0}, "", 48, ui::kWhite, kv::HAlign::Left, {380, 60});
  out.noConnection = ui.Node(out.root, "NoConnection");
  ui.Box("Dot", out.noConnection, {-180, 0}, {28, 28}, ui::kRed);
  out.onlyName = ui.Node(out.root, "OnlyName");
  ui.Label("Offline", out.onlyName, {40, -50}, "offline", 34, ui::kDim, kv::HAlign::Left, {380, 40});
  out.nameConnection = ui.Node(out.root, "Name_Connection");
  ui.Box("Dot", out.nameConnection, {-180, 0}, {28, 28}, ui::kGreen);
  ui.Label("Online", out.nameConnection, {40, -50}, "online", 34, ui::kGreen, kv::HAlign::Left, {380, 40});
  return out;
}

}  // namespace korvane::backend_screens
