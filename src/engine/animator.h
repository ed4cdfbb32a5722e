#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"

namespace kv {

struct AnimationClip;

// Plays clips on its object by state name ("Appear", "Disappear", "Display").
// States map to clips, either given directly or by name from the world's
// AnimationLibrary (looked up when played). play() starts a state from its
// beginning (even the current one); a non-looping state holds its last pose
// and stops playing at its end. Events of the clip call the operations
// registered with on_event() when playback passes their time, in time order
// (an event at the clip's end fires once as it ends; an unknown operation is
// ignored). Alpha drives the object's CanvasGroup if it has one, else the
// colour alpha of its drawables. Runs on unscaled time by default, since the
// menus run at time scale 0 and windows animate while a match is paused;
// gameplay animators clear `unscaled_time` to follow the game clock.
class Animator : public Component {
 public:
  float speed = 1.0f;
  bool unscaled_time = true;
  // Played at start when set and nothing was played before.
  std::string default_state;

  void add_state(std::string state, const AnimationClip* clip);
  void add_state(std::string state, std::string clip_name);
  bool has_state(std::string_view state) const;

  // Starts the state; false (and nothing changes) when the state or its clip is unknown.
  bool play(std::string_view state);
  void stop();
  const std::string& current_state() const { return current_; }
  bool is_playing() const { return playing_; }
  // Seconds into the current state; normalized_time() is that over the duration.
  float time() const { return time_; }
  float normalized_time() const;

  void on_event(std::string operation, std::function<void()> action);

  // Advances playback by dt seconds (update() does it with the frame's time).
  void advance(float dt);

 protected:
  void start() override;
  void update() override;

 private:
  struct State {
    const AnimationClip* clip = nullptr;
    std::string clip_name;
  };
  const AnimationClip* resolve(const State& s) const;
  void apply_pose() const;
  void fire_events(float from, float to, bool include_from);

  std::map<std::string, State, std::less<>> states_;
  std::map<std::string, std::function<void()>, std::less<>> operations_;
  std::string current_;
  const AnimationClip* clip_ = nullptr;
  float time_ = 0;
  bool playing_ = false;
  bool played_ = false;
  std::uint64_t generation_ = 0;  // bumped by play(), so events can tell
  glm::vec3 rest_position_{0.0f};
  glm::quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 rest_scale_{1.0f};
  float rest_alpha_ = 1.0f;
};

}  // namespace kv
