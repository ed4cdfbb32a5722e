#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ColliderManager.h"
#include "core/Entity.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "players/Player.h"
#include "players/PlayerInterfaceManager.h"
#include "scenes/match_scene.h"
#include "weapons/Projectile.h"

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
  bool IsOnline() const override { return online; }
  bool HitStopsFiring() const override { return hitStopsFiring; }
  bool solo = false;
  bool online = false;
  bool hitStopsFiring = true;
};

// The app manager's options as a test sets them.
class TestOptions : public kv::Component, public MatchOptions {
 public:
  float gameTimescale = 1.0f;
  bool paused = false;
  bool vibration = false;
  int vibrations = 0;
  float GameTimescale() const override { return gameTimescale; }
  bool IsPaused() const override { return paused; }
  bool Vibration() const override { return vibration; }
  void VibrateOnce() override { ++vibrations; }

 protected:
  void awake() override { Services::Provide<MatchOptions>(*this, *this); }
};

// Hears every sound and music call instead of the music manager.
class RecordingSound : public kv::Component, public SoundPlayer {
 public:
  struct Heard {
    std::string clip;
    float volume, pitch;
  };
  std::vector<Heard> heard;
  float musicPitch = 0.0f;
  void StartMusic() override {}
  void EndMusic() override {}
  void StopMusic() override {}
  void SetMusicPitch(float pitch) override { musicPitch = pitch; }
  void PlaySound(std::string_view clip, float volume, float pitch) override {
    heard.push_back({std::string(clip), volume, pitch});
  }
  int Count(std::string_view clip) const {
    int n = 0;
    for (const Heard& h : heard) n += h.clip == clip;
    return n;
  }

 protected:
  void awake() override { Services::Provide<SoundPlayer>(*this, *this); }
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
  // The options and the sounds, made on first use.
  TestOptions& Options() {
    if (options_ == nullptr) options_ = world.create_object("Options")->add_component<TestOptions>();
    return *options_;
  }
  RecordingSound& Sounds() {
    if (sounds_ == nullptr) sounds_ = world.create_object("Sounds")->add_component<RecordingSound>();
    return *sounds_;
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

 private:
  TestOptions* options_ = nullptr;
  RecordingSound* sounds_ = nullptr;
};

// A boss-like target that adds up the hits and damage it takes.
class DamageTarget : public Entity {
 public:
  float damage = 0.0f;
  int hits = 0;
  void GetHit(Projectile* projectile) override {
    if (projectile == nullptr) return;
    damage += projectile->damage;
    ++hits;
    projectile->HitTarget();
  }
};

// A registered target tagged "Boss" that both players' shots hurt.
inline DamageTarget* AddDamageTarget(MatchWorld& m, glm::vec2 at, glm::vec2 size) {
  kv::GameObject* object = m.world.create_object("Boss", m.scene.arena);
  object->set_tag("Boss");
  object->transform().set_local_position({at.x, at.y, 0.0f});
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size(size);
  auto* target = object->add_component<DamageTarget>();
  target->opponentTags = {"Projectile_Player_R", "Projectile_Player_B"};
  m.scene.colliders->AddCollider(box);
  return target;
}

// The ships on their lines with their boxes registered, as in a match.
inline void RegisterShips(MatchWorld& m) {
  m.PlaceShips();
  m.Step();
  m.scene.colliders->AddCollider(m.scene.red->coll);
  m.scene.colliders->AddCollider(m.scene.blue->coll);
}

}  // namespace match_test
