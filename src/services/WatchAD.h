#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/component.h"
#include "engine/text.h"

// The VIP panel: five rewarded videos make the player a VIP, each paying
// 5 tickets. A VIP sees the other game's advert in its place.
class WatchAD : public kv::Component {
 public:
  static constexpr int kVideosForVip = 5;
  static constexpr int kTicketsPerVideo = 5;

  kv::Ref<kv::Text> remainingVideos;
  kv::Ref<kv::GameObject> wholeAD;
  kv::Ref<kv::GameObject> mainAD;
  kv::Ref<kv::GameObject> pellmoraAD;
  bool showAD = true;
  // The not-ready face of the panel's button.
  kv::Ref<kv::GameObject> unavailable;

  void Pressed();
  void WatchedAD();
  void Refresh();

 protected:
  void on_enable() override;
};
