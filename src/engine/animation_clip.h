#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/world.h"

namespace kv {

enum class AnimatedProperty { Scale, Position, Rotation, Alpha };
enum class Interpolation { Linear, Ease, Step };

struct Keyframe {
  float time = 0;           // seconds from the clip's start
  glm::vec3 value{0.0f};    // scale xyz, position xyz, euler degrees xyz, or alpha in x
  Interpolation interpolation = Interpolation::Linear;  // towards the next keyframe
};

// One property's keyframes, sorted by time. Before the first keyframe the
// first value holds, after the last the last. A relative track adds its value
// to the object's pose when the state began (position and rotation), or
// multiplies it (scale, alpha).
struct AnimationTrack {
  AnimatedProperty property = AnimatedProperty::Scale;
  bool relative = false;
  // Position keys written with two numbers leave z as the start pose had it.
  bool keep_z = false;
  std::vector<Keyframe> keys;
  glm::vec3 sample(float time) const;
};

// An operation named at a moment of a clip ("Appeared" at the end of "Appear").
struct AnimationEvent {
  float time = 0;
  std::string operation;
};

// A clip as data. The file format (data/animations/*.json):
//   { "name": "Appear",            optional, defaults to the file's stem
//     "duration": 0.25,            seconds, > 0
//     "loop": false,
//     "tracks": [ { "property": "scale" | "position" | "rotation" | "alpha",
//                   "relative": false,
//                   "keys": [ { "time": 0, "value": 0 | [x, y] | [x, y, z],
//                               "interpolation": "linear" | "ease" | "step" } ] } ],
//     "events": [ { "time": 0.25, "operation": "Appeared" } ] }
// A scalar scale is uniform, a scalar rotation turns about z, a 2-element
// position or scale keeps the start pose's z. Unknown keys are errors, so a
// misspelt field never passes silently.
struct AnimationClip {
  std::string name;
  float duration = 1.0f;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time

  const AnimationTrack* track(AnimatedProperty property) const;

  // Parses one clip; on failure `error` reads "<file>: <json path>: expected <what>".
  static std::optional<AnimationClip> parse(const nlohmann::json& json, std::string_view file,
                                            std::string* error);
  static std::optional<AnimationClip> parse_text(std::string_view text, std::string_view file,
                                                 std::string* error);
  static std::optional<AnimationClip> load_file(const std::filesystem::path& path, std::string* error);
};

// The clips of a world by name; a service so that Animators find them.
class AnimationLibrary : public Service {
 public:
  static AnimationLibrary& ensure(World& world);

  // Loads every *.json in the folder (sorted by name); returns the errors, one
  // per bad file. Good files load even when others fail. A clip whose name is
  // already present is an error.
  std::vector<std::string> load_directory(const std::filesystem::path& dir);
  // Replaces a clip of the same name.
  const AnimationClip& add(AnimationClip clip);
  const AnimationClip* find(std::string_view name) const;
  std::size_t size() const { return clips_.size(); }

 private:
  std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips_;
  std::vector<std::unique_ptr<AnimationClip>> retired_;
};

}  // namespace kv
