/*
 * Builds the upgrade screen: the shades, and for each player a half with a title, a time text and
 * a row of cards. BuildUpgradeScreen creates the UpgradeManager first, then BuildUpgradeSide runs
 * once for each player and fills the manager's red or blue fields. The players and ships are
 * dereferenced on the way, so they have to be in the scene before this runs.
 */
#include <array>
#include <string>

#include "economy/SpaceshipManager.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/world.h"
#include "modes/Upgrade.h"
#include "modes/UpgradeManager.h"
#include "players/Player.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

// The texts of the cards.
struct CardText {
  UpgradeType type;
  const char* title;
  const char* caption;
  const char* pref;  // the shop's key; null: unlocked from the start
};
// Both sides build their cards in this order, so an index means the same type in upgradesRed and
// upgradesBlue. The keys are shared with the shop: keep their spelling, which can differ from the
// type's name, as in Upgrade_Inactiveshots.
constexpr std::array<CardText, 5> kCards = {{
    {UpgradeType::Size, "SIZE", "smaller ship", nullptr},
    {UpgradeType::Speed, "SPEED", "faster ship", nullptr},
    {UpgradeType::Life, "LIFE", "one more life", "Upgrade_Life"},
    {UpgradeType::Weapon, "WEAPON", "faster reload", "Upgrade_Weapon"},
    {UpgradeType::InactiveShots, "SHIELD FIRE", "fire while hit", "Upgrade_Inactiveshots"},
}};

// One card; choosing it applies its effect to the player.
Upgrade* BuildCard(const ui::Kit& ui, kv::GameObject* row, const std::string& side, const CardText& text, bool isRed) {
  const ui::Kit face = ui.On(kUpgradeLayer + 1);
  const ui::Kit captions = ui.On(kUpgradeLayer + 2);
  kv::GameObject* card = ui.Node(row, side + " Upgrade " + std::string(ToString(text.type)));
  face.Panel(card, {190.0f, 260.0f}, isRed ? ui::kRed : ui::kBlue, "button")->raycast_target = true;
  captions.Caption(card, text.title, 36.0f, ui::kWhite, {0.0f, 50.0f});
  captions.Caption(card, text.caption, 22.0f, ui::kWhite, {0.0f, -30.0f});
  // The lock lies one layer above the captions, and its own texts one above that, so while it
  // shows it covers the card's full 190 by 260 face.
  kv::GameObject* lock = ui.Node(card, "Lock");
  ui.On(kUpgradeLayer + 3).Panel(lock, {190.0f, 260.0f}, ui::kNavy.with_alpha(0.8f), "");
  const ui::Kit lockText = ui.On(kUpgradeLayer + 4);
  lockText.Caption(lock, "LOCKED", 32.0f, ui::kGold, {0.0f, 40.0f})->order_in_layer = 6;
  // Why, and where to go: the warning a press of it gives.
  lockText.Caption(lock, "Unlock in", 24.0f, ui::kWhite, {0.0f, -15.0f})->order_in_layer = 6;
  lockText.Caption(lock, "the Shop", 24.0f, ui::kWhite, {0.0f, -45.0f})->order_in_layer = 6;
  kv::GameObject* effectObject = ui.Node(card, "Effect");
  auto* upgrade = card->add_component<Upgrade>();
  upgrade->upgradeType = text.type;
  // A null key means unlocked by default, and is stored as an empty string rather than as a null
  // pointer.
  upgrade->unlockedByDefault = text.pref == nullptr;
  upgrade->upgradePref = text.pref != nullptr ? text.pref : "";
  upgrade->lockObject = lock;
  // Two buttons with separate jobs: this one is handed to the Upgrade as its selectEffect and gets
  // no listener here, while the one on the card itself passes a press to SelectUpgrade.
  upgrade->selectEffect = effectObject->add_component<kv::Button>();
  card->add_component<kv::Button>()->on_click.add_listener(ui::Calls(upgrade, &Upgrade::SelectUpgrade));
  return upgrade;
}

