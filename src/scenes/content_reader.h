#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/color.h"
#include "scenes/match_content.h"

// The reader every content file of the match shares: fields with defaults
// and ranges, and errors that name the file, the JSON path and what was
// expected.
namespace korvane::content {

using nlohmann::json;

// The ranges of the content's numbers: arena lengths in canvas units (the
// canvas is 1080 x 1920), speeds in units per second, times in seconds.
constexpr float kMaxLength = 10000.0f;
constexpr float kMaxSpeed = 100000.0f;
constexpr float kMaxRate = 1000.0f;
constexpr float kMaxSeconds = 600.0f;
constexpr float kMaxFactor = 100.0f;
constexpr float kMaxDamage = 1000000.0f;
constexpr int kMaxId = 1000;
constexpr int kMaxLives = 99;
constexpr int kMaxFrames = 64;

// Reads fields of one object, naming the JSON path of whatever is wrong.
class Reader {
 public:
  Reader(const json& node, std::string file, std::string path)
      : node_(node), file_(std::move(file)), path_(std::move(path)) {
    if (!node_.is_object()) Fail(path_, "an object");
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw ContentError(file_ + ": " + (path.empty() ? "/" : path) + ": expected " + what);
  }

  Reader Object(const std::string& key) const {
    const json& child = Require(key);
    return Reader(child, file_, At(key));
  }
  bool Has(const std::string& key) const { return node_.contains(key); }

  // Every number has a range: a value such as 1e308 is a mistake that
  // would otherwise play on as infinity.
  float Number(const std::string& key, float fallback, float min, float max, bool required = false) const {
    if (!node_.contains(key)) {
      if (required) Fail(At(key), "a number");
      return fallback;
    }
    const json& v = node_.at(key);
    if (!v.is_number()) Fail(At(key), "a number");
    const double n = v.get<double>();
    if (!(n >= min && n <= max)) Fail(At(key), "a number from " + Shown(min) + " to " + Shown(max));
    return static_cast<float>(n);
  }
  float Positive(const std::string& key, float fallback, float max, bool required = false) const {
    if (!node_.contains(key) && !required) return fallback;
    const json& v = node_.contains(key) ? node_.at(key) : node_;
    if (!node_.contains(key) || !v.is_number()) Fail(At(key), "a number");
    const double n = v.get<double>();
    if (!(n > 0)) Fail(At(key), "a number above 0");
    if (!(n <= max)) Fail(At(key), "a number above 0 and at most " + Shown(max));
    return static_cast<float>(n);
  }
  int Integer(const std::string& key, int fallback, int min, int max) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (!v.is_number_integer()) Fail(At(key), "an integer");
    const std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                               ? std::int64_t{max} + 1
                               : v.get<std::int64_t>();
    if (n < min || n > max) Fail(At(key), "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(n);
  }
  bool Bool(const std::string& key, bool fallback) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (!v.is_boolean()) Fail(At(key), "true or false");
    return v.get<bool>();
  }
  std::string String(const std::string& key, bool required, std::string fallback = {}) const {
    if (!node_.contains(key)) {
      if (required) Fail(At(key), "a text");
      return fallback;
    }
    const json& v = node_.at(key);
    if (!v.is_string() || (required && v.get<std::string>().empty())) Fail(At(key), "a text");
    return v.get<std::string>();
  }
  kv::Color Color(const std::string& key, kv::Color fallback) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (v.is_string()) {
      if (auto c = kv::Color::parse_hex(v.get<std::string>())) return *c;
    }
    Fail(At(key), "a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  glm::vec2 Vec2(const std::string& key, glm::vec2 fallback, float max) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    auto in_range = [&](const json& n) { return n.is_number() && n.get<double>() > 0 && n.get<double>() <= max; };
    if (!v.is_array() || v.size() != 2 || !in_range(v[0]) || !in_range(v[1]))
      Fail(At(key), "two numbers above 0 and at most " + Shown(max));
    return {v[0].get<float>(), v[1].get<float>()};
  }
  // Keys the code does not read are mistakes (a misspelt field).
  void Only(std::initializer_list<const char*> keys) const {
    for (const auto& item : node_.items()) {
      const std::string& key = item.key();
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
        throw ContentError(file_ + ": " + At(key) + ": unknown key");
    }
  }

 private:
  const json& Require(const std::string& key) const {
    if (!node_.contains(key)) Fail(At(key), "an object");
    return node_.at(key);
  }
  std::string At(const std::string& key) const { return path_ + "/" + key; }
  static std::string Shown(float limit) {
    std::ostringstream text;
    text << limit;
    return text.str();
  }

  const json& node_;
  std::string file_;
  std::string path_;
};

inline json ParseFile(const std::string& text, const std::string& file) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers too large to hold (out_of_range) alike.
    throw ContentError(file + ": /: expected JSON (" + e.what() + ")");
  }
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path.string() + ": /: expected a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A list of numbers, each in [min, max], at most `most` of them.
inline std::vector<float> Numbers(const json& node, const std::string& file, const std::string& path, float min,
                                  float max, std::size_t most) {
  auto fail = [&] {
    std::ostringstream what;
    what << "a list of at most " << most << " numbers from " << min << " to " << max;
    throw ContentError(file + ": " + path + ": expected " + what.str());
  };
  if (!node.is_array() || node.empty() || node.size() > most) fail();
  std::vector<float> out;
  for (const json& n : node) {
    if (!n.is_number() || !(n.get<double>() >= min && n.get<double>() <= max)) fail();
    out.push_back(n.get<float>());
  }
  return out;
}

// The list under `key` of a file's root; a missing, empty or other value
// is an error at that key.
inline const json& List(const Reader& r, const json& root, const char* key) {
  if (!root.contains(key) || !root.at(key).is_array() || root.at(key).empty())
    r.Fail(std::string("/") + key, "a list");
  return root.at(key);
}

// The entry of a content list with that id, or null.
template <class T>
const T* FindById(const std::vector<T>& entries, int id) {
  for (const T& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace korvane::content
