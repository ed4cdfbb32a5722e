// The selection panels as a player uses them: taps on the cells of the real
// main scene, pages and the owned-first switch, the choices kept across a
// restart, and the background's player sides as the modes set them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "core/PlayerSwitcher.h"
#include "core/Prefs.h"
#include "core/Warning.h"
#include "economy/BackgroundManager.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipManager.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/WeaponSelectable.h"
#include "modes/BossFightManager.h"
#include "modes/DailyBossSchedule.h"
#include "engine/input.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "players/Player.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"
#include "menu_fixture.h"
#include "store_dir.h"

namespace {

// Taps cells and buttons of the main scene, then reads the outcome from the players' components,
// the warning and the background's glows, not just from the panels. List and Entry find a cell,
// TapCell turns it into a point on the screen, and ShownIds tells which page is up. A cell has to
// be on the visible page before it is tapped. Unlocks are written to the store by the function
// given to Menu, which runs before the scene loads. List gives null when the object or its
// component is missing.
SelectableList* List(Menu& menu, const char* name) {
  kv::GameObject* o = menu.Find(name);
  return o != nullptr ? o->get_component<SelectableList>() : nullptr;
}

// Looks at direct children only and returns the first with this id, or null; a null list is passed
// through as null, which TapCell then reports.
MySelectable* Entry(kv::GameObject* list, int id) {
  if (list == nullptr) return nullptr;
  for (kv::GameObject* child : list->children())
    if (auto* e = child->get_component<MySelectable>(); e != nullptr && e->id == id) return e;
  return nullptr;
}

// A finger on the middle of a cell, where the player sees it.
void TapCell(Menu& menu, const MySelectable* entry) {
  ASSERT_NE(entry, nullptr);
  // The tap goes to a point, not to the entry itself, so whatever is shown at that place receives
  // it.
  const glm::vec3 at = entry->transform().position();
  kv::Input::ensure(menu.world).tap({at.x, at.y});
  menu.Step(3);
}

// The ids of the cells a player can see and touch, left to right.
std::vector<int> ShownIds(const SelectableList* list) {
  std::vector<int> ids;
  for (const MySelectable* e : list->Entries()) {
    // An entry off the current page is told by its inactive Cell child, so the entry's own state
    // is not enough.
    const kv::GameObject* cell = e->game_object().find_child("Cell");
    if (cell != nullptr && cell->active_in_hierarchy()) ids.push_back(e->id);
  }
  return ids;
}

// What a player flies: the ship the manager took and the weapon selected.
int FlownShip(Menu& menu, bool isRed) {
  // Read from the player and not from the list, so a choice that was marked but not passed on is
  // noticed. The player object must exist.
  return menu.Find(isRed ? "Player Red" : "Player Blue")->get_component<SpaceshipManager>()->selectedSpaceship.id;
}
// Gives 0 when no weapon is selected, which matches none of the ids expected below.
int FlownWeapon(Menu& menu, bool isRed) {
  const Weapon* w = menu.Find(isRed ? "Player Red" : "Player Blue")->get_component<WeaponManager>()->selectedWeapon.get();
  return w != nullptr ? w->id : 0;
}

std::string WarningText() {
  const Warning* w = Warning::Instance();
  return w != nullptr && w->warningText ? w->warningText->text : std::string();
}

// The sign of the x scale tells the side: the cases below expect it positive for Red and not
// positive for Blue. A Warning must exist.
bool WarningUpright() { return Warning::Instance()->transform().local_scale().x > 0.0f; }

TEST(SelectionPanel, ATappedLockedCellShowsWhyOnItsPlayersSideAndChangesNoChoice) {
  struct Case {
    const char* list;
    int id;
    const char* message;
    bool upright;
  };
  const Case cases[] = {
      {"Red Ship List", 2, "Collect 25 tickets!", true},
      {"Blue Ship List", 9, "Watch 5 VIP videos!", false},  // on the third page
      {"Blue Weapon List", 3, "Buy it in the shop!", false},
  };
  for (const Case& c : cases) {
    Menu menu;
    menu.Press("Normal");
    SelectableList* list = List(menu, c.list);
    ASSERT_NE(list, nullptr);
    MySelectable* entry = Entry(&list->game_object(), c.id);
    ASSERT_NE(entry, nullptr);
    const std::string side = c.list[0] == 'R' ? "Red" : "Blue";
    // The leading space joins the side to the row, as in "Blue Ships Next". For ship 9 the loop
    // below sees 1 to 4, presses, sees 5 to 8, presses, and stops at the third page, because its
    // last id is no longer below 9.
    const char* row = std::string(c.list).find("Ship") != std::string::npos ? " Ships Next" : " Weapons Next";
    while (ShownIds(list).front() > c.id || ShownIds(list).back() < c.id) menu.Press((side + row).c_str());
    TapCell(menu, entry);
    EXPECT_EQ(WarningText(), c.message) << c.list << " " << c.id;
    EXPECT_EQ(WarningUpright(), c.upright) << c.list;
    kv::GameObject* lock = entry->game_object().find_child("Locked");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->active_self()) << c.list << ": the cell shows its lock";
    EXPECT_EQ(lock->find_child("Requirement")->get_component<kv::Text>()->text, c.message);
    // Both choices stay at 1, the ship and weapon held before the tap.
    EXPECT_EQ(FlownShip(menu, side == "Red"), 1) << c.list;
    EXPECT_EQ(FlownWeapon(menu, side == "Red"), 1) << c.list;
  }
}

