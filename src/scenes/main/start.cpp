/*
 * Builds the object that puts the menu into its first state when the main scene starts. BuildStart
 * copies references out of the assembled MainScene into a component, so the ships, lists, boss
 * fight and menu have to be in the scene before it runs. The component's start later selects the
 * ships, restores each side's lists, and replays the saved player count and options through the
 * buttons' own click listeners.
 */
#include "core/Prefs.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipManager.h"
#include "engine/button.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

// Selects ship 1 on both players once every component has started, then
// each player's stored ship and weapon, and brings back the menu's last
// choices (two players at first) by pressing their buttons, so the ticks
// follow.
class MainSceneStart : public kv::Component {
 public:
  kv::Ref<SpaceshipManager> redShip;
  kv::Ref<SpaceshipManager> blueShip;
  kv::Ref<BossFightManager> mode;
  kv::Ref<kv::Button> onePlayer, twoPlayers, sharedLife, lastChance;
  SpaceshipBody redBody;
  SpaceshipBody blueBody;
  kv::Ref<SelectableList> redShips, redWeapons, blueShips, blueWeapons;

 protected:
  void start() override {
    if (SpaceshipManager* s = redShip.get()) s->SelectSpaceship({1, 3, 3}, redBody);
    if (SpaceshipManager* s = blueShip.get()) s->SelectSpaceship({1, 3, 3}, blueBody);
    RestoreChoices(redShips.get(), redWeapons.get(), true);
    RestoreChoices(blueShips.get(), blueWeapons.get(), false);
    BossFightManager* m = mode.get();
    if (m == nullptr) return;
    const bool solo = Prefs::GetInt(kMenuSoloKey) == 1;
    const bool shared = Prefs::GetInt(kMenuSharedLifeKey) == 1;
    const bool last = Prefs::GetInt(kMenuLastChanceKey) == 1;
    // Without the button the mode is told directly, so it still gets its player count.
    if (kv::Button* b = (solo ? onePlayer : twoPlayers).get())
      b->on_click.invoke();
    else
      m->SetPlayers(solo);
    if (solo) return;
    // The mode is asked after the player count is set. A press is sent only if the option is
    // stored as on and the mode has it off, so an option that is already on is not pressed again.
    if (kv::Button* b = sharedLife.get(); b != nullptr && shared && !m->sharedLife) b->on_click.invoke();
    if (kv::Button* b = lastChance.get(); b != nullptr && last && !m->lastChance) b->on_click.invoke();
  }
};

// Gives null when there is no menu, no child of that name or no Button on it; start() checks for
// null before each press.
kv::Button* MenuButton(const MainScene& scene, const char* name) {
  kv::GameObject* o = scene.menu != nullptr ? scene.menu->find_child(name) : nullptr;
  return o != nullptr ? o->get_component<kv::Button>() : nullptr;
}

}  // namespace

kv::GameObject* BuildStart(kv::World& world, MainScene& scene) {
  kv::GameObject* starter = world.create_object("Main Scene Start");
  auto* start = starter->add_component<MainSceneStart>();
  start->redShip = scene.redShip;
  start->blueShip = scene.blueShip;
  start->mode = scene.bossFight;
  start->onePlayer = MenuButton(scene, buttons::kOnePlayer);
  start->twoPlayers = MenuButton(scene, buttons::kTwoPlayers);
  start->sharedLife = MenuButton(scene, buttons::kSharedLife);
  start->lastChance = MenuButton(scene, buttons::kLastChance);
  start->redShips = scene.match.redShipList;
  start->redWeapons = scene.match.redWeaponList;
  start->blueShips = scene.match.blueShipList;
  start->blueWeapons = scene.match.blueWeaponList;
  const glm::vec2 redBox = scene.match.content.red.box;
  const glm::vec2 blueBox = scene.match.content.blue.box;
  start->redBody = {1, 0.0f, 0.0f, redBox.x, redBox.y};
  start->blueBody = {1, 0.0f, 0.0f, blueBox.x, blueBox.y};
  return starter;
}

}  // namespace korvane::main_scene
