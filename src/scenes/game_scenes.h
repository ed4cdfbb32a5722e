#pragma once

#include <string>

namespace kv {
class World;
}

namespace korvane {

// What the command line asks the main scene to open instead of the menu.
struct SceneChoice {
  bool sandbox = false;
  std::string bossPreview;  // "N", "daily:N" or "random:LEVEL"
  // A player (a window, or the bot) can answer the start scene's consent
  // dialog; without one the start scene goes straight on.
  bool askConsent = false;
};

// Empty when the choice can be built; otherwise one line naming the flag.
std::string CheckSceneChoice(const SceneChoice& choice);

// Registers scene 0 (the start scene, which moves on to scene 1) and scene 1
// (the main scene) in a world. The world's content and services must be in
// place first. Builders throw std::runtime_error (ContentError) for bad data/.
void RegisterGameScenes(kv::World& world, const SceneChoice& choice);

}  // namespace korvane
