/*
 * Turns JSON into validated animation clips, samples their keyframes and keeps the clips of a
 * world by name. Loading runs from load_directory through load_file and parse_text to parse, each
 * step passing on the error text of the next. The checks throw at the first fault and parse turns
 * that into an empty optional, so a caller gets a complete clip or none. Sampling relies on the
 * key order that parsing enforces, and the library owns the clips behind the pointers it gives
 * out.
 */
#include "engine/animation_clip.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kv {

namespace {

using nlohmann::json;

// Thrown by the helpers below and caught in AnimationClip::parse. `path` locates the fault, such
// as $.tracks[0].keys[1].time, and `expected` completes the phrase that starts with "expected".
struct ParseError {
  std::string path;
  std::string expected;
};

std::string describe(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    // The JSON library keeps signed, unsigned and floating numbers as separate types; they all end
    // here.
    default: return "a number";
  }
}

// Throws at the first key that isn't in `known`. A missing key passes, so the caller has to test
// for the required ones itself.
void check_keys(const json& object, const std::string& path, std::initializer_list<std::string_view> known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    throw ParseError{path + "." + it.key(), "one of the keys " + list};
  }
}

// Clips are interface motion: a few seconds long, moving within a few
// canvases. Anything beyond is a mistake (1e308 would play on as infinity).
constexpr double kMaxDuration = 600;
// Default bound of number() in both directions: 100000 passes, 100001 is refused.
constexpr double kMaxValue = 100000;

float number(const json& j, const std::string& path, double min = -kMaxValue, double max = kMaxValue) {
  if (!j.is_number()) throw ParseError{path, "a number, found " + describe(j)};
  const double v = j.get<double>();
  // Negating the range test makes a NaN fail as well, since both of its comparisons are false.
  if (!(v >= min && v <= max)) {
    throw ParseError{path, "a number from " + std::to_string(static_cast<long long>(min)) + " to " +
                               std::to_string(static_cast<long long>(max))};
  }
  // The range was tested on the double, so this narrowing can't turn a large value into infinity.
  return static_cast<float>(v);
}

// Spreads a single number by property: 2 becomes (2, 2, 2) as a scale, (0, 0, 2) as a rotation and
// (2, 0, 0) as an alpha. `two` reports an array of two numbers, from which parse_clip sets the
// track's keep_z.
glm::vec3 value_of(const json& j, const std::string& path, AnimatedProperty property, bool& two) {
  two = false;
  if (j.is_number()) {
    const float v = number(j, path);
    switch (property) {
      case AnimatedProperty::Scale: return glm::vec3(v);
      case AnimatedProperty::Rotation: return {0, 0, v};
      case AnimatedProperty::Alpha: return {v, 0, 0};
      case AnimatedProperty::Position: break;
    }
    // Reached by a position, for which one number doesn't say which axis it moves.
    throw ParseError{path, "an array of 2 or 3 numbers for a position"};
  }
  if (property == AnimatedProperty::Alpha) throw ParseError{path, "a number for an alpha, found " + describe(j)};
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw ParseError{path, "a number or an array of 2 or 3 numbers, found " + describe(j)};
  // Supplies z when the array has two numbers: the scale [2, 3] gives (2, 3, 1). For scale and
  // position the Animator then puts the start pose's z in its place; a rotation keeps the 0.
  glm::vec3 v{0.0f, 0.0f, property == AnimatedProperty::Scale ? 1.0f : 0.0f};
  for (std::size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i], path + "[" + std::to_string(i) + "]");
  two = j.size() == 2;
  return v;
}

