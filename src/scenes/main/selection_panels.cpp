/*
 * Dresses the entries of the ship, weapon and background lists as cells, and lays those lists out
 * in pages on the selection panels and in the background window. The match scene supplies both the
 * lists and the content, which are joined by id: an entry without content is left undressed. A
 * press on a ship or weapon cell selects the entry and stores its id, and RestoreChoices later
 * reads the same keys back. The ready buttons and the owned-first switch are wired here too.
 */
#include <span>
#include <string>

#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "economy/BackgroundItem.h"
#include "economy/BackgroundManager.h"
#include "economy/ProgressionBar.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/WeaponSelectable.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/draw_list.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "players/KeyBindings.h"
#include "scenes/main/main_parts.h"
#include "scenes/ui/selection_page.h"
#include "shell/KeyInvokeButton.h"
#include "shop/UnlockedOnlyToggle.h"

namespace korvane::main_scene {

namespace {

// Each cell size is used twice, for dressing the entries and for laying out their row, so both
// must take the same constant or the cells and their spacing drift apart.
constexpr glm::vec2 kShipCell{190.0f, 170.0f};
constexpr glm::vec2 kWeaponCell{190.0f, 150.0f};
constexpr glm::vec2 kBackgroundCell{190.0f, 200.0f};

// A sprite the atlas lacks draws nothing: the cell's name says it all.
std::string KnownSprite(const kv::World& world, const std::string& sprite) {
  // Without a renderer or a sprite table there is nothing to check against, so the name passes
  // through unchanged. Only a name looked up and not found becomes empty.
  const kv::Renderer* renderer = world.service<kv::Renderer>();
  if (renderer == nullptr || renderer->sprites() == nullptr) return sprite;
  return renderer->sprites()->find(sprite) != nullptr ? sprite : std::string();
}

// Finds the first direct child of the list that carries an E with this id. Children without that
// component are skipped, and a null list gives null.
template <class E>
E* EntryOf(const kv::GameObject* list, int id) {
  if (list == nullptr) return nullptr;
  for (kv::GameObject* child : list->children())
    if (auto* entry = child->get_component<E>(); entry != nullptr && entry->id == id) return entry;
  return nullptr;
}

// A tap on a cell: the entry chooses itself, and what its list then holds
// as chosen, if it is this entry, is stored under `key`.
template <class E, class Chosen>
std::function<void()> ChooseAndStore(E* entry, const char* key, Chosen chosen) {
  // The listener holds a reference instead of a bare pointer and does nothing once the entry is
  // gone. The key is kept as a plain pointer, so its text must outlive the listener.
  kv::Ref<E> ref = entry;
  return [ref, key, chosen] {
    E* e = ref.get();
    if (e == nullptr) return;
    e->Select();
    // Select may leave another entry chosen. The id is stored only when the list now names this
    // very entry, so a press that did not take cannot overwrite the stored choice.
    if (const SelectableList* l = e->selectableList.get(); l != nullptr && chosen(*l) == e) Prefs::SetInt(key, e->id);
  };
}

void DecorateShips(const ui::Kit& ui, SelectableList* list, const MatchScene& match, bool isRed) {
  if (list == nullptr) return;
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  for (MySelectable* e : list->Entries()) {
    auto* entry = dynamic_cast<SpaceshipSelectable*>(e);
    // Entries of another type and ids without content both end as null here and are passed over.
    const ShipChoiceContent* content = entry != nullptr ? match.ships.Find(entry->id) : nullptr;
    if (content == nullptr) continue;
    ui::EntryLook look;
    look.name = content->name;
    // Blue's sprite faces down the arena; in Blue's turned panel it is turned
    // back, so each player sees their ship nose first, as it flies.
    look.sprite = KnownSprite(ui.world(), isRed ? content->sprite : content->blueSprite);
    look.spriteAngle = isRed ? 0.0f : 180.0f;
    look.iconSize = {78.0f, 84.0f};
    look.bars = {{"SPD", entry->speed}, {"SIZE", entry->size}};
    look.lockedMessage = entry->requirementMessage;
    const ui::EntryCell cell = ui::DecorateEntry(
        ui, *entry, entry->lockedLayer.get(), kShipCell, look, color,
        ChooseAndStore(entry, isRed ? kShipChoiceRedKey : kShipChoiceBlueKey,
                       [](const SelectableList& l) -> const MySelectable* { return l.selectedSpaceship.get(); }));
    // The bars come back in the order they were listed in look.bars, so index 0 is SPD and index 1
    // is SIZE. Reordering one means reordering the other.
    entry->speedBar = cell.bars[0];
    entry->sizeBar = cell.bars[1];
  }
}

void DecorateWeapons(const ui::Kit& ui, SelectableList* list, const MatchScene& match, bool isRed) {
  if (list == nullptr) return;
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  for (MySelectable* e : list->Entries()) {
    auto* entry = dynamic_cast<WeaponSelectable*>(e);
    if (entry == nullptr) continue;
    const WeaponChoiceContent* content = nullptr;
    // There is no break, so if two contents shared an id, the later one would be used.
    for (const WeaponChoiceContent& w : match.weapons.weapons)
      if (w.id == entry->id) content = &w;
    if (content == nullptr) continue;
    ui::EntryLook look;
    look.name = content->name;
    look.sprite = KnownSprite(ui.world(), content->icon);
    look.iconSize = {60.0f, 60.0f};
    look.bars = {{"RATE", entry->speed}};
    look.lockedMessage = entry->requirementMessage;
    const ui::EntryCell cell = ui::DecorateEntry(
        ui, *entry, entry->lockedLayer.get(), kWeaponCell, look, color,
        ChooseAndStore(entry, isRed ? kWeaponChoiceRedKey : kWeaponChoiceBlueKey,
                       [](const SelectableList& l) -> const MySelectable* { return l.selectedWeapon.get(); }));
    // Weapons list a single bar, RATE, hence only index 0.
    entry->speedBar = cell.bars[0];
  }
}

// The panels serve every mode with a selection: the press goes to the mode
// that runs.
std::function<void()> ReadyOfCurrentMode(BossFightManager& fallback, bool isRed) {
  // The running mode is looked up at the press, not when the panel is built, so one panel follows
  // a change of mode. The mode given here is used only when no mode is current.
  kv::Ref<BossFightManager> ref = &fallback;
  return [ref, isRed] {
    if (GameModeManager* modes = GameModeManager::Instance(); modes != nullptr && modes->currentGameMode)
      modes->PlayerReady(isRed);
    else if (BossFightManager* m = ref.get())
      m->PlayerReady(isRed);
  };
}

// The selection panel of one player: the ship list, the weapon list and the
// ready button; Blue's is turned half a turn.
kv::Animator* BuildSelectionPanel(const ui::Kit& ui, kv::GameObject* parent, const MatchScene& match, bool isRed,
                                  BossFightManager& mode) {
  const std::string side = isRed ? "Red" : "Blue";
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  // Red's panel sits in the lower half at -325 and Blue's in the upper half at 325. The half turn
  // applies to the whole panel, so everything inside is laid out once, in the player's own view.
  kv::GameObject* panel = ui.Node(parent, side + " Selection", {0.0f, isRed ? -325.0f : 325.0f}, isRed ? 0.0f : 180.0f);
  panel->add_component<kv::CanvasGroup>();
  auto* animator = panel->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  ui.Panel(panel, {1050.0f, 560.0f}, ui::kPanel.with_alpha(0.94f));
  BuildPlayerRows(ui.On(kSelectionLayer + 1), panel, match, isRed, {0.0f, 120.0f}, true);
  kv::Button* ready = ui.On(kSelectionLayer + 1)
                          .Button(panel, isRed ? buttons::kRedReady : buttons::kBlueReady, {0.0f, -232.0f},
                                  {300.0f, 76.0f}, "READY", color, ReadyOfCurrentMode(mode, isRed));
  // The spans give the two key arrays one common type for the conditional, whatever their lengths.
  // Each key gets its own component on the ready button.
  for (const kv::Key key : isRed ? std::span<const kv::Key>(keys::kReadyRed) : std::span<const kv::Key>(keys::kReadyBlue))
    ready->game_object().add_component<KeyInvokeButton>()->keyCode = key;
  return animator;
}

}  // namespace

// Dresses all four lists on the layer above the rows, which are built on kSelectionLayer + 1.
void DecorateSelectionEntries(const ui::Kit& ui, const MatchScene& match) {
  const ui::Kit cells = ui.On(kSelectionLayer + 2);
  DecorateShips(cells, match.redShipList, match, true);
  DecorateShips(cells, match.blueShipList, match, false);
  DecorateWeapons(cells, match.redWeaponList, match, true);
  DecorateWeapons(cells, match.blueWeaponList, match, false);
}

// Builds one player's rows at the given place in a panel. A missing list is passed on as null, and
// without weapons rows.weapons stays empty, though the owned-first switch still receives the
// weapon list.
PlayerRows BuildPlayerRows(const ui::Kit& ui, kv::GameObject* panel, const MatchScene& match, bool isRed,
                           glm::vec2 shipsAt, bool withWeapons) {
  const std::string side = isRed ? "Red" : "Blue";
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  SelectableList* ships = isRed ? match.redShipList : match.blueShipList;
  SelectableList* weapons = isRed ? match.redWeaponList : match.blueWeaponList;
  PlayerRows rows;
  rows.ships = ui::BuildSelectionRow(ui, panel, side + " Ships", shipsAt, "SHIP",
                                     ships != nullptr ? &ships->game_object() : nullptr, kShipCell, color);
  if (withWeapons)
    rows.weapons = ui::BuildSelectionRow(ui, panel, side + " Weapons", shipsAt - glm::vec2(0.0f, 240.0f), "WEAPON",
                                         weapons != nullptr ? &weapons->game_object() : nullptr, kWeaponCell, color);
  // The owned entries of both of the player's lists first, or the lists in
  // their order again; either way the pages turn back to the first.
  kv::GameObject* holder = ui.Node(panel, side + " Owned First Holder");
  auto* toggle = holder->add_component<UnlockedOnlyToggle>();
  toggle->spaceshipsList = ships;
  toggle->weaponsList = weapons;
  // Half a ship cell plus 34 puts the button 85 + 34 = 119 above the centre of the ship row. With
  // the ships at y 120, as on the selection panel, that is 239.
  const glm::vec2 at = shipsAt + glm::vec2(0.0f, kShipCell.y * 0.5f + 34.0f);
  kv::Button* button = ui.PanelButton(side + " Owned First", holder, at, {260.0f, 52.0f}, "OWNED FIRST", ui::kPanelEdge,
                                      ui::Calls(toggle, &UnlockedOnlyToggle::Toggle), 26.0f);
  toggle->tickObject = ui.Tick(&button->game_object());
  // Without a weapon row the second reference is empty, and the null check in the listener skips
  // it.
  std::vector<kv::Ref<ui::SelectionPage>> pages{rows.ships, rows.weapons};
  button->on_click.add_listener([pages] {
    for (const auto& page : pages)
      if (ui::SelectionPage* p = page.get()) {
        // Setting the page number alone moves nothing; Layout has to follow to place the cells
        // again.
        p->page = 0;
        p->Layout();
      }
  });
  return rows;
}

// Needs scene.bossFight and the lists of scene.match to be set beforehand. The mode receives both
// animators and their common parent, which starts hidden.
void BuildSelectionPanels(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  BossFightManager& mode = *scene.bossFight;
  DecorateSelectionEntries(ui, scene.match);
  const ui::Kit panels = ui.On(kSelectionLayer);
  kv::GameObject* selection = panels.Node(windows, "Spaceship And Weapon Selection");
  mode.redSelectionPanel = BuildSelectionPanel(panels, selection, scene.match, true, mode);
  mode.blueSelectionPanel = BuildSelectionPanel(panels, selection, scene.match, false, mode);
  mode.spaceshipAndWeaponSelection = selection;
  selection->set_active(false);
}

namespace {

// Does nothing without a manager or a list, so the window then opens with no row. Unlike ships and
// weapons, a press goes straight to the item's Open and this code stores no choice.
void BuildBackgroundRow(const ui::Kit& ui, kv::GameObject* parent, const MatchScene& match) {
  const BackgroundManager* manager = match.backgroundManager;
  kv::GameObject* list = manager != nullptr ? manager->backgroundList.get() : nullptr;
  if (list == nullptr) return;
  const ui::Kit cells = ui.On(ui.layer() + 2);
  for (kv::GameObject* child : list->children()) {
    auto* item = child->get_component<BackgroundItem>();
    const BackgroundChoiceContent* content = item != nullptr ? match.backgrounds.Find(item->id) : nullptr;
    if (content == nullptr) continue;
    ui::EntryLook look;
    look.name = content->name;
    look.sprite = KnownSprite(ui.world(), content->sprite);
    look.iconSize = {150.0f, 120.0f};
    // The pattern's alpha is doubled for the small picture and capped at 1: 0.3 becomes 0.6, while
    // 0.7 would be 1.4 and becomes 1.
    look.iconColor = content->patternColor.with_alpha(std::min(1.0f, content->patternColor.a * 2.0f));
    look.field = content->backgroundColor;
    look.lockedMessage = item->requirement;
    ui::DecorateEntry(cells, *item, item->lockObject.get(), kBackgroundCell, look, ui::kGold,
                      ui::Calls(item, &BackgroundItem::Open));
  }
  ui::BuildSelectionRow(ui, parent, "Backgrounds", {0.0f, 40.0f}, "BACKGROUND", list, kBackgroundCell, ui::kGold);
}

}  // namespace

// The opening button is a child of the parent, beside the window, so it can be pressed while the
// window is closed. Both buttons are returned for the caller to wire further.
BackgroundParts BuildBackgroundWindow(const ui::Kit& ui, kv::GameObject* parent, const MatchScene& match,
                                      glm::vec2 buttonAt) {
  const ui::Kit panel = ui.On(kOptionsLayer);
  const ui::WindowParts<Window> window = panel.MakeWindow(parent, "Background Window", {0.0f, 0.0f});
  panel.Dimmer(window.content);
  panel.Panel(window.content, {1040.0f, 560.0f}, ui::kPanel, "");
  BuildBackgroundRow(ui.On(kOptionsLayer + 1), window.content, match);
  BackgroundParts parts;
  parts.window = window.window;
  parts.close = ui.On(kOptionsLayer + 1)
                    .Button(window.content, buttons::kBackgroundsClose, {0.0f, -200.0f}, {420.0f, 100.0f}, "CLOSE",
                            ui::kRed, ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(parts.close);
  parts.open = ui.On(kMenuLayer + 1)
                   .Button(parent, buttons::kBackgrounds, buttonAt, {300.0f, 80.0f}, "BACKGROUND", ui::kPanel,
                           ui::Calls(window.window, &Window::Appear));
  return parts;
}

// Applies the stored ids through Select without writing them again. An id that matches no entry,
// or a locked entry, leaves the list as it was.
void RestoreChoices(SelectableList* ships, SelectableList* weapons, bool isRed) {
  // The ship first: a weapon bound to a ship is unlocked only with it.
  if (ships != nullptr)
    if (auto* ship = EntryOf<SpaceshipSelectable>(&ships->game_object(),
                                                  Prefs::GetInt(isRed ? kShipChoiceRedKey : kShipChoiceBlueKey));
        ship != nullptr && ship->unlocked)
      ship->Select();
  // The weapon's unlocked flag is read only now, after the ship's Select has run, so it can
  // reflect the ship just chosen.
  if (weapons != nullptr)
    if (auto* weapon = EntryOf<WeaponSelectable>(&weapons->game_object(),
                                                 Prefs::GetInt(isRed ? kWeaponChoiceRedKey : kWeaponChoiceBlueKey));
        weapon != nullptr && weapon->unlocked)
      weapon->Select();
}

}  // namespace korvane::main_scene
