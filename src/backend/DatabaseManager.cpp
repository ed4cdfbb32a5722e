/*
 * Runs a scene's conversation with the game server. start registers the player; success leads to
 * the name download, and that one sends the reset check, the weekly reward query and the
 * statistics upload side by side. A failure in the first two steps sets uploadFailed, and update
 * then counts failureTimer down and runs the chain from the top. Ticket, leaderboard and other
 * requests stand apart from the chain and log their failures without a retry. The values sent come
 * mostly from Prefs, so a caller must store a value before asking for its upload.
 */
#include "backend/DatabaseManager.h"

#include <memory>
#include <string>
#include <utility>

#include "backend/BackendAnswers.h"
#include "backend/BackendRequests.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardWeeklyManager.h"
#include "backend/PlayerNameSettingManager.h"
#include "backend/WeeklyReward.h"
#include "bosses/BossManager.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "core/Window.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/log.h"
#include "name_rules.h"
#include "online/RoomConnection.h"
#include "shell/AppOpenData.h"
#include "shell/Manager.h"
#include "shell/Modifiers.h"
#include "shell/Stats.h"

namespace {

std::string Str(int value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

// Prefers the manager wired by the scene and falls back to the shared instance when the reference
// is unset or its target is gone; the result can still be null.
TicketManager* Tickets(const kv::Ref<TicketManager>& ref) {
  if (TicketManager* t = ref.get()) return t;
  return TicketManager::Instance();
}

}  // namespace

// ---- identity and names

bool DatabaseManager::IsNoName(std::string_view name) {
  // Upper-casing first makes the search ignore ASCII case, and find matches anywhere, so
  // "xNoName7" counts as no name.
  return kv::to_upper_ascii(name).find("NONAME") != std::string::npos;
}

std::string DatabaseManager::NameForUpload(std::string_view storedName) {
  if (storedName.empty() || IsNoName(storedName)) return "None";
  return std::string(storedName);
}

void DatabaseManager::InitPlayerData() {
  // An existing tag is kept, because the server is asked about the player by this value in nearly
  // every request. A new one is the device id, or random glyphs when the device gives none.
  if (!Prefs::HasKey("tag")) {
    std::string newTag = kv::DeviceService::Of(world()).id();
    if (newTag.empty()) {
      kv::Random& random = world().random();
      const int length = random.range(5, 12);
      for (int i = 0; i < length; ++i)
        newTag += glyphs[static_cast<std::size_t>(random.range(0, static_cast<int>(glyphs.size())))];
    }
    Prefs::SetString("tag", newTag);
    tag = newTag;
  }
  // Each default is written only where its key is missing. Every retry comes through here again,
  // so an unconditional write would wipe the counters.
  if (!Prefs::HasKey(Manager::kGameTime)) Prefs::SetInt(Manager::kGameTime, 0);
  if (!Prefs::HasKey(AppOpenData::kStartups)) Prefs::SetInt(AppOpenData::kStartups, 1);
  if (!Prefs::HasKey(TicketManager::kTickets)) Prefs::SetInt(TicketManager::kTickets, 0);
  if (!Prefs::HasKey("platform")) Prefs::SetString("platform", "android");
  Prefs::Save();
}

// ---- lifecycle

void DatabaseManager::awake() {
  // Other code reaches the ticket upload through this registration; on_destroy withdraws it with
  // the same pair of arguments, so the two calls must stay matched.
  Services::Provide<TicketUploads>(*this, *this);
  const std::string& base = kv::SettingsService::Of(world()).backend_base_address;
  const auto url = [&](std::string& field, const char* script) {
    // An address that was set beforehand stays; an empty one becomes base plus script. Nothing is
    // put between the two, so the base address must bring its own trailing slash.
    if (field.empty()) field = base + script;
  };
  url(url_u_users, "u_users.php");
  url(url_u_gametime, "u_gametime.php");
  url(url_u_tickets, "u_tickets.php");
  url(url_u_tickets_weekly, "u_ticketsweekly.php");
  url(url_u_weeklyreward, "u_weeklyreward.php");
  url(url_g_getname, "g_getname.php");
  url(url_g_checkname, "g_checkname.php");
  url(url_g_myleaderboard, "g_myleaderboard.php");
  url(url_g_myweeklyleaderboard, "g_myweekly.php");
  url(url_g_topleaderboard, "g_topleaderboard.php");
  url(url_g_weeklyleaderboard, "g_topweekly.php");
  url(url_g_weeklywinners, "g_weeklywinners.php");
  url(url_g_weeklyreward, "g_weeklyreward.php");
  url(url_g_resets, "g_resets.php");
  url(url_u_all, "u_all.php");
  url(url_u_ad, "u_ad.php");
  url(url_u_online_match, "u_online_match.php");
}

namespace {

// Whether a main scene of this run has started the chain before.
struct StartupSeen : kv::Service {};

}  // namespace

void DatabaseManager::on_destroy() { Services::Withdraw<TicketUploads>(*this, *this); }

void DatabaseManager::start() {
  // The marker belongs to the world and not to the scene, so it is still there when a later main
  // scene creates a new manager. The first manager finds none, adds it and keeps logging at info
  // level.
  if (world().service<StartupSeen>() != nullptr)
    startupLevel_ = kv::LogLevel::Debug;
  else
    world().add_service(std::make_unique<StartupSeen>());
  failureTimer = 5;
  nextfailureTimer = 5;
  kv::Random& random = world().random();
  random.set_seed(static_cast<std::uint64_t>(random.range(0, 1000)));
  offlineCounter = 0;
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->Disconnect();
  Startup();
}

void DatabaseManager::update() {
  // The countdown runs only while a failure is pending. Unscaled time keeps it going when the
  // game's time scale is zero.
  if (!uploadFailed) return;
  failureTimer -= world().time().unscaled_delta_time;
  if (failureTimer > 0) return;
  RetryChain();
}

// The flag is cleared before the chain restarts, so update stays idle until the new attempt fails
// and sets it again. The answer comes in a later frame, so Startup returns before the outcome is
// known.
void DatabaseManager::RetryChain() {
  uploadFailed = false;
  offlineCounter += 1;
  Startup();
  // The third retry is the first that can show the window. With registration failing each time,
  // the waits before it are 5, 7 and 9 seconds, 21 in total plus the time of the requests. The
  // counter is zeroed in start, not by a success. The stored "offline" key is written before the
  // window is looked up, so a scene without one uses up the single showing too.
  if (offlineCounter > 2 && !Prefs::HasKey("offline")) {
    GameMode* mode = GameModeManager::Current();
    if (mode != nullptr && !mode->CanPause()) {
      Prefs::SetInt("offline", 1);
      if (Window* window = offlineNotification.get()) window->Appear();
    }
  }
}

// ---- the start-up chain

void DatabaseManager::ShowOfflineIndicators() {
  kv::set_active(Connection, false);
  kv::set_active(NoConnection, true);
  kv::set_active(OnlyName, true);
  kv::set_active(Name_Connection, false);
}

void DatabaseManager::ShowOnlineIndicators() {
  kv::set_active(Connection, true);
  kv::set_active(NoConnection, false);
  kv::set_active(OnlyName, false);
  kv::set_active(Name_Connection, true);
}

// With a usable stored name the label is filled and the connection pair switches to connected,
// even before any server answer. OnlyName and Name_Connection keep what the last Show call gave
// them, so this has to run after that call.
void DatabaseManager::RefreshNameLabel() {
  if (!Prefs::HasKey(PlayerNameSettingManager::kName)) return;
  const std::string name = Prefs::GetString(PlayerNameSettingManager::kName);
  // An empty name is no name either, as in the upload.
  if (name.empty() || IsNoName(name)) return;
  kv::set_active(Connection, true);
  kv::set_active(NoConnection, false);
  if (kv::Text* label = playerName_Text.get()) label->text = name;
}

// The order matters: the offline look comes first and the name label corrects part of it, and
// InitPlayerData must create the tag before it is read here and sent by the registration.
void DatabaseManager::Startup() {
  ShowOfflineIndicators();
  RefreshNameLabel();
  InitPlayerData();
  tag = Prefs::GetString("tag");
  Update_Users_DB();
}

void DatabaseManager::Update_Users_DB() {
  // Dropping a pending registration keeps one chain alive at a time; two answers would each go on
  // to download the name and send the follow-up requests.
  Cancel(usersRequest_);
  usersRequest_ = Send(url_u_users,
                       {{"tag", Prefs::GetString("tag")},
                        {"name", NameForUpload(Prefs::GetString(PlayerNameSettingManager::kName))},
                        {"ver", Prefs::GetString("ver")},
                        {"platform", Prefs::GetString("platform")}},
                       [this](const BackendTransport::Answer& a) {
                         // The id is cleared before anything else, since the request is finished
                         // and a later Cancel must not name it.
                         usersRequest_ = 0;
                         if (a.ok)
                           UsersUploaded();
                         else
                           UsersFailed(a.error);
                       });
}

void DatabaseManager::Test_DB() { Update_Users_DB(); }

// The advertising count goes up as a side request whose failure is just logged. The chain itself
// continues with Receive_Name_DB, without waiting for that answer.
void DatabaseManager::UsersUploaded() {
  kv::log_at(startupLevel_, "---- USER - Upload COMPLETED");
  uploadFailed = false;
  Send(url_u_ad, {{"tag", Prefs::GetString("tag")}, {"ad", Str(Prefs::GetInt("ads"))}},
       [](const BackendTransport::Answer& a) {
         if (!a.ok) kv::log_info("---- AD - Upload FAILED: {}", a.error);
       });
  RefreshNameLabel();
  Receive_Name_DB();
}

// NextFailureDelay returns the current wait and enlarges the following one. The flag then lets
// update start counting.
void DatabaseManager::UsersFailed(const std::string& error) {
  kv::log_info("---- USER - Upload FAILED: {}", error);
  failureTimer = NextFailureDelay(nextfailureTimer);
  uploadFailed = true;
}

void DatabaseManager::Receive_Name_DB() {
  Cancel(nameRequest_);
  nameRequest_ = Send(url_g_getname, {{"tag", Prefs::GetString("tag")}}, [this](const BackendTransport::Answer& a) {
    nameRequest_ = 0;
    if (a.ok)
      NameReceived(a.text);
    else
      NameFailed(a.error);
  });
}

// The server's name replaces the stored one, whatever the answer holds, so a pending download must
// be cancelled before a newly chosen name is sent; SetNewName does so. The three requests sent
// from here run independently, and their failures are logged without setting uploadFailed, so they
// cause no retry of the chain.
void DatabaseManager::NameReceived(const std::string& answer) {
  kv::log_at(startupLevel_, "---- NAME - Download COMPLETED -> {}", answer);
  uploadFailed = false;
  Prefs::SetString(PlayerNameSettingManager::kName, answer);
  isOnline = true;
  ShowOnlineIndicators();
  RefreshNameLabel();
  kv::log_at(startupLevel_, "Getting Daily/Weekly RESET");
  Send(url_g_resets, {{"tag", Prefs::GetString("tag")}}, [this](const BackendTransport::Answer& a) {
    // Set for a failed request as well, so that code waiting on StartupSettled goes on, and before
    // the handler, so the reset callbacks already see it.
    resetsAnswered = true;
    if (a.ok)
      HandleResets(a.text);
    else
      kv::log_info("---- RESETS - Download FAILED: {}", a.error);
  });
  GetWeeklyReward();
  UploadAll();
}

void DatabaseManager::NameFailed(const std::string& error) {
  kv::log_info("---- NAME - Download FAILED: {}", error);
  // A failed name download waits a flat 5 seconds and leaves nextfailureTimer alone; the growing
  // wait belongs to failed registrations.
  failureTimer = 5;
  uploadFailed = true;
}

void DatabaseManager::HandleResets(const std::string& answer) {
  const std::optional<ResetsAnswer> resets = ParseResets(answer);
  // Without a readable answer no reset happens. Both kinds may be due in one answer, and then the
  // daily one runs first.
  if (!resets) {
    kv::log_info("---- RESETS - unreadable answer: {}", answer);
    return;
  }
  if (resets->daily) DailyReset();
  if (resets->weekly) WeeklyReset();
}

void DatabaseManager::GetWeeklyReward() {
  Send(url_g_weeklyreward, {{"tag", Prefs::GetString("tag")}}, [this](const BackendTransport::Answer& a) {
    if (a.ok)
      HandleWeeklyReward(a.text);
    else
      kv::log_info("---- WEEKLY REWARD - Download FAILED: {}", a.error);
  });
}

void DatabaseManager::HandleWeeklyReward(const std::string& answer) {
  const std::optional<WeeklyRewardAnswer> reward = ParseWeeklyReward(answer);
  if (!reward) {
    kv::log_info("---- WEEKLY REWARD - unreadable answer: {}", answer);
    return;
  }
  // The two parts are independent: a new week zeroes the local weekly count even when there is no
  // reward, and the reward window needs an amount above zero.
  if (reward->newWeek) Prefs::SetInt(TicketManager::kTicketsWeekly, 0);
  if (reward->reward > 0) ShowWeeklyReward(reward->reward);
}

void DatabaseManager::UploadAll() {
  // The fields are collected at the moment of sending. In the start-up chain this is before the
  // resets answer arrives, so what that answer changes goes up with the next full upload.
  Send(url_u_all, FullStatistics(), [](const BackendTransport::Answer& a) {
    if (!a.ok) kv::log_info("---- ALL - Upload FAILED: {}", a.error);
  });
}

// ---- reactions to the chain

void DatabaseManager::ShowWeeklyReward(int reward) {
  if (WeeklyReward* window = weeklyReward.get()) window->SetReward(reward);
}

bool DatabaseManager::StartupSettled() {
  // Any one condition settles the start: access switched off, an outcome for the resets, a chain
  // waiting for its retry, or a transport that never answers. The result can turn false again,
  // because RetryChain clears uploadFailed while a new attempt is under way and resetsAnswered may
  // still be unset.
  return !allowAccess || resetsAnswered || uploadFailed || !BackendTransport::Of(world()).Answers();
}

void DatabaseManager::DailyReset() {
  // The scene may leave either callback empty, and calling an empty std::function throws, hence
  // the two checks.
  if (dailyTicket) dailyTicket();
  if (dailyBossManager) dailyBossManager();
}

void DatabaseManager::WeeklyReset() {
  // The permission is stored before the panel is told, so it holds even in a scene that has no
  // name panel.
  Prefs::SetInt(Stats::kChangeName, 1);
  if (PlayerNameSettingManager* names = playerNameSettingManager.get()) names->AllowNameChange();
}

// ---- operations other parts call

void DatabaseManager::Update_Tickets_DB(int /*additionalTickets*/, bool weekly) {
  addToWeekly = weekly;
  Send(url_u_tickets, {{"tag", Prefs::GetString("tag")}, {"tickets", Str(Prefs::GetInt(TicketManager::kTickets))}},
       [this](const BackendTransport::Answer& a) {
         if (!a.ok) {
           kv::log_info("---- TICKETS - Upload FAILED: {}", a.error);
           return;
         }
         // A "1" anywhere in the answer clears the weekly count, and the upload on the next line
         // then sends 0. Swapping the two lines would send the old week's count.
         if (a.text.find('1') != std::string::npos) Prefs::SetInt(TicketManager::kTicketsWeekly, 0);
         Update_WeeklyTickets_DB();
       });
}

void DatabaseManager::Update_WeeklyTickets_DB() {
  Send(url_u_tickets_weekly,
       {{"tag", Prefs::GetString("tag")}, {"tickets", Str(Prefs::GetInt(TicketManager::kTicketsWeekly))}},
       [](const BackendTransport::Answer& a) {
         if (!a.ok) kv::log_info("---- WEEKLY TICKETS - Upload FAILED: {}", a.error);
       });
}

void DatabaseManager::Update_Gametime_DB() {
  Send(url_u_gametime,
       {{"tag", Prefs::GetString("tag")},
        {"gametime", Str(Prefs::GetInt(Manager::kGameTime))},
        {"startups", Str(Prefs::GetInt(AppOpenData::kStartups))}},
       [](const BackendTransport::Answer& a) {
         if (a.ok)
           kv::log_info("---- Values - Upload COMPLETED");
         else
           kv::log_info("---- Values - Upload FAILED: {}", a.error);
       });
}

// Nothing is granted until the server has accepted the claim. A failed request leaves the tickets
// and the stored claim mark untouched, so the claim can be made again. The reward is captured by
// value because the answer comes long after this call has returned.
void DatabaseManager::Update_ClaimWeeklyReward_DB(int reward) {
  Send(url_u_weeklyreward, {{"tag", Prefs::GetString("tag")}}, [this, reward](const BackendTransport::Answer& a) {
    if (!a.ok) {
      kv::log_info("---- WEEKLY REWARD - Claim FAILED: {}", a.error);
      return;
    }
    if (TicketManager* tickets = Tickets(ticketManager)) tickets->AddTicket(reward, false);
    Prefs::SetInt(LeaderboardWeeklyManager::kWeeklyReward, 1);
    if (BossManager* bosses = BossManager::Instance()) bosses->ReceiveTickets_EffectOnly(reward);
  });
}

// The outcome reaches the panel in a later frame, or at once when Send returns 0. The panel is
// looked up anew each time, as it may be gone by the time of the answer.
void DatabaseManager::IsNameAvailable(const std::string& nameToCheck) {
  const auto notAvailable = [this] {
    PlayerNameSettingManager* names = playerNameSettingManager.get();
    if (names != nullptr) names->NameNotAvailable();
  };
  const RequestId sent =
      Send(url_g_checkname, {{"name", nameToCheck}}, [this, nameToCheck, notAvailable](const BackendTransport::Answer& a) {
        // A failed check counts as not available, which ends the panel's wait, and the banner, if
        // wired, tells the player why.
        if (!a.ok) {
          kv::log_info("---- NAME CHECK - FAILED: {}", a.error);
          notAvailable();
          if (warning) warning("No Internet Connection!");
          return;
        }
        PlayerNameSettingManager* names = playerNameSettingManager.get();
        if (names == nullptr) return;
        // Just the exact text "0" means the name is free; an empty or unexpected answer is treated
        // as taken.
        if (a.text == "0")
          names->NameAvailable(nameToCheck);
        else
          names->NameNotAvailable();
      });
  // NOTE: with access switched off no answer will come; the panel must not
  // wait for one forever.
  if (sent == 0) notAvailable();
}

// Both chain requests are dropped first: a name download still under way would write the server's
// old name over the new one in Prefs. Clearing uploadFailed stops a pending retry from starting
// the chain a second time.
void DatabaseManager::SetNewName() {
  Cancel(usersRequest_);
  Cancel(nameRequest_);
  uploadFailed = false;
  Startup();
}

void DatabaseManager::GetLeaderboardPlayers(LeaderboardManager* leaderboardManager, bool allTimeBoard) {
  // An earlier board request is dropped, so a late answer for the other board cannot fill the
  // screen after the player has switched.
  Cancel(leaderboardRequest_);
  // Going to the all-time board also gives up the weekly winners, which belong to the weekly view;
  // asking for the weekly board leaves that request running.
  if (allTimeBoard) Cancel(weeklyWinnersRequest_);
  allTime = allTimeBoard;
  kv::Ref<LeaderboardManager> screen(leaderboardManager);
  leaderboardRequest_ = Send(allTimeBoard ? url_g_topleaderboard : url_g_weeklyleaderboard, {},
                             [this, screen](const BackendTransport::Answer& a) {
                               leaderboardRequest_ = 0;
                               if (!a.ok) {
                                 kv::log_info("---- LEADERBOARD - Download FAILED: {}", a.error);
                                 return;
                               }
                               // The screen is held by a Ref and checked here because it may be
                               // closed before the answer comes. Text that is not the expected
                               // JSON parses to an empty list, and the screen is given that list.
                               if (LeaderboardManager* s = screen.get()) s->SetPlayers(ParseLeaderboard(a.text));
                             });
}

void DatabaseManager::GetMyLeaderboard(LeaderboardManager* leaderboardManager, bool allTimeBoard) {
  Cancel(myLeaderboardRequest_);
  if (allTimeBoard) Cancel(weeklyWinnersRequest_);
  allTime = allTimeBoard;
  kv::Ref<LeaderboardManager> screen(leaderboardManager);
  myLeaderboardRequest_ =
      Send(allTimeBoard ? url_g_myleaderboard : url_g_myweeklyleaderboard,
           {{"tag", Prefs::GetString("tag")}, {"tickets", Str(Prefs::GetInt(TicketManager::kTickets))}},
           [this, screen](const BackendTransport::Answer& a) {
             myLeaderboardRequest_ = 0;
             if (!a.ok) {
               kv::log_info("---- MY LEADERBOARD - Download FAILED: {}", a.error);
               return;
             }
             // "ERROR", an empty text or any other unreadable answer leaves the screen as it is,
             // without a log line.
             const std::optional<MyPlaceAnswer> mine = ParseMyPlace(a.text);
             if (!mine) return;
             if (LeaderboardManager* s = screen.get()) s->SetMyLeaderboard(mine->place, mine->tickets);
           });
}

void DatabaseManager::GetWeeklyWinnersLeaderboard(LeaderboardWeeklyManager* leaderboardWeeklyManager) {
  Cancel(weeklyWinnersRequest_);
  kv::Ref<LeaderboardWeeklyManager> panel(leaderboardWeeklyManager);
  weeklyWinnersRequest_ =
      Send(url_g_weeklywinners, {{"tag", Prefs::GetString("tag")}}, [this, panel](const BackendTransport::Answer& a) {
        weeklyWinnersRequest_ = 0;
        // Looked up before the outcome is examined, since both the failure path and the success
        // path need the panel, and it may be gone by now.
        LeaderboardWeeklyManager* p = panel.get();
        if (!a.ok) {
          kv::log_info("---- WEEKLY WINNERS - Download FAILED: {}", a.error);
          if (p != nullptr) p->DBFailed();
          return;
        }
        const std::optional<WeeklyWinnersAnswer> winners = ParseWeeklyWinners(a.text);
        if (!winners || p == nullptr) return;
        p->ManageWinners(winners->winners, winners->rewardAmount, winners->previousTickets);
      });
}

// The teammate and the mode are read from Prefs at the moment of the call, so both must be stored
// before it.
void DatabaseManager::Update_Online_Match() {
  Send(url_u_online_match,
       {{"p1", Prefs::GetString(PlayerNameSettingManager::kName)},
        {"p2", Prefs::GetString("online_teammate")},
        {"mode", Prefs::GetString("online_mode")}},
       [](const BackendTransport::Answer& a) {
         if (!a.ok) kv::log_info("---- ONLINE MATCH - Upload FAILED: {}", a.error);
       });
}

// Zeroes two counters in the store and sends nothing; the tag, name and tickets stay. The startups
// key still exists afterwards, so InitPlayerData does not raise it back to 1.
void DatabaseManager::ResetAllData() {
  Prefs::SetInt(Manager::kGameTime, 0);
  Prefs::SetInt(AppOpenData::kStartups, 0);
}

// ---- sending

DatabaseManager::RequestId DatabaseManager::Send(const std::string& url, BackendTransport::Fields fields,
                                                 std::function<void(const BackendTransport::Answer&)> done) {
  // With access off the callback never runs. A caller that has something waiting for the outcome
  // must check for 0, as IsNameAvailable does.
  if (!allowAccess) return 0;
  // NOTE: the answer may arrive after this manager is gone (a scene reload);
  // it is then dropped, since it would reach the old scene's objects.
  kv::Ref<DatabaseManager> self(this);
  // The check of self is what lets the callbacks in this class capture a plain this pointer; a
  // request posted around Send would lack that protection.
  return BackendTransport::Of(world()).Post(url, fields, [self, done = std::move(done)](const BackendTransport::Answer& a) {
    if (self.get() != nullptr) done(a);
  });
}

// Zero stands for no request, so cancelling twice or before the first send does nothing. Taking
// the id by reference clears the caller's field along with the request.
void DatabaseManager::Cancel(RequestId& id) {
  if (id != 0) BackendTransport::Of(world()).Cancel(id);
  id = 0;
}

// ---- the full statistics upload

BackendTransport::Fields DatabaseManager::FullStatistics() {
  BackendTransport::Fields f;
  // The stored key doubles as the form field's name, so renaming a key in Prefs would also rename
  // the field the server receives.
  const auto key = [&](const std::string& name) { f.emplace_back(name, Str(Prefs::GetInt(name))); };
  const auto flag = [&](const std::string& name, bool value) { f.emplace_back(name, Flag(value)); };
  const auto has = [](const std::string& name) { return Prefs::HasKey(name); };

  f.emplace_back("tag", Prefs::GetString("tag"));
  f.emplace_back("ver", Prefs::GetString("ver"));
  for (const char* k : {"appOpens", "gametime", "bossFight_1p", "bossFight_2p", "endless_1p", "endless_2p",
                        "versus_Plays", "dailyBoss_1p", "dailyBoss_2p", "online_bossFight", "online_versus"})
    key(k);
  for (int i = 1; i <= 10; ++i) key(Prefs::Key(Stats::kBoss, i, Stats::kRecord));
  for (const char* k : {"endless_record", "dailyBoss_Wins", "bossFight_revives", "endless_revives", "dailyBoss_revives"})
    key(k);

  // Read once, since this count decides several ownership flags below and is itself sent later as
  // watched_vip.
  const int vip = Prefs::GetInt(Stats::kVIP);
  static const char* const kBackgrounds[] = {"background_stripes", "background_shock",   "background_waves",
                                             "background_arrows",  "background_classic", "background_scale",
                                             "background_wiggly",  "background_pyramid", "background_crystal",
                                             "background_christmas"};
  // The position in the table gives the field number: entry 0, "background_stripes", becomes
  // number 1 and the last entry number 10. Reordering the table would report ownership under the
  // wrong number.
  for (int i = 1; i <= 10; ++i) flag(Prefs::Key("owned_background", i), has(kBackgrounds[i - 1]));
  // This one has no key of its own and follows from the count: 4 gives "0", 5 gives "1". Ships 9
  // and 10 and weapon 2 use the same limit.
  flag("owned_background11", vip > 4);
  flag("owned_background12", has("background_football"));
  flag("owned_background13", has("background_halloween"));
  // Usage starts at number 0 while ownership starts at 1, so there are fourteen usage fields for
  // thirteen ownership flags.
  for (int i = 0; i <= 13; ++i) key(Prefs::Key(Stats::kUsedBackground, i));

  const int fourSpecial = Prefs::GetInt("four_SpecialShip");
  // Ships 5 to 8 share one stored number, which is sent as it stands and not reduced to "0" or
  // "1".
  for (int i = 5; i <= 8; ++i) f.emplace_back(Prefs::Key("owned_ship", i), Str(fourSpecial));
  flag("owned_ship9", vip > 4);
  flag("owned_ship10", vip > 4);
  flag("owned_ship11", Prefs::GetInt("dailyBoss_Wins") > 0);
  for (int i : {12, 13, 14, 15}) flag(Prefs::Key("owned_ship", i), has(Prefs::Key("Spaceship_", i)));
  // Derived from the current ticket total: 149 gives "0" and 150 gives "1". Ship 19 works alike
  // from 200, so both flags would fall back if the stored total dropped.
  flag("owned_ship16", Prefs::GetInt(TicketManager::kTickets) > 149);
  for (int i : {17, 18}) flag(Prefs::Key("owned_ship", i), has(Prefs::Key("Spaceship_", i)));
  flag("owned_ship19", Prefs::GetInt(TicketManager::kTickets) > 199);
  flag("owned_ship20", has("Spaceship_All"));
  flag("owned_ship21", has("Spaceship_Halloween"));
  for (int i = 1; i <= 21; ++i) key(Prefs::Key(Stats::kUsedShip, i));

  flag("owned_upgrade_life", has("Upgrade_Life"));
  flag("owned_upgrade_weapon", has("Upgrade_Weapon"));
  flag("owned_upgrade_inactiveshots", has("Upgrade_Inactiveshots"));
  for (const char* k : {"used_upgrade_size", "used_upgrade_speed", "used_upgrade_life", "used_upgrade_weapon",
                        "used_upgrade_inactiveshots"})
    key(k);

  flag("owned_weapon2", vip > 4);
  for (int i : {3, 4, 5, 6}) flag(Prefs::Key("owned_weapon", i), has(Prefs::Key("Weapon_", i)));
  // Weapon 7 is tied to a ship key, so it is reported as owned together with that ship.
  flag("owned_weapon7", has("Spaceship_13"));
  flag("owned_weapon8", has("Weapon_8"));
  flag("owned_weapon9", has("Weapon_All"));
  for (int i = 1; i <= 9; ++i) key(Prefs::Key(Stats::kUsedWeapon, i));

  for (int i = 1; i <= 9; ++i) key(Prefs::Key("versus_Gun", i));
  for (const char* k : {"option_normal", "option_hard", "option_gamespeed", "option_playerswitch", "option_lastchance",
                        "option_sharedlife"})
    key(k);
  f.emplace_back("option_bestperformance", Str(Prefs::GetInt(Modifiers::kBestPerformance)));
  key("watched_dailyticket");
  key("watched_dailyboss");
  f.emplace_back("watched_vip", Str(vip));
  // One field for three counters: 2 boss fight, 1 endless and 0 daily boss revives are sent as 3.
  // The single counters have already gone up under their own names above.
  f.emplace_back("watched_revive", Str(Prefs::GetInt(Stats::kBossFightRevives) + Prefs::GetInt("endless_revives") +
                                       Prefs::GetInt("dailyBoss_revives")));
  key("received_dailyticket");
  for (int i = 1; i <= 10; ++i) key(Prefs::Key(Stats::kBoss, i, Stats::kRecordHard));
  for (const char* k : {"endless_record_hard", "dailyBoss_Tries_boss1", "dailyBoss_Tries_boss2", "dailyBoss_Wins_boss1",
                        "dailyBoss_Wins_boss2"})
    key(k);
  return f;
}
