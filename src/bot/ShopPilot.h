#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace kv {
class Input;
}

// The bot of `--autoplay shop`: on the shop screen it collects the daily
// ticket when there is one, then buys what the coupons allow, cheapest
// first, through the tiles and the buy button as a player would. Each item
// is bought once, the token too.
class ShopPilot : public kv::Component {
 protected:
  void start() override;

 private:
  kv::Routine Shop();
  void Finish();
};
