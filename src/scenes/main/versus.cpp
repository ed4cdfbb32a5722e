/*
 * Builds the versus mode: the weapons of each hand, the ship and weapon selection steps, the shoot
 * buttons, speed dots, fight texts and victory screens, and the arena screen that leads to it.
 * BuildVersus creates the VersusManager and stores the parts in it, in the speed manager and in
 * the players' weapon managers. BuildArenaScreen takes a VersusManager, and its PLAY button calls
 * SetVersus on it. Shoot buttons come in two steps: BuildShootButtonParts makes the display and
 * the press, then BuildShootButton ties them to a weapon manager and to keys.
 */
#include <string>
#include <vector>

#include "core/GameModeManager.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/PauseWindow.h"
#include "modes/VictoryManager.h"
#include "players/KeyBindings.h"
#include "players/Player.h"
#include "scenes/main/main_parts.h"
#include "shell/KeyInvokeButton.h"
#include "versus/ArenaButton.h"
#include "versus/VersusManager.h"
#include "versus/VersusSpeedManager.h"
#include "versus/VersusWeapons.h"
#include "weapons/WeaponManager.h"

namespace korvane::main_scene {

namespace {

constexpr int kDots = 5;
// Distances from the middle of the screen; BuildShootButtonParts picks the signs from the hand and
// the end of the screen.
constexpr float kShootX = 390.0f;
constexpr float kShootY = 520.0f;
constexpr glm::vec2 kShootSize = {230.0f, 150.0f};


// A tap on a hand's entry moves to the next weapon of that hand's list.
void NextGun(WeaponManager* weapons, bool isLeft, kv::Text* label) {
  auto& list = isLeft ? weapons->weapons_versus_L : weapons->weapons_versus_R;
  Weapon_VS* current = (isLeft ? weapons->selectedVSWeapon_L : weapons->selectedVSWeapon_R).get();
  // Must come before the modulo and the list[next] below, which need at least one entry.
  if (list.empty()) return;
  // Stays 0 if the current weapon matches no entry, so the first one is chosen. With three weapons
  // and the last one selected, i = 2 gives (2 + 1) % 3 = 0 and the choice wraps round; a list of
  // one chooses the same weapon again.
  std::size_t next = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == current) next = (i + 1) % list.size();
  Weapon_VS* chosen = list[next].get();
  // A null entry leaves both the label and the selection as they were.
  if (chosen == nullptr) return;
  // The number shown is the weapon's id from the content, not its place in the list, and the same
  // id goes to SelectWeapon_VS.
  label->set_text("GUN " + std::to_string(chosen->id));
  weapons->SelectWeapon_VS(chosen->id, isLeft, &label->game_object());
}

// A local shoot button: the display's parts wired to its weapon manager and
// its key.
kv::Animator* BuildShootButton(const ui::Kit& ui, kv::GameObject* parent, WeaponManager* weapons, bool isRed,
                               bool isLeft, GameModeManager* modes) {
  // Blue faces down the screen: its left hand is on the screen's right.
  const ShootButtonParts parts = BuildShootButtonParts(ui, parent, isRed, isLeft, !isRed, modes);
  // Each binding of this side and hand adds a component of its own, so a hand can have several
  // keys, and a hand without a binding has none.
  for (const keys::ShootBinding& key : keys::kVersusShoot)
    if (key.isRed == isRed && key.isLeft == isLeft)
      parts.button->game_object().add_component<KeyInvokeButton>()->keyCode = key.key;
  weapons->SetVSCooldowns(isLeft, parts.cooldown, parts.timer, parts.bar, parts.ready);
  (isLeft ? weapons->versusIconLeft : weapons->versusIconRight) = parts.icon;
  return parts.animator;
}

// A selection panel of one player in the look of the boss fight's: the
// step's entries and a ready button; Blue's is turned half a turn.
kv::Animator* BuildStepPanel(const ui::Kit& ui, kv::GameObject* parent, bool isRed, bool ships, VersusManager* mode,
                             const MatchScene& match) {
  WeaponManager* weapons = isRed ? match.redWeapons : match.blueWeapons;
  const std::string side = isRed ? "Red" : "Blue";
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  const ui::Kit entries = ui.On(kSelectionLayer + 1);
  const ui::Kit icons = ui.On(kSelectionLayer + 2);
  kv::GameObject* panel = ui.Node(parent, side + (ships ? " Versus Ship" : " Versus Weapons"),
                                  {0.0f, isRed ? -300.0f : 300.0f}, isRed ? 0.0f : 180.0f);
  panel->add_component<kv::CanvasGroup>();
  // The panel gets a window's animator states but no Window component; VersusManager holds the
  // animator itself.
  auto* animator = panel->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  if (ships) {
    // The player's whole ship list, the one the boss fight's panel shows.
    ui.Panel(panel, {1050.0f, 400.0f}, ui::kPanel.with_alpha(0.94f));
    BuildPlayerRows(entries, panel, match, isRed, {0.0f, 50.0f}, false);
  } else {
    ui.Panel(panel, {620.0f, 420.0f}, ui::kPanel.with_alpha(0.92f));
    for (bool left : {true, false}) {
      // Measured in the panel's own space. Blue's panel is turned half a turn, so the left gun
      // still lies on the left as Blue sees it.
      const float x = left ? -150.0f : 150.0f;
      ui.Caption(panel, left ? "LEFT GUN" : "RIGHT GUN", 36.0f, color, {x, 150.0f});
      // Made without an action, because the listener below needs the label, and the label needs
      // this entry as its parent.
      kv::Button* entry = entries.PanelButton(side + (left ? " Versus Left" : " Versus Right"), panel, {x, 30.0f},
                                              {200.0f, 160.0f}, "", color.with_alpha(0.35f), nullptr);
      kv::Text* label = icons.Caption(&entry->game_object(), "GUN 1", 44.0f, ui::kWhite);
      kv::Ref<kv::Text> labelRef = label;
      // The label is looked up through its Ref at each press and skipped if it is gone. The weapon
      // manager is captured as a plain pointer, so it has to live as long as the entry.
      entry->on_click.add_listener([weapons, left, labelRef] {
        if (kv::Text* l = labelRef.get()) NextGun(weapons, left, l);
      });
      ui.Caption(panel, "tap to change", 22.0f, ui::kDim, {x, -60.0f});
    }
  }
  // The ship and the weapon panel use the same button name and the same call, which carries just
  // the side. Which step a press finishes has to come from the manager's own state.
  entries.Button(panel, isRed ? buttons::kRedVersusReady : buttons::kBlueVersusReady,
                 {0.0f, ships ? -150.0f : -160.0f}, {300.0f, ships ? 76.0f : 90.0f}, "READY", color,
                 ui::Calls(mode, &VersusManager::PlayerReady, isRed));
  return animator;
}

// One player's end screen, with two levels switched off: the whole object and, inside it, the
// title. Activating the object alone does not bring up the title; duoObject has to be activated as
// well.
VictoryManager* BuildSideVictory(const ui::Kit& ui, kv::GameObject* windows, bool isRed) {
  kv::GameObject* object =
      ui.Node(windows, isRed ? "Red Victory Screen" : "Blue Victory Screen", {0.0f, 0.0f}, isRed ? 0.0f : 180.0f);
  auto* victory = object->add_component<VictoryManager>();
  kv::GameObject* title = ui.Node(object, "Victory Duo", {0.0f, -200.0f});
  ui.Caption(title, "VICTORY", 150.0f, ui::kGold);
  ui.Caption(title, isRed ? "RED WINS" : "BLUE WINS", 54.0f, isRed ? ui::kRed : ui::kBlue, {0.0f, -110.0f});
  title->set_active(false);
  victory->duoObject = title;
  const ui::WindowParts<Window> back = ui.MakeWindow(object, "Back To Menu Window", {0.0f, -560.0f});
  ui.Panel(back.content, {560.0f, 220.0f}, ui::kPanel);
  back.window->buttons.emplace_back(ui.On(kEndLayer + 1).Button(
      back.content, isRed ? buttons::kRedVersusMenu : buttons::kBlueVersusMenu, {0.0f, 0.0f}, {420.0f, 110.0f},
      "MENU", isRed ? ui::kRed : ui::kBlue, ui::Calls(victory, &VictoryManager::BackToMenu)));
  victory->backToMenuWindow = back.window;
  object->set_active(false);
  return victory;
}

void BuildSpeedDots(const ui::Kit& ui, kv::GameObject* windows, VersusSpeedManager* speed) {
  kv::GameObject* levels = ui.Node(windows, "Versus Speed", {-480.0f, 0.0f});
  for (int i = 0; i < kDots; ++i) {
    // Centres the column on its parent: with five dots the first lies at (0 - 2) * 56 = -112, the
    // third at 0 and the fifth at 112. The dots list therefore runs from the bottom up.
    const float y = (static_cast<float>(i) - (kDots - 1) * 0.5f) * 56.0f;
    speed->dots.emplace_back(ui.Panel(ui.Node(levels, "Dot " + std::to_string(i + 1), {0.0f, y}), {34.0f, 34.0f},
                                      ui::kGold.with_alpha(0.15f), "banner_dot"));
  }
  speed->levels = levels;
  levels->set_active(false);
}

}  // namespace

