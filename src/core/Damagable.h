#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Team.h"
#include "engine/component.h"

class Projectile;
class BossSpecialAttack;
namespace kv {
class BoxCollider;
}

// The tags of the hitters that may hurt a receiver, and the teams they stand
// for, worked out whenever the list changes so that a hit compares bits.
class OpponentTags {
 public:
  OpponentTags() = default;
  OpponentTags(std::initializer_list<std::string> tags) : tags_(tags) { Refresh(); }
  OpponentTags(std::vector<std::string> tags) : tags_(std::move(tags)) { Refresh(); }  // NOLINT: reads as a list
  OpponentTags& operator=(std::initializer_list<std::string> tags) {
    tags_ = tags;
    Refresh();
    return *this;
  }
  OpponentTags& operator=(std::vector<std::string> tags) {
    tags_ = std::move(tags);
    Refresh();
    return *this;
  }

  void push_back(std::string tag) {
    tags_.push_back(std::move(tag));
    Refresh();
  }
  void clear() {
    tags_.clear();
    teams_ = 0;
  }
  bool empty() const { return tags_.empty(); }
  std::size_t size() const { return tags_.size(); }
  auto begin() const { return tags_.begin(); }
  auto end() const { return tags_.end(); }
  const std::vector<std::string>& tags() const { return tags_; }

  Teams teams() const { return teams_; }
  bool Accepts(Team hitter) const { return hitter != Team::None && Has(teams_, hitter); }

 private:
  void Refresh() { teams_ = TeamsOfTags(tags_); }
  std::vector<std::string> tags_;
  Teams teams_ = 0;
};

class Damagable;

// Whatever can hurt a receiver (a shot, a special attack). It hands itself to
// the receiver's GetHit of its own kind, so that the receiver's rule need not
// know the kinds of hitters the game has.
class Hitter : public kv::Component {
 public:
  virtual void HitReceiver(Damagable& receiver) = 0;
};

// The receiving end of a hit. Its tag list is the game's only friend-or-foe
// rule: a hitter whose tag is not listed passes through harmlessly.
class Damagable : public kv::Component {
 public:
  OpponentTags opponentTags;

  virtual void GetHit(Projectile* projectile);
  virtual void GetHit(BossSpecialAttack* bossSpecialAttack);

  // A hit by whatever carries `other`: a shot or a special attack.
  void ColliderHit(kv::BoxCollider* other);
  // The same when the hitter and its team are known, as the registry walkers know them.
  void ColliderHit(Projectile& projectile, Team hitter);
  void ColliderHit(BossSpecialAttack& attack, Team hitter);

  bool ListsOpponent(std::string_view tag) const { return opponentTags.Accepts(TeamOfTag(tag)); }
};