TEST(SelectionPanel, PagesTurnBothWaysAndOwnedFirstPutsTheOwnedShipsOnTheFirstPage) {
  Menu menu([](kv::Store& store) {
    // The prepared store leaves four ships owned: 1, 2, 13 and 17, exactly one page of four cells.
    store.set_int("tickets", 25);  // ship 2
    store.set_int("Spaceship_13", 1);
    store.set_int("Spaceship_17", 1);
  });
  menu.Press("Normal");
  SelectableList* ships = List(menu, "Red Ship List");
  ASSERT_NE(ships, nullptr);
  kv::Text* page = menu.Find("Red Ships/Page")->get_component<kv::Text>();
  EXPECT_EQ(ShownIds(ships), (std::vector<int>{1, 2, 3, 4}));
  // 23 ships at four to a page make five full pages and a sixth with three.
  EXPECT_EQ(page->text, "1/6");
  menu.Press("Red Ships Next");
  EXPECT_EQ(ShownIds(ships), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(page->text, "2/6");
  menu.Press("Red Ships Previous");
  // The first press goes from page 2 to 1, the second wraps round to page 6.
  menu.Press("Red Ships Previous");
  EXPECT_EQ(ShownIds(ships), (std::vector<int>{21, 22, 23})) << "back from the first page to the last";

  menu.Press("Red Owned First");
  EXPECT_EQ(ShownIds(ships), (std::vector<int>{1, 2, 13, 17})) << "owned first, in their order, from page 1";
  EXPECT_TRUE(menu.Find("Red Owned First/Tick")->active_self());
  // In plain order ship 13 sits on page 4, so this tap works only if the cells really moved with
  // the new order.
  TapCell(menu, Entry(&ships->game_object(), 13));
  EXPECT_EQ(FlownShip(menu, true), 13) << "the tap reaches the cell shown there";
  menu.Press("Red Owned First");
  // Page 1 comes back although the chosen ship 13 is now on page 4 again.
  EXPECT_EQ(ShownIds(ships), (std::vector<int>{1, 2, 3, 4})) << "the list in its order again";
  EXPECT_EQ(ShownIds(List(menu, "Blue Ship List")), (std::vector<int>{1, 2, 3, 4})) << "Blue's list is Blue's own";
}


TEST(SelectionPanel, EachPlayersChoiceIsChosenAgainAfterARestartWhileItIsUnlocked) {
  const StoreDir store("korvane-selection-choices");
  {
    // The braces end one game before the next opens the same file.
    Menu menu(store.file, [](kv::Store& s) {
      s.set_int("tickets", 25);  // ship 2
      s.set_int("VIP", 5);       // weapon 2 and ships 9, 10
    });
    menu.Press("Normal");
    TapCell(menu, Entry(&List(menu, "Red Ship List")->game_object(), 2));
    TapCell(menu, Entry(&List(menu, "Red Weapon List")->game_object(), 2));
    TapCell(menu, Entry(&List(menu, "Blue Weapon List")->game_object(), 2));
    ASSERT_EQ(FlownShip(menu, true), 2);
    ASSERT_EQ(FlownWeapon(menu, false), 2);
    // Puts the choices in the file, which is all the next game gets to see.
    kv::StoreService::Of(menu.world).flush();
  }
  {
    // Nothing is pressed in this run, so the choices must be restored by loading the scene.
    Menu menu(store.file);
    EXPECT_EQ(FlownShip(menu, true), 2);
    EXPECT_EQ(FlownWeapon(menu, true), 2);
    EXPECT_EQ(FlownShip(menu, false), 1) << "Blue chose no ship";
    EXPECT_EQ(FlownWeapon(menu, false), 2);
    EXPECT_EQ(List(menu, "Red Ship List")->selectedSpaceship->id, 2) << "the list marks the choice";
    // Speed level 4 gives 200 + 75 * 4 = 500; the sign is dropped because only the size matters
    // here.
    EXPECT_NEAR(std::abs(menu.Find("Player Red")->get_component<Player>()->speed), 200.0f + 75.0f * 4.0f, 1e-3f)
        << "ship 2's speed level";
    // Takes away what unlocked weapon 2 but leaves the 25 tickets, so ship 2 must survive the next
    // start while both weapons fall back to 1.
    kv::StoreService::Of(menu.world).set_int("VIP", 0);
    kv::StoreService::Of(menu.world).flush();
  }
  {
    Menu menu(store.file);
    EXPECT_EQ(FlownShip(menu, true), 2);
    EXPECT_EQ(FlownWeapon(menu, true), 1) << "a weapon no longer owned falls back to the gun";
    EXPECT_EQ(FlownWeapon(menu, false), 1);
  }
}

// These are the values the glows are heading for, so they can be compared exactly without waiting
// for the movement to end.
struct Sides {
  float red, blue;     // target y of each player's glow
  float redA, blueA;   // target alpha
};
// Returns a copy, so it has to be called again after each change. A BackgroundManager must exist.
Sides SidesNow() {
  const BackgroundManager* b = BackgroundManager::Instance();
  return {b->redBlur.targetPosition.y, b->blueBlur.targetPosition.y, b->redBlur.targetColor.a,
          b->blueBlur.targetColor.a};
}

// One keyboard: Enter readies everyone shown; a pad's A only its own player.
TEST(SelectionPanel, EnterReadiesEveryPlayerAndAPadsAOnlyItsOwn) {
  struct Case {
    kv::Key key;
    bool red, blue;
  };
  for (const Case& c : {Case{kv::Key::Enter, true, true}, Case{kv::Key::Pad1A, true, false},
                        Case{kv::Key::Pad2A, false, true}}) {
    Menu menu;
    // Puts Blue in play as well, so that Enter has two players to ready and a pad has one to leave
    // alone.
    menu.Press("2 Players");
    menu.Press("Normal");
    menu.Key(c.key);
    const BossFightManager* fight = BossFightManager::Instance();
    EXPECT_EQ(fight->redReady, c.red) << static_cast<int>(c.key);
    EXPECT_EQ(fight->blueReady, c.blue) << static_cast<int>(c.key);
  }
}

TEST(BackgroundSides, SoloHidesBlueTwoPlayersShowBothAndTheGlowsFollowThePlayerSwitch) {
  // About 0.51, the alpha of a visible side; a hidden side is exactly 0.
  constexpr float kFull = 130.0f / 255.0f;
  // The switch modifier is stored before the scene loads, so the match starts with it on.
  Menu menu([](kv::Store& s) { s.set_int("Modifier_PlayerSwitch", 1); });
  menu.Press("1 Player");
  Sides s = SidesNow();
  EXPECT_FLOAT_EQ(s.red, -300.0f);
  EXPECT_NEAR(s.redA, kFull, 1e-4f);
  EXPECT_EQ(s.blueA, 0.0f) << "solo hides Blue's half";
  menu.Press("2 Players");
  s = SidesNow();
  EXPECT_FLOAT_EQ(s.blue, 300.0f);
  EXPECT_NEAR(s.blueA, kFull, 1e-4f);

  menu.Press("Normal");
  menu.Press("Red Ready");
  menu.Press("Blue Ready");
  // The switch turns the playground every few seconds once the fight runs.
  const PlayerSwitcher* switcher = PlayerSwitcher::Instance();
  // Steps until the flag flips, for at most 12 * 60 = 720 frames or twelve seconds. If it does not
  // flip, the loop ends and the assertion after the call fails instead of the test hanging. The
  // extra frame lets the background react to the flip.
  auto nextSwitch = [&] {
    const bool was = switcher->switched;
    for (int i = 0; i < 12 * 60 && switcher->switched == was; ++i) menu.Step();
    menu.Step();
  };
  nextSwitch();
  ASSERT_TRUE(switcher->switched);
  s = SidesNow();
  EXPECT_FLOAT_EQ(s.red, 300.0f) << "Red flies at the top now, and its glow with it";
  EXPECT_FLOAT_EQ(s.blue, -300.0f);
  // This time the glow itself is measured, not its target: 90 frames give it a second and a half
  // to cross from -300 to 300.
  menu.Step(90);
  EXPECT_NEAR(BackgroundManager::Instance()->redBlur.position->transform().local_position().y, 300.0f, 1.0f)
      << "the glow glides over";
  // A second flip shows that the sides are swapped back, not just swapped once.
  nextSwitch();
  ASSERT_FALSE(switcher->switched);
  s = SidesNow();
  EXPECT_FLOAT_EQ(s.red, -300.0f) << "turned back";
  EXPECT_FLOAT_EQ(s.blue, 300.0f);
}

TEST(BackgroundSides, TheDailyWindowShowsBothSidesUntilASoloStartHidesBluesAgain) {
  Menu menu([](kv::Store& s) { s.set_int("menu_solo", 1); });
  // The stored solo choice hides Blue from the start, so the change seen after opening the window
  // comes from the window.
  ASSERT_EQ(SidesNow().blueA, 0.0f);
  menu.Find("Daily Boss Schedule")->get_component<DailyBossSchedule>()->OpenDaily(true);
  menu.Step(60);
  EXPECT_NEAR(SidesNow().blueA, 130.0f / 255.0f, 1e-4f);
  menu.Press("Daily 1 Player");
  menu.Press("Daily Start");
  EXPECT_EQ(SidesNow().blueA, 0.0f);
  EXPECT_NEAR(SidesNow().redA, 130.0f / 255.0f, 1e-4f);
}

// Climbs the parents, starting with the object itself. A null ancestor gives false, so a step that
// Find does not know fails the expectation.
bool Below(const kv::GameObject* o, const kv::GameObject* ancestor) {
  for (; o != nullptr; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

TEST(SelectionPanel, TheVersusShipStepShowsEachPlayersWholeListAndBothBackgroundSides) {
  Menu menu([](kv::Store& s) {
    s.set_int("menu_solo", 1);  // the boss-fight menu was left on one player
    s.set_int("bossFight_Plays", 5);
    s.set_int("tickets", 25);
  });
  ASSERT_EQ(SidesNow().blueA, 0.0f);
  menu.Key(kv::Key::Num4);
  menu.Press("Versus");
  const Sides s = SidesNow();
  EXPECT_NEAR(s.blueA, 130.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(s.redA, 130.0f / 255.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s.blue, 300.0f);

  SelectableList* red = List(menu, "Red Ship List");
  SelectableList* blue = List(menu, "Blue Ship List");
  // The lists keep the names they have in the boss-fight menu, so their place under the versus
  // step is checked as well.
  EXPECT_TRUE(Below(&red->game_object(), menu.Find("Red Versus Ship")));
  EXPECT_TRUE(Below(&blue->game_object(), menu.Find("Blue Versus Ship")));
  EXPECT_EQ(ShownIds(red), (std::vector<int>{1, 2, 3, 4}));
  menu.Press("Blue Ships Next");
  EXPECT_EQ(ShownIds(blue), (std::vector<int>{5, 6, 7, 8}));
  // Blue has just turned its page; Red's must still be the first, or the tap would miss ship 2.
  TapCell(menu, Entry(&red->game_object(), 2));
  EXPECT_EQ(FlownShip(menu, true), 2);
  // Each player readies twice, and the count is read only after both rounds.
  for (int step = 0; step < 2; ++step) {
    menu.Press("Red Versus Ready");
    menu.Press("Blue Versus Ready");
  }
  EXPECT_EQ(kv::StoreService::Of(menu.world).get_int("used_ship2"), 1) << "the match counts the ship flown";
}

}  // namespace
