#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kv {

// A list of actions called in the order they were added (a button's click
// actions, an input field's end-of-edit). An action may add or clear actions
// while the event runs; the change applies from the next invoke().
template <class... Args>
class Event {
 public:
  using Action = std::function<void(Args...)>;

  void add_listener(Action action) { actions_.push_back(std::move(action)); }
  void remove_all_listeners() { actions_.clear(); }
  std::size_t listener_count() const { return actions_.size(); }
  bool empty() const { return actions_.empty(); }

  void invoke(Args... args) const {
    const std::vector<Action> snapshot = actions_;
    for (const Action& action : snapshot)
      if (action) action(args...);
  }
  void operator()(Args... args) const { invoke(args...); }
  Event& operator+=(Action action) {
    add_listener(std::move(action));
    return *this;
  }

 private:
  std::vector<Action> actions_;
};

}  // namespace kv
