#pragma once

#include "core/Services.h"

// The adverts a match shows, answered by the advertisement manager.
class Adverts {
 public:
  virtual ~Adverts() = default;

  // A match proper begins: load its interstitial and its revive advert.
  virtual void LoadMatchAdverts() = 0;
  virtual void ShowInterstitial() = 0;

  static Adverts* In(const kv::World& world) { return Services::Find<Adverts>(world); }
};
