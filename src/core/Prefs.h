#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store_service.h"

// The game's view of the persistent key-value store of the current world.
// Missing keys read as 0, 0.0 or "" unless a default is passed; writes are
// visible at once and committed at the end of the frame (or by Save()).
namespace Prefs {

inline kv::Store& Store() { return kv::StoreService::Of(*kv::World::current()); }

inline bool HasKey(std::string_view key) { return Store().exists(key); }
inline int GetInt(std::string_view key, int fallback = 0) { return Store().get_int(key, fallback); }
inline float GetFloat(std::string_view key, float fallback = 0.0f) { return Store().get_float(key, fallback); }
inline std::string GetString(std::string_view key, std::string_view fallback = {}) {
  return Store().get_string(key, fallback);
}
inline void SetInt(std::string_view key, int value) { Store().set_int(key, value); }
inline void SetFloat(std::string_view key, float value) { Store().set_float(key, value); }
inline void SetString(std::string_view key, std::string_view value) { Store().set_string(key, value); }
inline void DeleteKey(std::string_view key) { Store().remove(key); }
// Counter: read, add one, write back.
inline int Increment(std::string_view key, int delta = 1) { return Store().add_int(key, delta); }
inline void Save() { Store().flush(); }

// Numbered keys append the decimal number: Key("used_ship", 7) is "used_ship7".
inline std::string Key(std::string_view prefix, int number, std::string_view suffix = {}) {
  std::string key(prefix);
  key += std::to_string(number);
  key += suffix;
  return key;
}

}  // namespace Prefs
