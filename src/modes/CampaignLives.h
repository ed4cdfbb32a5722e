#pragma once

// What the upgrade cards ask the running campaign-style mode about its
// lives before they offer one more.
class CampaignLives {
 public:
  virtual ~CampaignLives() = default;
  virtual bool LivesAtMax(bool isRed) const = 0;
  virtual bool UsesSharedLives() const = 0;
};
