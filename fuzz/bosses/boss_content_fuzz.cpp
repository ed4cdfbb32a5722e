// libFuzzer target for the boss content readers: a boss, the random boss,
// special attacks, projectiles and the roster. Every input must end in a
// parsed record or a refusal that says why, never in a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "bosses/BossContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t which = data[0] % 5;
  nlohmann::json json = nlohmann::json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return 0;
  std::string error;
  bool ok = false;
  switch (which) {
    case 0: ok = BossContent::ParseBoss(json, "fuzz.json", &error).has_value(); break;
    case 1: ok = BossContent::ParseRandomBoss(json, "fuzz.json", &error).has_value(); break;
    case 2: ok = BossContent::ParseSpecialAttacks(json, "fuzz.json", &error).has_value(); break;
    case 3: ok = BossContent::ParseProjectiles(json, "fuzz.json", &error).has_value(); break;
    default: ok = BossContent::ParseRoster(json, "fuzz.json", &error).has_value(); break;
  }
  if (!ok && error.empty()) __builtin_trap();  // a refusal must name what was wrong
  return 0;
}