// Makes the display of one shoot button without tying it to a weapon manager or a key, so the
// caller has to connect the returned cooldown, bar, texts and icon.
ShootButtonParts BuildShootButtonParts(const ui::Kit& ui, kv::GameObject* parent, bool isRed, bool isLeft, bool atTop,
                                       GameModeManager* modes) {
  const std::string name = std::string(isRed ? "Red" : "Blue") + (isLeft ? " Shoot Left" : " Shoot Right");
  // A button at the top is turned to face its player: its left hand lies on
  // the screen's right.
  const float x = isLeft != atTop ? -kShootX : kShootX;
  const float y = atTop ? kShootY : -kShootY;
  ShootButtonParts parts;
  // The holder carries the position and the turn, so the offsets below are the same at both ends:
  // the hand's name under the button and the icon over it, as the player sees them.
  kv::GameObject* holder = ui.Node(parent, name + " Holder", {x, y}, atTop ? 180.0f : 0.0f);
  holder->add_component<kv::CanvasGroup>();
  parts.animator = holder->add_component<kv::Animator>();
  Window::AddWindowStates(*parts.animator);
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  // Captured as a Ref and read at each press, so a press without a manager does nothing.
  kv::Ref<GameModeManager> modesRef = modes;
  std::function<void()> shoot = [modesRef, isRed, isLeft] {
    GameModeManager* m = modesRef.get();
    if (m == nullptr) return;
    if (isRed) m->VersusShoot_Red(isLeft);
    else m->VersusShoot_Blue(isLeft);
  };
  parts.button = ui.PanelButton(name, holder, {0.0f, 0.0f}, kShootSize, "", color.with_alpha(0.55f), shoot);
  // Layers are counted from the caller's kit, which keeps the order at any starting layer: the
  // button, then the bar, name and icon, then the cooldown texts.
  const ui::Kit top = ui.On(ui.layer() + 1);
  parts.cooldown = top.Node(holder, "Cooldown");
  parts.bar = top.Box("Cooldown Bar", parts.cooldown, {0.0f, 0.0f}, kShootSize, ui::kNavy.with_alpha(0.7f));
  // Fills from the bottom up and starts full; an amount of 0.25 would show the lowest quarter.
  parts.bar->fill_method = kv::FillMethod::Vertical;
  parts.bar->fill_origin = kv::FillOrigin::Bottom;
  parts.bar->fill_amount = 1.0f;
  // The timer and the ready text share one spot and would overlap if both had words, so both start
  // empty. They lie under the cooldown node with the bar, and switching that node off hides all
  // three.
  parts.timer = ui.On(ui.layer() + 2).Caption(parts.cooldown, "", 54.0f, ui::kWhite, {0.0f, 0.0f});
  parts.ready = ui.On(ui.layer() + 2).Caption(parts.cooldown, "", 44.0f, ui::kGold, {0.0f, 0.0f});
  top.Caption(holder, isLeft ? "LEFT" : "RIGHT", 24.0f, ui::kWhite, {0.0f, -kShootSize.y * 0.5f - 22.0f});
  // The icon of the hand's weapon, placed by the weapon choice.
  parts.icon = top.Node(holder, "Icon", {0.0f, kShootSize.y * 0.5f + 40.0f});
  // Hides everything built above at once; the button cannot show until its holder is activated.
  holder->set_active(false);
  return parts;
}