// Reads the duration before the tracks and events because their times are checked against it.
// Without "loop", "tracks" or "events" the clip keeps its defaults, so a clip with events alone is
// valid.
AnimationClip parse_clip(const json& root, std::string_view file) {
  if (!root.is_object()) throw ParseError{"$", "an object, found " + describe(root)};
  check_keys(root, "$", {"name", "duration", "loop", "tracks", "events"});
  AnimationClip clip;
  if (root.contains("name")) {
    if (!root["name"].is_string() || root["name"].get<std::string>().empty())
      throw ParseError{"$.name", "a non-empty string"};
    clip.name = root["name"].get<std::string>();
  } else {
    // A file given as data/animations/Appear.json yields the name "Appear".
    clip.name = std::filesystem::path(std::string(file)).stem().string();
  }
  if (!root.contains("duration")) throw ParseError{"$.duration", "a duration in seconds (missing)"};
  // The negative lower bound lets 0 and -1 through to the next check, which has the more fitting
  // message; 700 already fails here.
  clip.duration = number(root["duration"], "$.duration", -kMaxDuration, kMaxDuration);
  // Tested after narrowing, so a positive number too small for a float, such as 1e-60, is refused
  // as 0. Looping and normalized time divide by this value.
  if (!(clip.duration > 0)) throw ParseError{"$.duration", "a duration greater than 0"};
  if (root.contains("loop")) {
    if (!root["loop"].is_boolean()) throw ParseError{"$.loop", "true or false, found " + describe(root["loop"])};
    clip.loop = root["loop"].get<bool>();
  }
  if (root.contains("tracks")) {
    const json& tracks = root["tracks"];
    if (!tracks.is_array()) throw ParseError{"$.tracks", "an array of tracks, found " + describe(tracks)};
    for (std::size_t ti = 0; ti < tracks.size(); ++ti) {
      const std::string tpath = "$.tracks[" + std::to_string(ti) + "]";
      const json& t = tracks[ti];
      if (!t.is_object()) throw ParseError{tpath, "a track object, found " + describe(t)};
      check_keys(t, tpath, {"property", "relative", "keys"});
      AnimationTrack track;
      if (!t.contains("property") || !t["property"].is_string())
        throw ParseError{tpath + ".property", "\"scale\", \"position\", \"rotation\" or \"alpha\""};
      const std::string property = t["property"].get<std::string>();
      if (property == "scale") track.property = AnimatedProperty::Scale;
      else if (property == "position") track.property = AnimatedProperty::Position;
      else if (property == "rotation") track.property = AnimatedProperty::Rotation;
      else if (property == "alpha") track.property = AnimatedProperty::Alpha;
      else throw ParseError{tpath + ".property", "\"scale\", \"position\", \"rotation\" or \"alpha\", found \"" + property + "\""};
      // The current track isn't in the clip yet, so this finds an earlier one. Two tracks of one
      // property would overwrite each other each time the pose is applied.
      if (clip.track(track.property) != nullptr)
        throw ParseError{tpath + ".property", "one track per property, \"" + property + "\" is already animated"};
      if (t.contains("relative")) {
        if (!t["relative"].is_boolean()) throw ParseError{tpath + ".relative", "true or false"};
        track.relative = t["relative"].get<bool>();
      }
      if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
        throw ParseError{tpath + ".keys", "a non-empty array of keyframes"};
      const json& keys = t["keys"];
      for (std::size_t ki = 0; ki < keys.size(); ++ki) {
        const std::string kpath = tpath + ".keys[" + std::to_string(ki) + "]";
        const json& k = keys[ki];
        if (!k.is_object()) throw ParseError{kpath, "a keyframe object, found " + describe(k)};
        check_keys(k, kpath, {"time", "value", "interpolation"});
        Keyframe key;
        if (!k.contains("time")) throw ParseError{kpath + ".time", "a time in seconds (missing)"};
        key.time = number(k["time"], kpath + ".time");
        // Both sides are floats by now, so a key written with the same number as the duration
        // compares equal and is accepted.
        if (key.time < 0 || key.time > clip.duration)
          throw ParseError{kpath + ".time", "a time between 0 and the duration " + std::to_string(clip.duration)};
        // Equal times are allowed and make a jump: with two keys at 0.5 in the middle of a track,
        // sample blends towards the first and continues from the second.
        if (!track.keys.empty() && key.time < track.keys.back().time)
          throw ParseError{kpath + ".time", "keyframe times in increasing order"};
        if (!k.contains("value")) throw ParseError{kpath + ".value", "a value (missing)"};
        bool two = false;
        key.value = value_of(k["value"], kpath + ".value", track.property, two);
        // A single key with two numbers sets this for the whole track.
        if (two) track.keep_z = true;
        if (k.contains("interpolation")) {
          const json& i = k["interpolation"];
          const std::string name = i.is_string() ? i.get<std::string>() : "";
          if (name == "linear") key.interpolation = Interpolation::Linear;
          else if (name == "ease") key.interpolation = Interpolation::Ease;
          else if (name == "step") key.interpolation = Interpolation::Step;
          else throw ParseError{kpath + ".interpolation", "\"linear\", \"ease\" or \"step\""};
        }
        track.keys.push_back(key);
      }
      clip.tracks.push_back(std::move(track));
    }
  }
  if (root.contains("events")) {
    const json& events = root["events"];
    if (!events.is_array()) throw ParseError{"$.events", "an array of events, found " + describe(events)};
    for (std::size_t ei = 0; ei < events.size(); ++ei) {
      const std::string epath = "$.events[" + std::to_string(ei) + "]";
      const json& e = events[ei];
      if (!e.is_object()) throw ParseError{epath, "an event object, found " + describe(e)};
      check_keys(e, epath, {"time", "operation"});
      AnimationEvent event;
      if (!e.contains("time")) throw ParseError{epath + ".time", "a time in seconds (missing)"};
      event.time = number(e["time"], epath + ".time");
      if (event.time < 0 || event.time > clip.duration)
        throw ParseError{epath + ".time", "a time between 0 and the duration " + std::to_string(clip.duration)};
      if (!e.contains("operation") || !e["operation"].is_string() || e["operation"].get<std::string>().empty())
        throw ParseError{epath + ".operation", "the name of an operation"};
      event.operation = e["operation"].get<std::string>();
      clip.events.push_back(std::move(event));
    }
    // Events may be listed in any order, unlike keys. Animator::fire_events stops at the first
    // event past its range and so needs them sorted; a stable sort keeps the file's order for
    // equal times.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

}  // namespace

glm::vec3 AnimationTrack::sample(float time) const {
  // Parsing refuses a track without keys, but one built in code can have none, and front() needs
  // at least one.
  if (keys.empty()) return glm::vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The returns above leave `time` strictly between the first and last key, so there are at least
  // two keys and i stops before the last. That keeps keys[i + 1] in range.
  std::size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
  const Keyframe& a = keys[i];
  const Keyframe& b = keys[i + 1];
  const float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.0f;
  if (a.interpolation == Interpolation::Ease) u = u * u * (3.0f - 2.0f * u);
  if (a.interpolation == Interpolation::Step) u = 0.0f;
  return a.value + (b.value - a.value) * u;
}

// The pointer leads into `tracks` and is valid only until that vector changes.
const AnimationTrack* AnimationClip::track(AnimatedProperty property) const {
  for (const AnimationTrack& t : tracks)
    if (t.property == property) return &t;
  return nullptr;
}

// `error` may be null and is left untouched on success. A message reads like "Appear.json:
// $.duration: expected a duration greater than 0".
std::optional<AnimationClip> AnimationClip::parse(const nlohmann::json& json, std::string_view file,
                                                  std::string* error) {
  try {
    return parse_clip(json, file);
  } catch (const ParseError& e) {
    if (error != nullptr) *error = std::string(file) + ": " + e.path + ": expected " + e.expected;
    return std::nullopt;
  }
}

std::optional<AnimationClip> AnimationClip::parse_text(std::string_view text, std::string_view file,
                                                       std::string* error) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    if (error != nullptr)
      *error = std::string(file) + ": $: expected valid JSON (syntax error at byte " + std::to_string(e.byte) + ")";
    return std::nullopt;
  } catch (const nlohmann::json::out_of_range&) {
    // The JSON library throws this type, not parse_error, for a number such as 1e999.
    if (error != nullptr) *error = std::string(file) + ": $: expected valid JSON (a number too large to hold)";
    return std::nullopt;
  }
  return parse(json, file, error);
}

