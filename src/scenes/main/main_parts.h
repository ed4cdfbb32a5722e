#pragma once

#include <vector>

#include "scenes/main_scene.h"
#include "scenes/ui/kit.h"
#include "scenes/ui/selection_page.h"

class BossFightInfo;
class BrickBreakerManager;
class DrawingLayer;
class Launcher_Online;
class Manager;
class ProgressionBar;
class SelectableList;
class TicketManager;
class VersusManager;
class OnlineMatch;
class BossManager;
class WeaponManager;
class GameModeManager;
namespace kv {
class Animator;
class Button;
class Image;
class Text;
}  // namespace kv
struct VersusWeaponContent;

// The builders of the main scene, called in this order by BuildMain.
namespace korvane::main_scene {

// Drawing layers above the match (which ends at 22), back to front.
enum Layer : int {
  kSelectionLayer = 200,
  kUpgradeLayer = 300,
  kPauseButtonLayer = 320,
  kEndLayer = 330,
  kPauseLayer = 350,
  kMenuLayer = 400,
  // The backend's menu buttons sit just above the menu's own (400-402), the
  // options window above every button, and the backend's panels above it.
  kMenuBackendLayer = 403,
  // The bottom bar of the carousel (its buttons and titles one and two up).
  kBottomBarLayer = 410,
  kOptionsLayer = 420,
  kMenuPanelLayer = 430,
  kWarningLayer = 450,
};

// The object template of the bonus life that drifts through the arena.
void RegisterBonusLife(kv::World& world);

// The shell's object: statistics, the app manager, currencies, music and
// sounds, performance and adverts.
struct Shell {
  kv::GameObject* app = nullptr;
  TicketManager* tickets = nullptr;
};
Shell BuildShell(kv::World& world);

// The ships' spaceship managers, the boss-fight mode and the layer of the
// movement buttons it lifts over the windows.
void BuildBossFightMode(kv::World& world, MainScene& scene);

// The parent of every window of a match, above the arena.
kv::GameObject* BuildMatchWindows(kv::World& world, MainScene& scene);

// The stored keys of each player's last ship and weapon, chosen again when
// the scene loads if still unlocked.
inline constexpr const char* kShipChoiceRedKey = "menu_ship_red";
inline constexpr const char* kShipChoiceBlueKey = "menu_ship_blue";
inline constexpr const char* kWeaponChoiceRedKey = "menu_weapon_red";
inline constexpr const char* kWeaponChoiceBlueKey = "menu_weapon_blue";

// Dresses every entry of both players' ship and weapon lists as a cell of
// the selection panels; a tap on a cell chooses it and stores the choice.
void DecorateSelectionEntries(const ui::Kit& ui, const MatchScene& match);

// One player's ship row at `shipsAt` on `panel`, the weapon row below it
// when `withWeapons`, and the switch that puts owned entries first.
struct PlayerRows {
  ui::SelectionPage* ships = nullptr;
  ui::SelectionPage* weapons = nullptr;
};
PlayerRows BuildPlayerRows(const ui::Kit& ui, kv::GameObject* panel, const MatchScene& match, bool isRed,
                           glm::vec2 shipsAt, bool withWeapons);

// Both players' ship and weapon panels with their ready buttons.
void BuildSelectionPanels(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The window of the background list and the button on `parent` (a menu
// screen) at `buttonAt` that opens it.
struct BackgroundParts {
  Window* window = nullptr;
  kv::Button* open = nullptr;
  kv::Button* close = nullptr;
};
BackgroundParts BuildBackgroundWindow(const ui::Kit& ui, kv::GameObject* parent, const MatchScene& match,
                                      glm::vec2 buttonAt);

// Chooses a player's stored ship and weapon again, if still unlocked.
void RestoreChoices(SelectableList* ships, SelectableList* weapons, bool isRed);

// The marks of a player on their last chance.
void BuildLastChanceMarks(const ui::Kit& ui, kv::GameObject* windows, BossFightManager& mode);

// The upgrade cards of both players between levels.
void BuildUpgradeScreen(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The pause window, the pause button, the 3-2-1 before play goes on and a
// new player's controls hint.
void BuildPause(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The victory and defeat screens.
void BuildEndScreens(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// One versus shoot button with its cooldown display: the bar empties as the
// weapon reloads, the seconds left above it, "Shoot!" once ready, and the
// place of the hand's weapon icon. A press fires that colour's hand through
// the current mode. The button starts hidden.
struct ShootButtonParts {
  kv::Animator* animator = nullptr;
  kv::Button* button = nullptr;
  kv::GameObject* cooldown = nullptr;
  kv::Text* timer = nullptr;
  kv::Image* bar = nullptr;
  kv::Text* ready = nullptr;
  kv::GameObject* icon = nullptr;
};
ShootButtonParts BuildShootButtonParts(const ui::Kit& ui, kv::GameObject* parent, bool isRed, bool isLeft, bool atTop,
                                       GameModeManager* modes);

// The versus mode: its weapons on both ships, the two selection steps, the
// four shoot buttons with their cooldowns, the speed dots and a victory
// screen on each side.
VersusManager* BuildVersus(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The arena screen of the carousel: the versus start and its win counters,
// and the lock on the bar's `barButton`. Returns the button that holds what
// opening the arena does, pressed once the lock lets it.
kv::Button* BuildArenaScreen(const ui::Kit& ui, kv::GameObject* screen, VersusManager* mode, kv::Button* pause,
                             kv::Button* barButton, kv::GameObject* keeper);

// The brick breaker: its two maps from data/brickbreaker (bricks, tokens
// and the core), the ball weapon's entry of each player and the countdown.
// Throws ContentError when a map is wrong.
BrickBreakerManager* BuildBrickBreaker(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene,
                                       const std::filesystem::path& dataDir);

// The brick breaker's entry on the arena screen, under the arena's lock.
void BuildBrickBreakerEntry(const ui::Kit& ui, kv::GameObject* screen, BrickBreakerManager* mode, kv::Button* pause);

// Online play: its screens over the menu (connecting, the lobby with its
// room lists, the room), the room manager that starts the match on both
// devices, and an ONLINE entry on the boss-fight and the arena screens.
// Needs the carousel's screens.
Launcher_Online* BuildOnline(const ui::Kit& ui, MainScene& scene);

// The online boss fight and versus: the match's side of the room, its
// modes and roster, ready buttons and movement relays, and the networked
// templates (the two ships, their creator and the ten bosses).
OnlineMatch* BuildOnlineMatch(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);
void RegisterOnlineTemplates(kv::World& world, const MatchScene& match, const BossManager& roster);

// The one-line warning banner.
// A hand's versus weapons under a ship, the default first, as
// data/versus_weapons.json lists them; the hand's container is returned.
kv::GameObject* BuildVersusHand(kv::World& world, kv::GameObject* ship, WeaponManager* weapons, bool isLeft,
                                const std::vector<VersusWeaponContent>& list);

// The online boss fight and versus: the match's side of the room, its
// modes and roster, ready buttons and movement relays, and the networked
// templates (the two ships, their creator and the ten bosses).
OnlineMatch* BuildOnlineMatch(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);
void RegisterOnlineTemplates(kv::World& world, const MatchScene& match, const BossManager& roster);

void BuildWarningBanner(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The boss-fight screen of the menu: records, balances and coupon progress,
// players, lives options and difficulty. Returns the record panel that opens
// once the scene is built.
BossFightInfo* BuildBossFightMenu(const ui::Kit& ui, MainScene& scene, const Shell& shell);

// The endless and daily boss modes, the endless buttons and record on the
// boss-fight screen, the daily button's three views and the daily window.
void BuildEndlessAndDaily(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene);

// The options window on the boss-fight screen and the button that opens it;
// the options themselves live on the shell's object.
void BuildOptions(const ui::Kit& ui, MainScene& scene, const Shell& shell);

// The carousel of the menu's five screens around the boss-fight screen, its
// bottom bar, the back key of each screen and the quit prompt it opens on
// the boss-fight screen. The leaderboards screen is left to fill by whoever
// holds the leaderboards.
void BuildCarousel(const ui::Kit& ui, MainScene& scene, const Shell& shell);

// The carousel's shop screen: the catalogue of data/shop.json in a tab per
// kind with its buy window, the daily ticket and its window, the two reset
// timers and the redeem-code window (codes from data/redeem_codes.json).
void BuildShopScreen(const ui::Kit& ui, MainScene& scene, const Shell& shell, const std::filesystem::path& dataDir);

// A segmented bar (ProgressionBar) of `segments` parts, 5 bar units of
// `unit` canvas units long: its back, its fill growing from the left and the
// marks between the parts, one and two layers up.
struct BarLook {
  float unit = 64.0f;
  int segments = 20;
  kv::Color back;
  kv::Color fill;
  float markWidth = 2.0f;
};
ProgressionBar* BuildProgressionBar(const ui::Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                                    const BarLook& look);

// The spaceship editor on the carousel's creation screen: the balance of
// tokens, the grid, its tools and stat upgrades, the saved ship's picture,
// and the custom ship's look and entries in the match and its lists.
void BuildSpaceshipCreation(const ui::Kit& ui, kv::GameObject* screen, MainScene& scene, const Shell& shell);

// The arena's map list on its screen: MapManager, filled each time
// `openArena` is pressed, and LoadMap on `keeper` to restore the last choice.
void BuildArenaMaps(const ui::Kit& ui, kv::GameObject* screen, kv::Button* openArena, kv::GameObject* keeper);

// The app manager's notices on the boss-fight screen: the update notice, the
// rating prompt and the version label.
void BuildNotices(const ui::Kit& ui, MainScene& scene, const Shell& shell);

// The statistics window and the button that opens it, on `parent` (a menu
// screen) at `buttonAt`.
struct StatisticsParts {
  Window* window = nullptr;
  kv::Button* open = nullptr;
  kv::Button* close = nullptr;
};
StatisticsParts BuildStatistics(const ui::Kit& ui, kv::GameObject* parent, glm::vec2 buttonAt);

// The VIP window (five rewarded videos, each paying tickets; the other
// game's advert for a VIP) and the button that opens it, on `parent` at
// `buttonAt`. Hands the panel and its readiness faces to the shell's
// advertisement manager.
struct VipParts {
  Window* window = nullptr;
  kv::Button* open = nullptr;
  kv::Button* close = nullptr;
};
VipParts BuildVipPanel(const ui::Kit& ui, const Shell& shell, kv::GameObject* parent, glm::vec2 buttonAt);

// The stored keys of the menu's last choices, so that a match or a restart
// brings the players back to the same set-up.
inline constexpr const char* kMenuSoloKey = "menu_solo";
inline constexpr const char* kMenuSharedLifeKey = "menu_sharedlife";
inline constexpr const char* kMenuLastChanceKey = "menu_lastchance";

// The object whose start selects the first ship on both players once every
// component has started, and restores the menu's last choices.
kv::GameObject* BuildStart(kv::World& world, MainScene& scene);

}  // namespace korvane::main_scene