// A hand's weapons: a container under the ship whose children carry them,
// the default first, as data/versus_weapons.json lists them.
kv::GameObject* BuildVersusHand(kv::World& world, kv::GameObject* ship, WeaponManager* weapons, bool isLeft,
                                const std::vector<VersusWeaponContent>& list) {
  kv::GameObject* hand = world.create_object(isLeft ? "VS Weapons L" : "VS Weapons R", ship);
  for (const VersusWeaponContent& content : list) {
    // This runs once for each hand, so a weapon allowed in both gets a separate object and
    // component in each, and one allowed in neither is skipped both times.
    if (!(isLeft ? content.left : content.right)) continue;
    kv::GameObject* object = world.create_object("Weapon VS " + std::to_string(content.id), hand);
    Weapon_VS* weapon = AddVersusWeapon(*object, content.member);
    // Keeps a member that yields no weapon out of the hand's list, and the lines below from
    // writing through null.
    if (weapon == nullptr) continue;
    weapon->id = content.id;
    weapon->reloadTime = content.reloadTime;
    weapon->projectileTemplate = content.projectile;
    (isLeft ? weapons->weapons_versus_L : weapons->weapons_versus_R).emplace_back(weapon);
  }
  (isLeft ? weapons->vs_weapons_L : weapons->vs_weapons_R) = hand;
  return hand;
}

