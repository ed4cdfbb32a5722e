#pragma once

#include "engine/component.h"
#include "engine/routine.h"

class Autoplay;

// The online bot of one device: opens online play from the boss-fight
// screen (or the arena for versus), then, as host, creates a room of the
// chosen kind named after its player, or, as the other player, joins the
// first room of that kind in the lobby's list, all through the real
// buttons. It ends the run when the match has started, with "started",
// while no online mode answers the start; "locked" when the room kind is
// still locked, "unavailable" when the room service never answers.
class OnlinePilot : public kv::Component {
 public:
  // Real seconds to reach the lobby, and to find or fill a room.
  float connectLimit = 20.0f;
  float roomLimit = 120.0f;

 protected:
  void start() override;

 private:
  kv::Routine Run();
  void Finish(const char* result);

  Autoplay* autoplay_ = nullptr;
};