// One side of the upgrade screen; Blue's is turned half a turn.
void BuildUpgradeSide(const ui::Kit& ui, kv::GameObject* parent, UpgradeManager& manager, bool isRed, Player& player,
                      SpaceshipManager& ship) {
  const std::string side = isRed ? "Red" : "Blue";
  const ui::Kit captions = ui.On(kUpgradeLayer + 2);
  // The half is turned as a whole, so offsets inside it are written once, as its player sees them.
  // The title's 230 ends up at -420 + 230 = -190 for Red and at 420 - 230 = 190 for Blue.
  kv::GameObject* half = ui.Node(parent, side + " Upgrades", {0.0f, isRed ? -420.0f : 420.0f}, isRed ? 0.0f : 180.0f);
  const ui::WindowParts<Window> window = ui.MakeWindow(half, side + " Upgrade Window");
  (isRed ? manager.windowRed : manager.windowBlue) = window.window;

  // The captions fade in with the window.
  kv::GameObject* texts = ui.Node(half, side + " Captions");
  // No navy outline: while they fade in, an outline would darken them to
  // black on the navy shade.
  kv::Text* title = captions.Caption(texts, "CHOOSE AN UPGRADE", 54.0f,
                                     (isRed ? ui::kRedLight : ui::kBlueLight).with_alpha(0.0f), {0.0f, 230.0f});
  // Above the title, towards the middle: under the cards it sat on the ship.
  kv::Text* time = captions.Caption(texts, "", 64.0f, ui::kWhite.with_alpha(0.0f), {0.0f, 320.0f});
  for (kv::Text* t : {title, time}) t->outline_width = 0.0f;
  (isRed ? manager.redTexts : manager.blueTexts) = {title, time};
  (isRed ? manager.timeRed : manager.timeBlue) = time;
  (isRed ? manager.redTextsParent : manager.blueTextsParent) = texts;

  kv::GameObject* rowObject = ui.Node(window.content, side + " Card Row");
  auto* row = rowObject->add_component<kv::LayoutRow>();
  row->spacing = UpgradeManager::kNarrowSpacing;
  (isRed ? manager.redUpgradesParent : manager.blueUpgradesParent) = row;

  // This has to be a reference: with a copy the cards would never reach the manager's list.
  auto& cards = isRed ? manager.upgradesRed : manager.upgradesBlue;
  for (const CardText& text : kCards) {
    Upgrade* upgrade = BuildCard(ui, rowObject, side, text, isRed);
    window.window->buttons.emplace_back(upgrade->get_component<kv::Button>());
    // Runs once BuildCard has set the type, the key and the selectEffect.
    Upgrade::BindEffect(*upgrade, player, &ship, manager, isRed);
    cards.emplace_back(upgrade);
  }
}

// A full-width shade of the upgrade screen, clear until the screen dims the arena.
kv::Image* BuildShade(const ui::Kit& ui, kv::GameObject* parent, const char* name, glm::vec2 at, float height) {
  return ui.Panel(ui.Node(parent, name, at), {kv::kCanvasWidth, height}, ui::kNavy.with_alpha(0.0f), "");
}

}  // namespace

void BuildUpgradeScreen(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  const ui::Kit screen = ui.On(kUpgradeLayer);
  kv::GameObject* upgradeObject = screen.Node(windows, "Upgrade Screen");
  UpgradeManager* upgrades = upgradeObject->add_component<UpgradeManager>();
  scene.upgrades = upgrades;
  upgrades->windowHider = BuildShade(screen, upgradeObject, "Upgrade Blocker", {0.0f, 0.0f}, kv::kCanvasHeight);
  // The shades are 900 high and centred 420 from the middle, so Red's reaches up to 30 and Blue's
  // down to -30. They overlap by 60 and leave no gap between the halves.
  kv::Image* shade = BuildShade(screen, upgradeObject, "Upgrade Shade", {0.0f, -420.0f}, 900.0f);
  kv::Image* shadeBlue = BuildShade(screen, upgradeObject, "Upgrade Shade Blue", {0.0f, 420.0f}, 900.0f);
  upgrades->images = {shade, shadeBlue};
  BuildUpgradeSide(screen, upgradeObject, *upgrades, true, *scene.match.red, *scene.redShip);
  BuildUpgradeSide(screen, upgradeObject, *upgrades, false, *scene.match.blue, *scene.blueShip);
}

}  // namespace korvane::main_scene