VersusManager* BuildVersus(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  kv::World& world = ui.world();
  MatchScene& match = scene.match;
  kv::GameObject* object = world.create_object("Versus Mode", match.arena);
  auto* mode = object->add_component<VersusManager>();
  auto* speed = object->add_component<VersusSpeedManager>();
  mode->playerRed = match.red;
  mode->playerBlue = match.blue;
  // The boss fight's controls are shared, not built again, so scene.bossFight has to be set before
  // this runs.
  mode->controls = scene.bossFight->controls;

  // Each call fills a hand's list in the weapon manager and returns the container for the speed
  // manager. The lists are appended to, so a second call for the same hand would put its weapons
  // in twice.
  speed->redWeapons_L = BuildVersusHand(world, &match.red->game_object(), match.redWeapons, true, match.content.versusWeapons);
  speed->redWeapons_R = BuildVersusHand(world, &match.red->game_object(), match.redWeapons, false, match.content.versusWeapons);
  speed->blueWeapons_L = BuildVersusHand(world, &match.blue->game_object(), match.blueWeapons, true, match.content.versusWeapons);
  speed->blueWeapons_R = BuildVersusHand(world, &match.blue->game_object(), match.blueWeapons, false, match.content.versusWeapons);

  const ui::Kit panels = ui.On(kSelectionLayer);
  // Both players' panels of a step hang under one parent, so a single set_active shows or hides
  // the whole step. The weapon step below is built the same way.
  kv::GameObject* ships = panels.Node(windows, "Versus Ship Selection");
  mode->redSpaceshipPanel = BuildStepPanel(panels, ships, true, true, mode, match);
  mode->blueSpaceshipPanel = BuildStepPanel(panels, ships, false, true, mode, match);
  mode->spaceshipSelection = ships;
  ships->set_active(false);
  kv::GameObject* guns = panels.Node(windows, "Versus Weapon Selection");
  mode->redWeaponPanel = BuildStepPanel(panels, guns, true, false, mode, match);
  mode->blueWeaponPanel = BuildStepPanel(panels, guns, false, false, mode, match);
  mode->weaponSelection = guns;
  guns->set_active(false);

  const ui::Kit shoot = ui.On(kSelectionLayer + 4);
  // This parent is left active. Each button's holder is switched off on its own, so the four can
  // be shown one by one.
  kv::GameObject* buttonsObject = shoot.Node(windows, "Versus Shoot Buttons");
  mode->redShootLeft = BuildShootButton(shoot, buttonsObject, match.redWeapons, true, true, match.modes);
  mode->redShootRight = BuildShootButton(shoot, buttonsObject, match.redWeapons, true, false, match.modes);
  mode->blueShootLeft = BuildShootButton(shoot, buttonsObject, match.blueWeapons, false, true, match.modes);
  mode->blueShootRight = BuildShootButton(shoot, buttonsObject, match.blueWeapons, false, false, match.modes);

  BuildSpeedDots(ui.On(kSelectionLayer), windows, speed);
  kv::GameObject* fight = ui.On(kSelectionLayer + 1).Node(windows, "Fight Texts");
  ui.On(kSelectionLayer + 1).Caption(fight, "FIGHT!", 140.0f, ui::kGold, {0.0f, -160.0f});
  // Blue's text needs a node of its own to carry the half turn; the caption is then placed under
  // it, facing Blue.
  ui.On(kSelectionLayer + 1).Node(fight, "Blue", {0.0f, 160.0f}, 180.0f);
  ui.On(kSelectionLayer + 1).Caption(fight->find_child("Blue"), "FIGHT!", 140.0f, ui::kGold);
  fight->set_active(false);
  mode->fightTexts = fight;

  const ui::Kit ends = ui.On(kEndLayer);
  mode->redVictoryManager = BuildSideVictory(ends, windows, true);
  mode->blueVictoryManager = BuildSideVictory(ends, windows, false);
  return mode;
}

