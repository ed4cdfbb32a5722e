/*
 * Turns a back press into a click on the screen's button, at most once per frame across the world.
 * The components share one frame stamp, kept in a world service: update tests it through Taken and
 * sets it when it acts.
 */
#include "shell/BackButton.h"

#include <cstdint>
#include <memory>

#include "core/TypeIndex.h"
#include "engine/input.h"
#include "engine/world.h"

namespace {

// The frame in which a back press last acted.
class BackPressFrame : public kv::Service {
 public:
  // All ones stands for no frame, so nothing counts as taken before the first press.
  std::uint64_t frame = ~std::uint64_t{0};
};

BackPressFrame& FrameOf(kv::World& world) {
  if (auto* f = world.service<BackPressFrame>()) return *f;
  return world.add_service(std::make_unique<BackPressFrame>());
}

}  // namespace

bool BackButton::Taken(kv::World& world) { return FrameOf(world).frame == world.time().frame_count; }

void BackButton::awake() { TypeIndex::Of(world()).Add(this); }

void BackButton::on_destroy() { TypeIndex::Of(world()).Remove(this); }

bool BackButton::MenuShown() const {
  const kv::GameObject* shown = menu.get();
  return shown != nullptr && shown->active_in_hierarchy();
}

void BackButton::update() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr || !input->back_pressed() || !MenuShown() || Taken(world())) return;
  for (const kv::Ref<kv::GameObject>& w : windows)
    if (const kv::GameObject* o = w.get(); o != nullptr && o->active_in_hierarchy()) return;
  kv::Button* b = button.get();
  if (b == nullptr) return;
  // Stamped before the click, because the click may hide this menu and uncover another whose
  // update still runs in this frame.
  FrameOf(world()).frame = world().time().frame_count;
  b->click();
}
