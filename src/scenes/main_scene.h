#pragma once

#include <array>
#include <filesystem>

#include "scenes/match_scene.h"

namespace kv {
class Button;
class GameObject;
class Text;
class World;
}  // namespace kv
class BossFightManager;
class BossManager;
class BrickBreakerManager;
class DailyBossManager;
class DailyBossSchedule;
class EndlessManager;
class DefeatedManager;
class DailyTicket;
class RedeemCode;
class ShopBuyWindow;
class ExitApplication;
class Launcher_Online;
class MenuManager;
class Modifiers;
class PauseWindow;
class SpaceshipManager;
class UpgradeManager;
class VersusManager;
class OnlineMatch;
class VictoryManager;
class Warning;
class Window;

namespace korvane {

// The main scene as built: the match, the shell managers, the boss-fight
// screen of the menu and the match windows. Pointers live as long as the
// scene.
struct MainScene {
  MatchScene match;
  BossManager* roster = nullptr;
  BossFightManager* bossFight = nullptr;
  EndlessManager* endless = nullptr;
  DailyBossManager* daily = nullptr;
  DailyBossSchedule* dailySchedule = nullptr;
  kv::Button* dailyBack = nullptr;
  VersusManager* versus = nullptr;
  BrickBreakerManager* brickBreaker = nullptr;
  OnlineMatch* online = nullptr;
  UpgradeManager* upgrades = nullptr;
  Warning* warning = nullptr;
  PauseWindow* pauseWindow = nullptr;
  VictoryManager* victory = nullptr;
  DefeatedManager* defeat = nullptr;
  SpaceshipManager* redShip = nullptr;
  SpaceshipManager* blueShip = nullptr;
  Modifiers* modifiers = nullptr;
  kv::GameObject* menu = nullptr;  // the boss-fight screen
  Window* options = nullptr;
  kv::Button* optionsClose = nullptr;
  Window* statistics = nullptr;
  kv::Button* statisticsClose = nullptr;
  Window* vip = nullptr;
  kv::Button* vipClose = nullptr;
  Window* backgrounds = nullptr;
  kv::Button* backgroundsClose = nullptr;
  kv::Button* pauseButton = nullptr;
  kv::Button* resume = nullptr;
  // The carousel: screens and bar buttons by menu state, the quit prompt of
  // the back key.
  MenuManager* menus = nullptr;
  std::array<kv::GameObject*, 5> screens{};
  std::array<kv::Button*, 5> barButtons{};
  ExitApplication* exitApplication = nullptr;
  kv::GameObject* exitPrompt = nullptr;  // hidden until the back key opens it
  kv::Button* exitNo = nullptr;
  // The app manager's notices, hidden until shown at the start.
  kv::GameObject* updateNotice = nullptr;
  kv::Button* updateClose = nullptr;
  kv::GameObject* ratePrompt = nullptr;
  kv::Button* rateLater = nullptr;
  // The shop screen's buy window, daily ticket and redeem-code box.
  ShopBuyWindow* shopBuyWindow = nullptr;
  DailyTicket* dailyTicket = nullptr;
  RedeemCode* redeemCode = nullptr;
  Launcher_Online* lobby = nullptr;
};

// Object names the menu's and the windows' buttons carry (what a bot or a
// test presses).
namespace buttons {
inline constexpr const char* kOnePlayer = "1 Player";
inline constexpr const char* kTwoPlayers = "2 Players";
inline constexpr const char* kSharedLife = "Shared Life";
inline constexpr const char* kLastChance = "Last Chance";
inline constexpr const char* kNormal = "Normal";
inline constexpr const char* kHard = "Hard";
inline constexpr const char* kOptions = "Options";
inline constexpr const char* kOptionsClose = "Options Close";
inline constexpr const char* kStatistics = "Statistics";
inline constexpr const char* kStatisticsClose = "Statistics Close";
inline constexpr const char* kVip = "VIP";
inline constexpr const char* kWatchVip = "Watch VIP Video";
inline constexpr const char* kVipClose = "VIP Close";
inline constexpr const char* kBackgrounds = "Backgrounds";
inline constexpr const char* kBackgroundsClose = "Backgrounds Close";
inline constexpr const char* kRedReady = "Red Ready";
inline constexpr const char* kBlueReady = "Blue Ready";
inline constexpr const char* kPause = "Pause";
inline constexpr const char* kResume = "Resume";
inline constexpr const char* kExitToMenu = "Exit To Menu";
inline constexpr const char* kRevive = "Revive";
inline constexpr const char* kDefeatMenu = "Defeat Menu";
inline constexpr const char* kNoReviveMenu = "No Revive Menu";
inline constexpr const char* kVictoryMenu = "Victory Menu";
inline constexpr const char* kBarShop = "Bar Shop";
inline constexpr const char* kBarCreation = "Bar Creation";
inline constexpr const char* kBarBossFight = "Bar Boss Fight";
inline constexpr const char* kBarArena = "Bar Arena";
inline constexpr const char* kBarLeaderboards = "Bar Leaderboards";
inline constexpr const char* kExitYes = "Exit Yes";
inline constexpr const char* kExitNo = "Exit No";
inline constexpr const char* kUpdateOk = "Update OK";
inline constexpr const char* kRate = "Rate";
inline constexpr const char* kRateLater = "Rate Later";
inline constexpr const char* kEndless = "Endless";
inline constexpr const char* kEndlessHard = "Endless Hard";
inline constexpr const char* kDailyBoss = "Daily Boss Button";
inline constexpr const char* kDailyBossAdvert = "Daily Boss Advert";
inline constexpr const char* kDailyOnePlayer = "Daily 1 Player";
inline constexpr const char* kDailyTwoPlayers = "Daily 2 Players";
inline constexpr const char* kDailyNormal = "Daily Normal";
inline constexpr const char* kDailyHard = "Daily Hard";
inline constexpr const char* kDailyStart = "Daily Start";
inline constexpr const char* kDailyBack = "Daily Back";
inline constexpr const char* kVersus = "Versus";
inline constexpr const char* kBrickBreaker = "Brick Breaker";
inline constexpr const char* kRedVersusReady = "Red Versus Ready";
inline constexpr const char* kBlueVersusReady = "Blue Versus Ready";
inline constexpr const char* kRedVersusMenu = "Red Versus Menu";
inline constexpr const char* kBlueVersusMenu = "Blue Versus Menu";
inline constexpr const char* kShopTabShips = "Shop Tab Ships";
inline constexpr const char* kShopTabWeapons = "Shop Tab Weapons";
inline constexpr const char* kShopTabBackgrounds = "Shop Tab Backgrounds";
inline constexpr const char* kShopTabUpgrades = "Shop Tab Upgrades";
inline constexpr const char* kShopTabTokens = "Shop Tab Tokens";
// Shop tiles are "Shop Item " + the item's name ("Shop Item WASP").
inline constexpr const char* kShopItemPrefix = "Shop Item ";
inline constexpr const char* kShopBuy = "Shop Buy";
inline constexpr const char* kShopClose = "Shop Close";
inline constexpr const char* kDailyTicket = "Daily Ticket Button";
inline constexpr const char* kDailyTicketFree = "Daily Ticket Free";
inline constexpr const char* kDailyTicketVideo = "Daily Ticket Video";
inline constexpr const char* kDailyTicketClose = "Daily Ticket Close";
inline constexpr const char* kRedeemOpen = "Redeem Code Button";
inline constexpr const char* kRedeemField = "Redeem Code Field";
inline constexpr const char* kRedeemEnter = "Redeem Code Enter";
inline constexpr const char* kRedeemClose = "Redeem Code Close";
inline constexpr const char* kOnlineBossFight = "Online Boss Fight";
inline constexpr const char* kOnlineArena = "Online Arena";
inline constexpr const char* kOnlineBack = "Online Back";
inline constexpr const char* kOnlineWarningOk = "Online Warning OK";
inline constexpr const char* kFilterBossFight = "Filter Boss Fight";
inline constexpr const char* kFilterVersus = "Filter Versus";
inline constexpr const char* kCreateBossFightRoom = "Create Boss Fight Room";
inline constexpr const char* kCreateVersusRoom = "Create Versus Room";
inline constexpr const char* kLeaveRoom = "Leave Room";
// Every room of the lobby's lists, made from the "Room Entry" template; a
// press joins the first one shown.
inline constexpr const char* kRoomEntry = "Room Entry(Clone)";
// Shoot buttons: "Red Shoot Left", "Red Shoot Right", "Blue Shoot Left", ...
// Upgrade cards: "Red Upgrade Size", "Blue Upgrade Life", ...
}  // namespace buttons

inline constexpr const char* kBonusLifeTemplate = "Bonus Life";

// Builds scene 1 into the current scene of `world`: the match part, the
// bosses and their roster, the shell managers, the menu's boss-fight screen
// and the windows of a match. Throws ContentError when data/ is wrong.
MainScene BuildMain(kv::World& world, const std::filesystem::path& dataDir = DefaultDataDir());

// The scene builder for scene 1.
void BuildMainScene(kv::World& world);

}  // namespace korvane
