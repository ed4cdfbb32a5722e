#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scenes/match_scene.h"

namespace kv {
class World;
}
class BossManager;

namespace korvane {

class SandboxMode;

// Which boss a developer asked to watch: campaign level N, the daily boss
// with id N, or the random boss of endless level N.
struct BossPreviewChoice {
  enum class Kind { Campaign, Daily, Random };
  Kind kind = Kind::Campaign;
  int number = 1;
};

// Reads the value of --boss-preview: "N" (campaign level 1..10),
// "daily:N" (daily boss id, 1 or more) or "random:LEVEL" (1..100). On a bad
// value returns nullopt and one line in *error.
std::optional<BossPreviewChoice> ParseBossPreviewChoice(std::string_view text, std::string* error);

struct BossPreviewScene {
  MatchScene match;
  SandboxMode* mode = nullptr;
  BossManager* roster = nullptr;
};

// The match scene with the chosen boss: both ships fly in and fire, the boss
// spawns as in its mode (health scaled for two players), roams and cycles
// through all its weapon variants; when it dies it comes back two seconds
// after its explosion. Throws ContentError when data/ is wrong or the
// choice names no boss of the roster.
BossPreviewScene BuildBossPreview(kv::World& world, const BossPreviewChoice& choice,
                                  const std::filesystem::path& dataDir = DefaultDataDir());

// The scene builder for `korvane --boss-preview VALUE`.
void BuildBossPreviewScene(kv::World& world, const BossPreviewChoice& choice);

}  // namespace korvane
