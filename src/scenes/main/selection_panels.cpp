#include "core/GameModeManager.h"
#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

// The panels serve every mode with a selection: the press goes to the mode
// that runs.
std::function<void()> ReadyOfCurrentMode(BossFightManager& fallback, bool isRed) {
  kv::Ref<BossFightManager> ref = &fallback;
  return [ref, isRed] {
    if (GameModeManager* modes = GameModeManager::Instance(); modes != nullptr && modes->currentGameMode)
      modes->PlayerReady(isRed);
    else if (BossFightManager* m = ref.get())
      m->PlayerReady(isRed);
  };
}

// The selection panel of one player: ship 1 and weapon 1, and the ready
// button; Blue's is turned half a turn.
kv::Animator* BuildSelectionPanel(const ui::Kit& ui, kv::GameObject* parent, bool isRed, BossFightManager& mode) {
  const std::string side = isRed ? "Red" : "Blue";
  const kv::Color color = isRed ? ui::kRed : ui::kBlue;
  const ui::Kit entries = ui.On(kSelectionLayer + 1);
  const ui::Kit icons = ui.On(kSelectionLayer + 2);
  kv::GameObject* panel = ui.Node(parent, side + " Selection", {0.0f, isRed ? -300.0f : 300.0f}, isRed ? 0.0f : 180.0f);
  panel->add_component<kv::CanvasGroup>();
  auto* animator = panel->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  ui.Panel(panel, {620.0f, 420.0f}, ui::kPanel.with_alpha(0.92f));
  ui.Caption(panel, "SHIP", 40.0f, color, {-150.0f, 150.0f});
  ui.Caption(panel, "WEAPON", 40.0f, color, {150.0f, 150.0f});
  kv::GameObject* shipEntry = ui.Node(panel, side + " Ship 1", {-150.0f, 30.0f});
  entries.Panel(shipEntry, {200.0f, 160.0f}, color.with_alpha(0.35f), "button");
  // Blue's sprite already faces down the arena; in the turned panel it is
  // turned back, so that each player sees their ship nose first, as it flies.
  icons.Panel(ui.Node(shipEntry, "Icon", {0.0f, 0.0f}, isRed ? 0.0f : 180.0f), {110.0f, 100.0f}, ui::kWhite,
              isRed ? "ship_red" : "ship_blue");
  ui.Caption(panel, "speed 3  size 3", 26.0f, ui::kWhite, {-150.0f, -80.0f});
  kv::GameObject* weaponEntry = ui.Node(panel, side + " Weapon 1", {150.0f, 30.0f});
  entries.Panel(weaponEntry, {200.0f, 160.0f}, color.with_alpha(0.35f), "button");
  icons.Caption(weaponEntry, "GUN", 44.0f, ui::kWhite);
  ui.Caption(panel, "steady fire", 26.0f, ui::kWhite, {150.0f, -80.0f});
  entries.Button(panel, isRed ? buttons::kRedReady : buttons::kBlueReady, {0.0f, -160.0f}, {300.0f, 90.0f}, "READY",
                 color, ReadyOfCurrentMode(mode, isRed));
  return animator;
}

}  // namespace

void BuildSelectionPanels(const ui::Kit& ui, kv::GameObject* windows, BossFightManager& mode) {
  const ui::Kit panels = ui.On(kSelectionLayer);
  kv::GameObject* selection = panels.Node(windows, "Spaceship And Weapon Selection");
  mode.redSelectionPanel = BuildSelectionPanel(panels, selection, true, mode);
  mode.blueSelectionPanel = BuildSelectionPanel(panels, selection, false, mode);
  mode.spaceshipAndWeaponSelection = selection;
  selection->set_active(false);
}

}  // namespace korvane::main_scene
