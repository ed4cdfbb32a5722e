#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/text.h"

// The hint that only a few tickets are missing for the next coupon.
class FewMoreTickets : public kv::Component {
 public:
  kv::Ref<kv::Text> ticketsText;

  // Hides its object unless the player is 1 to 8 tickets short of a coupon;
  // otherwise shows how many are missing.
  void SetTickets();

  // True when ("tickets" mod 20) >= 12: the test of the hint, the app
  // manager's hint object and the coupon reminder at quit.
  static bool IsCloseToCoupon(int tickets);
};
