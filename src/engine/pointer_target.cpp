/*
 * Keeps Input's count of enabled targets and drops its hover records of a target being disabled.
 */
#include "engine/pointer_target.h"

#include "engine/input.h"
#include "engine/world.h"

namespace kv {

void PointerTarget::on_enable() { ++Input::ensure(world()).pointer_targets_; }

void PointerTarget::on_disable() {
  if (Input* input = world().service<Input>()) {
    input->pointer_targets_ = std::max(0, input->pointer_targets_ - 1);
    std::erase_if(input->hovers_, [this](const Input::Hover& h) { return h.target.get() == this; });
  }
  // Matches the erased records; otherwise is_hovered() could stay true.
  hovers_ = 0;
}

}  // namespace kv
