/*
 * Plays named states by writing sampled clip values into the object's transform and alpha, and by
 * running the operations bound to the clip's events. play records the pose that relative tracks
 * build on; after that, update moves the time through advance, which applies the pose and fires
 * the events passed. An event's action may itself call play, so generation_ rises with each play
 * and is compared after the actions, which ends the work for the former state.
 */
#include "engine/animator.h"

#include <cmath>

#include "engine/animation_clip.h"
#include "engine/canvas_group.h"
#include "engine/drawable.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace kv {

void Animator::add_state(std::string state, const AnimationClip* clip) {
  states_[std::move(state)] = State{clip, {}};
}

void Animator::add_state(std::string state, std::string clip_name) {
  states_[std::move(state)] = State{nullptr, std::move(clip_name)};
}

bool Animator::has_state(std::string_view state) const { return states_.find(state) != states_.end(); }

// A clip given by pointer wins. A name is looked up at each play, so its clip may be loaded after
// the state is added.
const AnimationClip* Animator::resolve(const State& s) const {
  if (s.clip != nullptr) return s.clip;
  const AnimationLibrary* library = world().service<AnimationLibrary>();
  return library != nullptr ? library->find(s.clip_name) : nullptr;
}

// Returns false and leaves the running state alone when the state or its clip isn't found.
// Otherwise it restarts from 0, even if that state is already playing.
bool Animator::play(std::string_view state) {
  auto it = states_.find(state);
  if (it == states_.end()) return false;
  const AnimationClip* clip = resolve(it->second);
  if (clip == nullptr) return false;
  const Transform& t = transform();
  // Taken before apply_pose overwrites it: a rest scale of 2 with a relative key of 0.5 shows as
  // 1.
  rest_position_ = t.local_position();
  rest_rotation_ = t.local_rotation();
  rest_scale_ = t.local_scale();
  if (const auto* group = get_component<CanvasGroup>())
    rest_alpha_ = group->alpha;
  else if (const auto* d = get_component<Drawable>())
    rest_alpha_ = d->color.a;
  else
    rest_alpha_ = 1.0f;
  current_ = it->first;
  clip_ = clip;
  time_ = 0;
  playing_ = true;
  played_ = true;
  ++generation_;
  apply_pose();
  // Fires the events at time 0, which advance would miss because its ranges leave out their start.
  fire_events(0.0f, 0.0f, true);
  return true;
}

void Animator::stop() { playing_ = false; }

float Animator::normalized_time() const {
  return clip_ != nullptr && clip_->duration > 0 ? time_ / clip_->duration : 0.0f;
}

void Animator::on_event(std::string operation, std::function<void()> action) {
  operations_[std::move(operation)] = std::move(action);
}

// A play() made before start takes precedence over the default state.
void Animator::start() {
  if (!played_ && !default_state.empty()) play(default_state);
}

void Animator::update() {
  const Time& t = world().time();
  advance(unscaled_time ? t.unscaled_delta_time : t.delta_time);
}

void Animator::advance(float dt) {
  if (!playing_ || clip_ == nullptr || dt * speed <= 0) return;
  const float duration = clip_->duration;
  const std::uint64_t generation = generation_;
  float from = time_;
  float to = time_ + dt * speed;
  if (clip_->loop) {
    // A long step may wrap several times; each pass fires its events once.
    int guard = 0;
    // With a duration of 1, a time of 0.75 and a step of 1.5, `to` is 2.25: two passes fire the
    // ends and starts, and 0.25 remains. The guard ends the loop after 1000 passes.
    while (to >= duration && guard++ < 1000) {
      time_ = duration;
      fire_events(from, duration, false);
      if (generation != generation_) return;  // an event started another state
      to -= duration;
      from = 0;
      time_ = 0;
      fire_events(0.0f, 0.0f, true);
      if (generation != generation_) return;
    }
    // Changes `to` only when the guard ended the loop early.
    time_ = std::fmod(to, duration);
    apply_pose();
    fire_events(from, time_, false);
    return;
  }
  if (to >= duration) {
    time_ = duration;
    // Cleared before the events fire, so that an action calling play() isn't stopped again
    // afterwards.
    playing_ = false;
    apply_pose();
    fire_events(from, duration, false);
    return;
  }
  time_ = to;
  apply_pose();
  fire_events(from, to, false);
}

// Covers times after `from` up to and including `to`, so an event on the border of two steps fires
// once; include_from adds the start.
void Animator::fire_events(float from, float to, bool include_from) {
  if (clip_ == nullptr) return;
  const AnimationClip* clip = clip_;
  const std::uint64_t generation = generation_;
  for (const AnimationEvent& e : clip->events) {
    if (e.time > to) break;
    if (include_from ? e.time < from : e.time <= from) continue;
    auto op = operations_.find(e.operation);
    if (op == operations_.end() || !op->second) continue;
    // Copied: the action may replace itself through on_event().
    const std::function<void()> action = op->second;
    action();
    if (generation != generation_) return;
  }
}

void Animator::apply_pose() const {
  if (clip_ == nullptr) return;
  Transform& t = transform();
  for (const AnimationTrack& track : clip_->tracks) {
    const glm::vec3 v = track.sample(time_);
    switch (track.property) {
      case AnimatedProperty::Scale: {
        glm::vec3 s = track.relative ? rest_scale_ * v : v;
        if (track.keep_z) s.z = rest_scale_.z;
        t.set_local_scale(s);
        break;
      }
      case AnimatedProperty::Position: {
        glm::vec3 p = track.relative ? rest_position_ + v : v;
        if (track.keep_z) p.z = rest_position_.z;
        t.set_local_position(p);
        break;
      }
      case AnimatedProperty::Rotation: {
        const glm::quat q = Transform::euler_to_quat(v);
        // With the rest rotation on the left, the clip turns the object about its own rotated
        // axes.
        t.set_local_rotation(track.relative ? rest_rotation_ * q : q);
        break;
      }
      case AnimatedProperty::Alpha: {
        const float a = track.relative ? rest_alpha_ * v.x : v.x;
        if (auto* group = get_component<CanvasGroup>()) {
          group->alpha = a;
        } else {
          // Without a CanvasGroup, all drawables of this object get the same alpha, based on the
          // one that play() read.
          for (const auto& c : game_object().components())
            if (auto* d = c->as<Drawable>()) d->color.a = a;
        }
        break;
      }
    }
  }
}

}  // namespace kv
