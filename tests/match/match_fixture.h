#pragma once

#include <memory>
#include <string>

#include "core/ColliderManager.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "players/Player.h"
#include "players/PlayerInterfaceManager.h"
#include "scenes/match_scene.h"

namespace match_test {

constexpr float kDt = 1.0f / 60.0f;

// A mode that records the events it receives and reports a match in
// progress when told to.
class RecordingMode : public GameMode {
 public:
  std::vector<std::string> events;
  void PlayerReady(bool isRed) override { events.push_back(std::string("PlayerReady ") + (isRed ? "R" : "B")); }
  void PlayerHit(bool isRed) override { events.push_back(std::string("PlayerHit ") + (isRed ? "R" : "B")); }
  void BossDied(Boss*) override { events.push_back("BossDied"); }
  void LevelDefeated() override { events.push_back("LevelDefeated"); }
  void VersusShoot_Red(bool isLeft) override { events.push_back(std::string("VersusShoot_Red ") + (isLeft ? "L" : "R")); }
  void VersusShoot_Blue(bool isLeft) override { events.push_back(std::string("VersusShoot_Blue ") + (isLeft ? "L" : "R")); }
  bool IsSolo() override { return solo; }
  bool solo = false;
};

// The real match scene, built from data/, with a recording mode current.
struct MatchWorld {
  kv::World world;
  kv::World::Scope scope{world};
  korvane::MatchScene scene;
  RecordingMode* mode = nullptr;

  MatchWorld() {
    scene = korvane::BuildMatchScene(world, KORVANE_DATA_DIR);
    mode = world.create_object("Mode")->add_component<RecordingMode>();
    scene.modes->currentGameMode = mode;
  }
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  // Ships on their lines and free to move, as after the entry slide.
  void PlaceShips() {
    scene.red->game_object().transform().set_local_position({0.0f, -650.0f, 0.0f});
    scene.blue->game_object().transform().set_local_position({0.0f, 650.0f, 0.0f});
    scene.red->canMove = scene.blue->canMove = true;
    scene.playerInterface->canMove = false;
  }
};

}  // namespace match_test
