#pragma once

#include <vector>

#include "backend/BackendAnswers.h"
#include "engine/button.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/text.h"

class DatabaseManager;
class LeaderboardPlayer;
class LeaderboardWeeklyManager;

// Whether any entry names a player; the backend fills empty places with blanks.
bool AnyNamed(const std::vector<LeaderboardEntry>& entries);

// The leaderboard screen: the player's own place, then the top of the
// all-time or the weekly board, and on the weekly tab last week's winners.
class LeaderboardManager : public kv::Component {
 public:
  using LeaderboardPlayer_Data = LeaderboardEntry;

  kv::Ref<DatabaseManager> databaseManager;
  kv::Color gold, silver, bronze, normal;
  kv::Color goldPartner, silverPartner, bronzePartner, normalPartner;
  // Holds the rows, each with a LeaderboardPlayer.
  kv::Ref<kv::GameObject> listParent;
  kv::Ref<kv::GameObject> refreshingObject;
  // Shown instead of the rows while no place is held.
  kv::Ref<kv::GameObject> emptyText;
  kv::Ref<kv::Button> refreshButton;
  kv::Ref<kv::GameObject> ticketIcon;
  kv::Ref<kv::Text> place_Text, weeklyCollectedTickets_Text;
  bool firstOpen = true;
  bool isAllTime = true;
  kv::Ref<LeaderboardWeeklyManager> leaderboardWeeklyManager;
  kv::Ref<kv::Button> allTimeButton, dailyButton;
  kv::Ref<kv::GameObject> allTimeHider, dailyHider;

  static constexpr int kMaxRows = 11;

  void InvokeAllTime();
  void OpenLeaderboards();
  void GetMyLeaderboard();
  void SetMyLeaderboard(int place, int tickets);
  void RefreshLeaderboard();
  void SetPlayers(const std::vector<LeaderboardPlayer_Data>& leaderboardPlayers);
  void OpenWeekly();
  void OpenAllTime();

  std::vector<LeaderboardPlayer*> Rows() const;
  // The shown tab's board is the weekly one while it is not the all-time one.
  bool ShowsWeekly() const { return !isAllTime; }

 private:
  void ShowBusy();
  void StartTabCooldown(float seconds);
  kv::Routine TabCooldown(float seconds);

  kv::RoutineHandle tabCooldown_;
  double tabCooldownEnd_ = 0;  // unscaled time
};
