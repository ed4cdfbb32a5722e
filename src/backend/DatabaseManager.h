#pragma once

#include "engine/log.h"

#include <functional>
#include <string>
#include <string_view>

#include "backend/BackendTransport.h"
#include "core/TicketUploads.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "engine/text.h"

class TicketManager;
class PlayerNameSettingManager;
class WeeklyReward;
class LeaderboardManager;
class LeaderboardWeeklyManager;
class Window;

// The game's backend client: one per main scene. At every start it runs the
// start-up chain (register, name, resets, weekly reward, statistics) and
// retries it without end; the other operations are fire-and-forget requests
// that other parts of the game call.
class DatabaseManager : public kv::SceneSingleton<DatabaseManager>, public TicketUploads {
 public:
  static constexpr std::string_view glyphs = "abcdefghijklmnopqrstuvwxyz0123456789";

  std::string url_u_users, url_u_gametime, url_u_tickets, url_u_tickets_weekly, url_u_weeklyreward,
      url_g_getname, url_g_checkname, url_g_myleaderboard, url_g_myweeklyleaderboard, url_g_topleaderboard,
      url_g_weeklyleaderboard, url_g_weeklywinners, url_g_weeklyreward, url_g_resets, url_u_all, url_u_ad,
      url_u_online_match;

  std::string tag;
  bool allTime = true;
  // Master switch: when false, no request of this class is sent.
  bool allowAccess = true;
  bool addToWeekly = true;
  bool uploadFailed = false;
  float failureTimer = 5;
  float nextfailureTimer = 5;
  int offlineCounter = 0;
  bool isOnline = false;
  // The resets request of the start-up chain has been answered or has failed.
  bool resetsAnswered = false;

  kv::Ref<TicketManager> ticketManager;
  kv::Ref<kv::GameObject> Connection, NoConnection, OnlyName, Name_Connection;
  kv::Ref<kv::Text> playerName_Text;
  kv::Ref<PlayerNameSettingManager> playerNameSettingManager;
  kv::Ref<WeeklyReward> weeklyReward;
  // The window shown once per installation when the menu stays offline.
  kv::Ref<Window> offlineNotification;

  // DailyAvailable of the daily ticket and of the daily boss schedule, wired
  // by the scene (either may be empty).
  std::function<void()> dailyTicket;
  std::function<void()> dailyBossManager;
  // Shows a message in the warning banner in Red orientation; wired by the scene.
  std::function<void(const std::string& message)> warning;

  // ---- operations other parts call
  // TicketUploads: after every ticket grant; uploads the stored total (not the amount).
  void Update_Tickets_DB(int additionalTickets, bool addToWeekly) override;
  void Update_ClaimWeeklyReward_DB(int reward);
  void IsNameAvailable(const std::string& nameToCheck);
  // A new name was accepted: run the start-up chain again so it is uploaded.
  void SetNewName();
  void GetLeaderboardPlayers(LeaderboardManager* leaderboardManager, bool allTime);
  void GetMyLeaderboard(LeaderboardManager* leaderboardManager, bool allTime);
  void GetWeeklyWinnersLeaderboard(LeaderboardWeeklyManager* leaderboardWeeklyManager);
  // On the host device when an online match starts.
  void Update_Online_Match();
  void ShowWeeklyReward(int reward);
  void DailyReset();
  // The start-up chain has told this start of any reset: the resets were
  // answered, the chain failed, or there is no backend to ask.
  bool StartupSettled();
  void WeeklyReset();

  // ---- buttons and developer tools
  void Update_Gametime_DB();
  void Update_WeeklyTickets_DB();
  void UploadAll();
  void GetWeeklyReward();
  void Update_Users_DB();
  void Test_DB();
  void Receive_Name_DB();
  void ResetAllData();

  // The start-up chain's first step; also run by every retry.
  void Startup();
  // Creates the tag and the identity defaults where missing, then flushes.
  void InitPlayerData();

  // "None" for an empty name or one containing "NoName" in any case.
  static std::string NameForUpload(std::string_view storedName);
  static bool IsNoName(std::string_view name);
  // Every field of "u_all.php", in order, read from the store.
  static BackendTransport::Fields FullStatistics();

 protected:
  void awake() override;
  void on_destroy() override;
  void start() override;
  void update() override;

 private:
  // The start-up chain's lines at info level on the first menu of a run only;
  // every later return to the menu repeats the chain at debug level.
  kv::LogLevel startupLevel_ = kv::LogLevel::Info;
  using RequestId = BackendTransport::RequestId;

  // Sends unless access is switched off; 0 when nothing was sent.
  RequestId Send(const std::string& url, BackendTransport::Fields fields,
                 std::function<void(const BackendTransport::Answer&)> done);
  void Cancel(RequestId& id);
  void ShowOfflineIndicators();
  void ShowOnlineIndicators();
  void RefreshNameLabel();
  void UsersUploaded();
  void NameReceived(const std::string& answer);
  void UsersFailed(const std::string& error);
  void NameFailed(const std::string& error);
  void HandleResets(const std::string& answer);
  void HandleWeeklyReward(const std::string& answer);
  void RetryChain();

  RequestId leaderboardRequest_ = 0;
  RequestId myLeaderboardRequest_ = 0;
  RequestId weeklyWinnersRequest_ = 0;
  RequestId usersRequest_ = 0;
  RequestId nameRequest_ = 0;
};