std::optional<AnimationClip> AnimationClip::load_file(const std::filesystem::path& path, std::string* error) {
  // Binary mode leaves line endings as they are, so the byte offset in a syntax error matches the
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = path.string() + ": $: expected a readable file";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_text(text.str(), path.string(), error);
}

AnimationLibrary& AnimationLibrary::ensure(World& world) {
  if (auto* lib = world.service<AnimationLibrary>()) return *lib;
  return world.add_service(std::make_unique<AnimationLibrary>());
}

std::vector<std::string> AnimationLibrary::load_directory(const std::filesystem::path& dir) {
  std::vector<std::string> errors;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With an error code, a folder that can't be opened gives an empty range instead of an
  // exception, so `ec` is read after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    errors.push_back(dir.string() + ": $: expected a readable folder of clips (" + ec.message() + ")");
    return errors;
  }
  // Directory order is unspecified. Sorting fixes which of two files with the same clip name is
  // kept: the first, while the second is reported.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string error;
    auto clip = AnimationClip::load_file(file, &error);
    if (!clip) {
      errors.push_back(std::move(error));
      continue;
    }
    // Has to come before add, which would replace the existing clip. It also catches names that
    // were in the library before this call.
    if (find(clip->name) != nullptr) {
      errors.push_back(file.string() + ": $.name: expected a clip name not used by another file (\"" + clip->name + "\")");
      continue;
    }
    add(std::move(*clip));
  }
  return errors;
}

// Each clip has its own heap object, so the returned reference survives later changes to the map.
const AnimationClip& AnimationLibrary::add(AnimationClip clip) {
  auto owned = std::make_unique<AnimationClip>(std::move(clip));
  const AnimationClip& ref = *owned;
  // NOTE: a replaced clip's old object stays alive, since Animators may point at it.
  if (auto it = clips_.find(ref.name); it != clips_.end()) retired_.push_back(std::move(it->second));
  // On a replacement the entry still exists with a moved-from pointer, which this assignment
  // fills.
  clips_[ref.name] = std::move(owned);
  return ref;
}

// Returns null for an unknown name. The pointer stays usable while the library lives, even after
// the clip is replaced.
const AnimationClip* AnimationLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}

}  // namespace kv