kv::Button* BuildArenaScreen(const ui::Kit& ui, kv::GameObject* screen, VersusManager* mode, kv::Button* pause,
                             kv::Button* barButton, kv::GameObject* keeper) {
  const ui::Kit text = ui.On(ui.layer() + 1);
  ui.Caption(screen, "ARENA", 120.0f, ui::kGold, {0.0f, 700.0f});
  kv::GameObject* panel = ui.Node(screen, "Versus Panel", {0.0f, 220.0f});
  ui.Panel(panel, {860.0f, 600.0f}, ui::kPanel, "");
  text.Caption(panel, "VERSUS", 80.0f, ui::kWhite, {0.0f, 210.0f});
  text.Label("Versus Text", panel, {0.0f, 120.0f}, "Red against Blue on one screen: three lives each.", 36.0f,
             ui::kBlueLight, kv::HAlign::Center, {760.0f, 90.0f})
      ->wrap = true;
  kv::Ref<kv::GameObject> screenRef = screen;
  // The pause button may be null, so its object is taken only after a check; the press below then
  // skips that step.
  kv::Ref<kv::GameObject> pauseRef = pause != nullptr ? &pause->game_object() : nullptr;
  kv::Ref<VersusManager> modeRef = mode;
  ui.On(ui.layer() + 1).Button(panel, buttons::kVersus, {0.0f, -20.0f}, {520.0f, 150.0f}, "PLAY", ui::kRed,
                               [screenRef, pauseRef, modeRef] {
                                 // Each part is checked by itself, so a missing one does not stop
                                 // the rest. SetVersus comes last, when the arena screen is
                                 // already hidden and the pause button is back.
                                 if (kv::GameObject* s = screenRef.get()) s->set_active(false);
                                 if (kv::GameObject* p = pauseRef.get()) p->set_active(true);
                                 if (VersusManager* m = modeRef.get()) m->SetVersus();
                               });
  kv::GameObject* wins = ui.Node(panel, "Versus Wins", {0.0f, -200.0f});
  auto* stats = wins->add_component<Stats_Versus>();
  text.Caption(wins, "RED WINS", 30.0f, ui::kRedLight, {-200.0f, 40.0f});
  text.Caption(wins, "BLUE WINS", 30.0f, ui::kBlueLight, {200.0f, 40.0f});
  stats->redWinsText = text.Caption(wins, "0", 60.0f, ui::kWhite, {-200.0f, -20.0f});
  stats->blueWinsText = text.Caption(wins, "0", 60.0f, ui::kWhite, {200.0f, -20.0f});

  // The bar's button goes through the lock; a button without a picture
  // holds what opening the arena does.
  kv::GameObject* lockObject = ui.Node(keeper, "Arena Button");
  auto* lock = lockObject->add_component<ArenaButton>();
  auto* open = lockObject->add_component<kv::Button>();
  if (barButton != nullptr) {
    // The order matters. The listeners are copied to the new button first, since clearing them
    // first would lose what opens the arena. They are then removed from the bar's button, because
    // leaving them there would open the arena without asking the lock.
    open->on_click = barButton->on_click;
    barButton->on_click.remove_all_listeners();
    barButton->on_click.add_listener(ui::Calls(lock, &ArenaButton::OpenArena));
    const ui::Kit over = ui.On(kBottomBarLayer + 3);
    // The lock picture and the badge below are children of the bar's button, so they move and hide
    // with it.
    kv::GameObject* hide = over.Node(&barButton->game_object(), "Arena Lock");
    over.Panel(hide, {170.0f, 116.0f}, ui::kNavy.with_alpha(0.75f), "button");
    over.On(kBottomBarLayer + 4).Caption(hide, "LOCKED", 28.0f, ui::kWhite, {0.0f, 0.0f});
    lock->hideLayer = hide;
    kv::GameObject* badge = over.Node(&barButton->game_object(), "Arena New", {70.0f, 46.0f});
    over.Panel(badge, {40.0f, 40.0f}, ui::kRed, "banner_dot");
    badge->set_active(false);
    lock->arenaNotification = badge;
  }
  // Set with or without a bar button; without one the lock gets no hideLayer and no badge, and
  // this button has no listeners. The caller gets this inner button, so invoking it runs the
  // opening action directly and does not pass through the lock.
  lock->arenaButton = open;
  return open;
}

}  // namespace korvane::main_scene
