#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "backend/BackendAnswers.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/particle_emitter.h"
#include "engine/ref.h"
#include "engine/text.h"

class DatabaseManager;
class LeaderboardPlayer;

// The panel of last week's three winners beside the weekly board.
class LeaderboardWeeklyManager : public kv::Component {
 public:
  static constexpr const char* kWeeklyReward = "weekly_reward";
  kv::Ref<DatabaseManager> databaseManager;
  kv::Ref<kv::Animator> winnersAnimator, rewardsAnimator;
  kv::Ref<kv::Text> rewardsAmount_Text;
  // The claim sound; played through the sound facility when it is set.
  std::function<void()> reward_AudioSouce;
  kv::Ref<kv::GameObject> dailyStats;
  kv::Color gold, silver, bronze, normal;
  kv::Color goldPartner, silverPartner, bronzePartner, normalPartner;
  kv::Ref<kv::GameObject> listParent;
  kv::Ref<kv::GameObject> refreshingObject;
  // Shown instead of the rows while no place is held.
  kv::Ref<kv::GameObject> emptyText;
  kv::Ref<kv::Button> refreshButton;
  kv::Ref<kv::ParticleEmitter> claimReward_ParticleSystem;
  kv::Ref<kv::Text> place_Text, rewardText;
  int uncollectedReward = 0;

  void OpenWeekly();
  void ManageWinners(const std::vector<LeaderboardEntry>& leaderboardPlayers, int rewardAmount, int previousTickets);
  void CloseWeekly();
  void HideWinners();
  void DBFailed();
  void ClaimRewards();

  std::vector<LeaderboardPlayer*> Rows() const;

 private:
  // Matches by prefix, so tag "Show" also covers longer state names that start with it.
  static bool InStateTagged(const kv::Ref<kv::Animator>& animator, std::string_view tag);
};
