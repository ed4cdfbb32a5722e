#pragma once

#include <chrono>
#include <optional>

#include "engine/component.h"
#include "engine/routine.h"

class Autoplay;

// The online bot of one device: opens online play from the boss-fight
// screen (or the arena for versus), then, as host, creates a room of the
// chosen kind named after its player, or, as the other player, joins the
// first room of that kind in the lobby's list, all through the real
// buttons. When the room service goes away before the match, it goes back
// through BACK and online again until the service answers (for roomLimit). It ends the run when the match has started, with "started",
// while no online mode answers the start; "locked" when the room kind is
// still locked, "unavailable" when the room service never answers.
// Then it presses its colour's ready button and flies its own ship: under
// the boss in a boss fight, after the other ship in versus, firing the
// versus guns as they reload. The run ends at the match's end: "victory" or
// "defeat" in a boss fight, the winner ("red" or "blue") in versus, or
// "left" when the other player left before the fight began (the host of a
// fight both were ready for plays on alone to its end).
class Player_Online;
class Controls_Online;

class OnlinePilot : public kv::Component {
 public:
  // Real seconds to reach the lobby, and to find or fill a room.
  float connectLimit = 20.0f;
  float roomLimit = 120.0f;
  // Game seconds after which an undecided match ends the run.
  float timeLimit = 900.0f;

 protected:
  void start() override;
  void update() override;

 private:
  kv::Routine Run();
  void Finish(const char* result);
  void FlyBossFight(float dt);
  void FlyVersus(float dt);
  // Steers the local ship towards arena x `target` through its movement relays.
  void Steer(Player_Online* ship, Controls_Online* right, Controls_Online* left, bool isRed, float target);
  void PressReady(bool shown);

  Autoplay* autoplay_ = nullptr;
  bool host_ = false;
  bool flying_ = false;
  float readyCooldown_ = 0.0f;
  float endScreen_ = 0.0f;
  float retarget_ = 0.0f;
  float offset_ = 0.0f;
  // When this device's online boss fight began, for the first level's time.
  std::optional<std::chrono::steady_clock::time_point> fightStart_;
};
