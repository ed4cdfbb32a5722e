#pragma once

#include "core/Services.h"

// The menu's hint that a coupon is only a few tickets away, answered by the
// app manager; whoever changes the tickets asks it to look again.
class CouponHint {
 public:
  virtual ~CouponHint() = default;
  virtual void RefreshFewTickets() = 0;

  static CouponHint* In(const kv::World& world) { return Services::Find<CouponHint>(world); }
};
