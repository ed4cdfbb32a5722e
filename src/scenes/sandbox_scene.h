#pragma once

#include <filesystem>

#include "scenes/match_scene.h"

namespace korvane {

class SandboxMode;
class SandboxTarget;

struct SandboxScene {
  MatchScene match;
  SandboxMode* mode = nullptr;
  SandboxTarget* target = nullptr;
};

// The arena straight away, outside the menus: both ships slide in, come
// under control (keys or touch buttons) and fire at a target in the middle
// that fires back, so hits, lives and explosions can be watched and tested.
// Keys: Red on the arrows or A/D, Blue on J/L; Space makes the target fire
// at both ships at once; B outlines the collision boxes. Builds into the
// current scene; throws ContentError when data/ is wrong.
SandboxScene BuildSandbox(kv::World& world, const std::filesystem::path& dataDir = DefaultDataDir());

// The scene builder for `korvane --sandbox`.
void BuildSandboxScene(kv::World& world);

}  // namespace korvane
