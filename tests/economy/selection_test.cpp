// The selection lists: sorting, the unlocked-only filter, ship and weapon
// entries with their locks, the ship's speed and size levels, and the
// background choice with its blur layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "economy/BackgroundItem.h"
#include "economy/BackgroundManager.h"
#include "economy/ProgressionBar.h"
#include "economy/SelectableList.h"
#include "economy/Spaceship.h"
#include "economy/SpaceshipManager.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/VersusWeaponChoice.h"
#include "economy/WeaponSelectable.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"
#include "core/Warning.h"
#include "players/Player.h"
#include "core/Prefs.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace {

// A fixed step, so a number of steps stands for a known time: 120 of them are two seconds.
constexpr float kDt = 1.0f / 60.0f;

// A bare mode with one switch, which lets a test decide whether locked weapons may be chosen.
class Mode : public GameMode {
 public:
  bool lockedAllowed = false;
  bool AllowsLockedWeapons() const override { return lockedAllowed; }
};

// Implements the versus interface on top of the mode and writes down what it is handed, as text
// like "Red 1 L". It chooses nothing itself, so a test can tell a tap that was passed on from one
// that was carried out.
class OnlineVersus : public Mode, public VersusWeaponChoice {
 public:
  std::vector<std::string> calls;
  void Red_SelectWeapon(WeaponSelectable& e, bool isLeft) override {
    calls.push_back("Red " + std::to_string(e.id) + (isLeft ? " L" : " R"));
  }
  void Blue_SelectWeapon(WeaponSelectable& e, bool isLeft) override {
    calls.push_back("Blue " + std::to_string(e.id) + (isLeft ? " L" : " R"));
  }
};

// One player with a ship list and a weapon list, each the other's, and the
// warning banner. Everything made before the first step is built as one
// scene: it comes alive together, as the main scene's objects do.
struct Selection {
  kv::World world;
  kv::World::Scope scope{world};
  // Held by pointer so that Step() can end the build early. It is declared after world and scope,
  // so it goes first if a test never steps.
  std::unique_ptr<kv::World::BuildScope> build = std::make_unique<kv::World::BuildScope>(world);
  Player* player = nullptr;
  kv::BoxCollider* box = nullptr;
  SpaceshipManager* ships = nullptr;
  WeaponManager* weapons = nullptr;
  SelectableList* shipList = nullptr;
  SelectableList* weaponList = nullptr;
  Warning* warning = nullptr;
  kv::Text* warningText = nullptr;
  GameModeManager* modes = nullptr;

  Selection() {
    modes = world.create_object("Modes")->add_component<GameModeManager>();
    kv::GameObject* w = world.create_object("Warning");
    warning = w->add_component<Warning>();
    warningText = w->add_component<kv::Text>();
    warning->warningText = warningText;
    kv::GameObject* ship = world.create_object("Player Red");
    box = ship->add_component<kv::BoxCollider>();
    player = ship->add_component<Player>();
    player->isRed = true;
    ships = ship->add_component<SpaceshipManager>();
    ships->player = player;
    ships->playerCollider = box;
    // Body() hangs the ship bodies under this object, so it has to exist before the first call.
    ships->spaceshipsParent = world.create_object("Spaceships", ship);
    weapons = ship->add_component<WeaponManager>();
    // The manager knows three guns with ids 1 to 3; a weapon entry needs one of these ids to have
    // something to select.
    for (int id : {1, 2, 3}) {
      auto* gun = world.create_object("Weapon", ship)->add_component<Weapon_Default>();
      gun->id = id;
      weapons->weapons.emplace_back(gun);
    }
    shipList = world.create_object("Ships")->add_component<SelectableList>();
    weaponList = world.create_object("Weapons")->add_component<SelectableList>();
    shipList->otherList = weaponList;
    weaponList->otherList = shipList;
  }
  // Adds a ship body with its base hit box, the one that size level 3 leaves unchanged.
  Spaceship* Body(int id, glm::vec2 collider) {
    auto* body = world.create_object("Body", ships->spaceshipsParent.get())->add_component<Spaceship>();
    body->id = id;
    body->colliderX = collider.x;
    body->colliderY = collider.y;
    return body;
  }
  // Adds a ship entry to the list. The key names the stored value that unlocks it, and the default
  // levels of 3 leave the body's hit box as it is. The entry's id is matched with the id of a body
  // from Body().
  SpaceshipSelectable* Ship(int id, int order, const char* key = "", int speed = 3, int size = 3) {
    auto* e = world.create_object("Ship " + std::to_string(id), &shipList->game_object())
                  ->add_component<SpaceshipSelectable>();
    e->id = id;
    e->order = order;
    e->unlockAchievement = key;
    e->speed = speed;
    e->size = size;
    e->spaceshipManager = ships;
    e->selectableList = shipList;
    e->selection = world.create_object("Marker", &e->game_object());
    e->lockedLayer = world.create_object("Locked", &e->game_object());
    return e;
  }
  // Adds a weapon entry whose order equals its id. A spaceship number above 0 ties the weapon to
  // that ship, while the default 0 leaves it untied.
  WeaponSelectable* Weapon(int id, const char* key = "", int spaceship = 0) {
    auto* e = world.create_object("Weapon " + std::to_string(id), &weaponList->game_object())
                  ->add_component<WeaponSelectable>();
    e->id = id;
    e->order = id;
    e->unlockAchievement = key;
    e->unlockedBySpaceship = spaceship > 0;
    e->spaceshipID = spaceship;
    e->weaponManager = weapons;
    e->selectableList = weaponList;
    e->requirementMessage = "Buy it in the shop!";
    e->selection = world.create_object("Marker", &e->game_object());
    return e;
  }
  // Reads the ids in the list's present order, which is what the sorting tests compare.
  std::vector<int> Ids(SelectableList* list) const {
    std::vector<int> ids;
    for (MySelectable* e : list->Entries()) ids.push_back(e->id);
    return ids;
  }
  void Step(int n = 1) {
    // The first call ends the build and brings the scene alive; on later calls the pointer is
    // already empty and this does nothing. Entries and stored values that should count at the
    // start must therefore be in place before it.
    build.reset();
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
};

TEST(SelectableList, SortsByOrderAndPutsOwnedEntriesFirstWhenFiltered) {
  Selection s;
  Prefs::SetInt("Spaceship_12", 1);
  Prefs::SetInt("tickets", 150);
  // The entries are created out of order on purpose of the check below: a list that kept creation
  // order would give 16 first.
  s.Ship(16, 4, "tickets");  // 150 tickets: owned
  s.Ship(12, 3, "Spaceship_12");
  s.Ship(2, 2, "Spaceship_2");
  s.Ship(1, 1);
  s.Ship(13, 3, "Spaceship_13");  // same order as 12: keeps its place after it
  s.Step();
  EXPECT_EQ(s.Ids(s.shipList), (std::vector<int>{1, 2, 12, 13, 16}));
  s.shipList->ToggleUnlockedOnly(true);
  // The filter drops nothing from Entries(): owned ships 1, 12 and 16 move to the front, 2 and 13
  // follow, and both groups keep their order.
  EXPECT_EQ(s.Ids(s.shipList), (std::vector<int>{1, 12, 16, 2, 13}));
  s.shipList->ToggleUnlockedOnly(false);
  EXPECT_EQ(s.Ids(s.shipList), (std::vector<int>{1, 2, 12, 13, 16}));
}

TEST(SelectableList, OwningAWholeSetUnlocksTheLastEntryWhenAListStarts) {
  Selection s;
  for (const char* key : {"Spaceship_12", "Spaceship_13", "Spaceship_14", "Spaceship_15", "Spaceship_17",
                          "Spaceship_18", "Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8"})
    Prefs::SetInt(key, 1);
  Prefs::SetInt("four_SpecialShip", 1);
  Prefs::SetInt("VIP", 5);
  Prefs::SetInt("dailyBoss_Wins", 1);
  // One ticket short of the 200 that the full ship set asks for, so that set alone stays
  // incomplete when the lists start.
  Prefs::SetInt("tickets", 199);
  Prefs::SetInt("online_bossFight", 2);
  Prefs::SetInt("online_versus", 1);
  s.Step();
  EXPECT_FALSE(Prefs::HasKey("Spaceship_All")) << "199 tickets";
  EXPECT_TRUE(Prefs::HasKey("Weapon_All"));
  EXPECT_TRUE(Prefs::HasKey("background_football"));
  Prefs::SetInt("tickets", 200);
  // Runs the check directly: writing the store does not by itself grant the last ship.
  SelectableList::CheckSpaceshipAll();
  EXPECT_TRUE(Prefs::HasKey("Spaceship_All"));
}

TEST(SpaceshipSelectable, ShipOneStartsChosenALockedShipWarnsAndAChoiceSetsSpeedAndHitBox) {
  Selection s;
  s.Body(1, {84, 76});
  s.Body(7, {140, 40});
  SpaceshipSelectable* first = s.Ship(1, 1);
  // Speed level 8 and size level 5 differ from the defaults, so the numbers checked at the end can
  // only come from this entry.
  SpaceshipSelectable* locked = s.Ship(5, 5, "four_SpecialShip", 8, 5);
  s.Step();
  EXPECT_TRUE(first->unlocked);
  EXPECT_EQ(s.shipList->selectedSpaceship.get(), first);
  EXPECT_EQ(s.weaponList->selectedSpaceship.get(), first) << "the weapon list follows";
  EXPECT_TRUE(first->selection->active_self());
  EXPECT_TRUE(locked->lockedLayer->active_self());
  EXPECT_EQ(s.ships->selectedSpaceship.id, 1);

  locked->Select();
  EXPECT_EQ(s.warningText->text, "Not unlocked..") << "the locked entry's message";
  EXPECT_EQ(s.shipList->selectedSpaceship.get(), first) << "and no change";

  Prefs::SetInt("four_SpecialShip", 1);
  // An entry keeps its own unlocked flag, so a changed store shows up after the locks are
  // refreshed.
  s.shipList->RefreshLocks();
  EXPECT_TRUE(locked->unlocked);
  EXPECT_FALSE(locked->lockedLayer->active_self());
  // Only bodies 1 and 7 exist, so the entry is pointed at body 7 before it is chosen.
  locked->id = 7;  // flies body 7
  locked->Select();
  EXPECT_FALSE(first->selection->active_self());
  EXPECT_TRUE(locked->selection->active_self());
  EXPECT_FALSE(s.ships->Body(1)->game_object().active_self());
  EXPECT_TRUE(s.ships->Body(7)->game_object().active_self());
  EXPECT_FLOAT_EQ(s.player->speed, 800.0f) << "speed level 8";
  EXPECT_FLOAT_EQ(s.player->acceleration, 5.0f);
  EXPECT_FLOAT_EQ(s.player->deceleration, 2.0f);
  // Level 5 is two above the neutral 3, and each level takes 4 off the width and 3 off the height:
  // 140 - 8 = 132 and 40 - 6 = 34.
  EXPECT_EQ(s.box->size(), glm::vec2(132.0f, 34.0f)) << "size level 5 on 140 x 40";
}

TEST(SpaceshipManager, LevelsZeroAndEightAndUpgradesMapOntoMovementAndHitBox) {
  struct Case {
    int speed, size, bonusSpeed;
    float moveSpeed, acceleration, deceleration;
    glm::vec2 collider;
  };
  // A speed level adds 75 to the speed, 0.375 to the acceleration and 0.175 to the deceleration,
  // starting from 200, 2 and 0.6. Level 3 gives 200 + 225 = 425. Bonus levels are added first, so
  // 3 + 2 counts as 5 and gives 575. Sizes below 3 enlarge the hit box: level 0 makes 140 + 12 by
  // 40 + 9.
  const std::vector<Case> cases = {
      {0, 0, 0, 200.0f, 2.0f, 0.6f, {152.0f, 49.0f}},
      {8, 8, 0, 800.0f, 5.0f, 2.0f, {120.0f, 25.0f}},
      {3, 1, 0, 425.0f, 3.125f, 1.125f, {148.0f, 46.0f}},
      {3, 3, 2, 575.0f, 3.875f, 1.475f, {140.0f, 40.0f}},
  };
  for (const Case& c : cases) {
    // A separate world for each case, so a ship chosen earlier has no influence.
    Selection s;
    s.Body(4, {140, 40});
    SpaceshipSelectable* entry = s.Ship(4, 4, "", c.speed, c.size);
    // Ship 4 has no other way to be owned here, and a locked entry would refuse the choice.
    entry->unlockedByDefault = true;
    s.ships->bonusSpeed = c.bonusSpeed;
    s.Step();
    entry->Select();
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " size " << c.size << " bonus " << c.bonusSpeed);
    EXPECT_FLOAT_EQ(s.player->speed, c.moveSpeed);
    EXPECT_FLOAT_EQ(s.player->acceleration, c.acceleration);
    EXPECT_FLOAT_EQ(s.player->deceleration, c.deceleration);
    EXPECT_EQ(s.box->size(), c.collider);
  }
  Selection s;
  s.ships->UpgradeSize();
  s.ships->UpgradeSize();
  // Two upgrades take off 0.03 each. Multiplying by 0.97 twice would give 0.9409, which this
  // tolerance rejects.
  EXPECT_NEAR(s.player->transform().local_scale().x, 0.94f, 1e-6f);
}

TEST(WeaponSelectable, WeaponOneStartsChosenLockedEntriesWarnAndTheChoiceReachesTheManager) {
  Selection s;
  s.Ship(1, 1);
  WeaponSelectable* gun = s.Weapon(1);
  WeaponSelectable* locked = s.Weapon(3, "Weapon_3");
  WeaponSelectable* owned = s.Weapon(2, "VIP");
  // The stored value must reach this number; the 5 written below just meets it.
  owned->unlockRequirement = 5;
  Prefs::SetInt("VIP", 5);
  s.Step(2);
  EXPECT_EQ(s.weaponList->selectedWeapon.get(), gun);
  EXPECT_EQ(s.weapons->selectedWeapon->id, 1);
  owned->Select();
  EXPECT_EQ(s.weapons->selectedWeapon->id, 2);
  EXPECT_FALSE(gun->selection->active_self());
  locked->Select();
  EXPECT_EQ(s.warningText->text, "Buy it in the shop!");
  EXPECT_EQ(s.weapons->selectedWeapon->id, 2) << "a locked entry changes nothing";
  EXPECT_EQ(s.weaponList->selectedWeapon.get(), owned);

  // The brick breaker lets a locked weapon be tried.
  auto* mode = s.world.create_object("Brick Breaker")->add_component<Mode>();
  mode->lockedAllowed = true;
  // The entry asks the current mode, so the switch has no effect until the mode is made current.
  // The weapon itself stays unowned.
  s.modes->currentGameMode = mode;
  locked->Select();
  EXPECT_EQ(s.weapons->selectedWeapon->id, 3);
  EXPECT_EQ(s.weaponList->selectedWeapon.get(), locked);
}

TEST(WeaponSelectable, AWeaponBoundToAShipIsLostWithAnotherShip) {
  Selection s;
  SpaceshipSelectable* first = s.Ship(1, 1);
  SpaceshipSelectable* thirteen = s.Ship(13, 13);
  thirteen->unlockedByDefault = true;
  s.Weapon(1);
  // Tied to ship 13, which is not the ship flown at the start, so the entry begins locked.
  WeaponSelectable* bound = s.Weapon(3, "", 13);
  s.Step(2);
  EXPECT_FALSE(bound->unlocked);
  thirteen->Select();
  // Changing ships updates the tied weapon within the same call, with no step in between.
  EXPECT_TRUE(bound->unlocked) << "flying ship 13";
  bound->Select();
  EXPECT_EQ(s.weapons->selectedWeapon->id, 3);
  first->Select();
  EXPECT_FALSE(bound->unlocked);
  // The lost weapon was in use, so both the manager and the list fall back to weapon 1 and must
  // agree on it.
  EXPECT_EQ(s.weapons->selectedWeapon->id, 1) << "weapon 1 instead";
  EXPECT_EQ(s.weaponList->selectedWeapon->id, 1);
}

TEST(WeaponSelectable, OnlineVersusChoosesNothingByItselfAndHandsTapsToTheMode) {
  Selection s;
  auto* mode = s.world.create_object("Online Versus")->add_component<OnlineVersus>();
  // Made current before the first step, because the automatic choice of weapon 1 happens while the
  // scene starts.
  s.modes->currentGameMode = mode;
  s.Ship(1, 1);
  WeaponSelectable* gun = s.Weapon(1);
  gun->isLeft = true;
  s.Step(2);
  EXPECT_TRUE(gun->unlocked);
  EXPECT_EQ(s.weaponList->selectedWeapon.get(), nullptr) << "not chosen automatically";
  EXPECT_TRUE(mode->calls.empty());
  gun->Select();
  // The tap arrives once, with the entry's own side and the colour of the player that owns the
  // weapon manager.
  EXPECT_EQ(mode->calls, (std::vector<std::string>{"Red 1 L"}));
}

// A background manager with its field image, pattern parent, snow and three blur layers, plus two
// settings to choose from. The build scope works as in Selection: it ends at the first Step(), so
// stored values that should count at the start are written before that.
struct Backgrounds {
  kv::World world;
  kv::World::Scope scope{world};
  std::unique_ptr<kv::World::BuildScope> build = std::make_unique<kv::World::BuildScope>(world);
  BackgroundManager* manager = nullptr;
  kv::Image* field = nullptr;
  kv::GameObject* snow = nullptr;

  Backgrounds() {
    kv::GameObject* root = world.create_object("Background");
    field = root->add_component<kv::Image>();
    snow = world.create_object("Snow", root);
    manager = world.create_object("Backgrounds")->add_component<BackgroundManager>();
    manager->backgroundBackground = field;
    manager->backgroundPattern = world.create_object("Pattern", root);
    manager->snowEffect = snow;
    // Goes over pointers to the three layer members so that the manager's own structs are filled
    // in, not copies. Position and image refer to the same object.
    for (auto* layer : {&manager->defaultBlur, &manager->blueBlur, &manager->redBlur}) {
      kv::GameObject* at = world.create_object("Blur", root);
      layer->position = at;
      layer->image = at->add_component<kv::Image>();
    }
    manager->blueColor_Base = kv::Color(0.3f, 0.6f, 1.0f, 1.0f);
    manager->redColor_Base = kv::Color(1.0f, 0.3f, 0.4f, 1.0f);
    BackgroundSettings stars;
    stars.id = 3;
    stars.sprite = "bg_stars";
    stars.backgroundColor = kv::Color(0.1f, 0.1f, 0.2f, 1.0f);
    BackgroundSettings christmas;
    christmas.id = 10;
    christmas.sprite = "bg_snow";
    // The one setting that is not tiled, which lets a test compare a stretched picture with a
    // tiled one.
    christmas.isTiled = false;
    manager->backgroundSettings = {stars, christmas};
  }
  void Step(int n) {
    build.reset();
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
};

TEST(BackgroundManager, TheStoredChoiceComesBackAndOnlyTheChristmasOneSnows) {
  {
    Backgrounds b;
    // Stored before the first step, because the manager reads the choice when it starts.
    Prefs::SetInt("Current_Background", 3);
    b.Step(1);
    EXPECT_EQ(b.field->color, kv::Color(0.1f, 0.1f, 0.2f, 1.0f)) << "the stored background at start";
    EXPECT_EQ(b.manager->backgroundPattern->children().size(), 7u * 12u) << "tiled over the canvas";
    EXPECT_FALSE(b.snow->active_self());
    b.manager->SelectByID(10);
    b.Step(1);
    EXPECT_TRUE(b.snow->active_self());
    EXPECT_EQ(Prefs::GetInt("Current_Background"), 10);
    // The count falls from 84 to 1, so the old tiles must be removed when the background changes,
    // not merely covered.
    EXPECT_EQ(b.manager->backgroundPattern->children().size(), 1u) << "stretched";
    b.manager->SelectByID(3);
    EXPECT_FALSE(b.snow->active_self());
  }
  {
    // A second world, so the choices made in the block above play no part here.
    Backgrounds b;
    Prefs::SetInt("UpdateXmas2", 1);
    b.Step(1);
    EXPECT_EQ(Prefs::GetInt("background_christmas"), 1) << "the old update flag owns the Christmas background";
  }
}

TEST(BackgroundManager, PlayerSidesMoveTheBlurLayersToEachPlayersHalf) {
  Backgrounds b;
  b.Step(1);
  b.manager->SetPlayerSides();
  // The layers glide to their places, so two seconds pass before the positions are read, and the
  // comparison leaves half a unit of slack.
  b.Step(120);
  EXPECT_NEAR(b.manager->blueBlur.position->transform().local_position().y, 300.0f, 0.5f);
  EXPECT_NEAR(b.manager->redBlur.position->transform().local_position().y, -300.0f, 0.5f);
  EXPECT_NEAR(b.manager->redBlur.image->color.a, 130.0f / 255.0f, 1e-3f);
  b.manager->HideBlue();
  b.Step(120);
  // Hiding works through the alpha of the image, and SetDefault() below has to bring it back to
  // 120 of 255.
  EXPECT_NEAR(b.manager->blueBlur.image->color.a, 0.0f, 1e-3f);
  b.manager->SetDefault();
  b.Step(120);
  EXPECT_NEAR(b.manager->blueBlur.position->transform().local_position().y, 0.0f, 0.5f);
  EXPECT_NEAR(b.manager->blueBlur.image->color.a, 120.0f / 255.0f, 1e-3f);
  b.manager->SetTop();
  b.Step(120);
  // The red layer changes halves: it was at -300 with the player sides and now sits at 300.
  EXPECT_NEAR(b.manager->redBlur.position->transform().local_position().y, 300.0f, 0.5f);
}

TEST(BackgroundItem, ALockedBackgroundWarnsAndAnOwnedOneIsChosen) {
  Backgrounds b;
  kv::GameObject* w = b.world.create_object("Warning");
  auto* warning = w->add_component<Warning>();
  auto* text = w->add_component<kv::Text>();
  warning->warningText = text;
  kv::GameObject* list = b.world.create_object("List");
  b.manager->backgroundList = list;
  auto* item = b.world.create_object("Stars", list)->add_component<BackgroundItem>();
  item->id = 3;
  item->itemPref = "background_waves";
  item->requirement = "Buy it in the shop!";
  item->backgroundList = list;
  item->selection = b.world.create_object("Marker", &item->game_object());
  b.Step(1);
  // Works out whether the item is owned. With the key not yet stored, Open() shows the requirement
  // text and leaves the stored choice untouched.
  item->CheckRequirements();
  item->Open();
  EXPECT_EQ(text->text, "Buy it in the shop!");
  EXPECT_EQ(Prefs::GetInt("Current_Background"), 0);
  Prefs::SetInt("background_waves", 1);
  // Repeated after the store has changed and before Open(), so the item is judged by the new
  // value.
  item->CheckRequirements();
  item->Open();
  EXPECT_EQ(Prefs::GetInt("Current_Background"), 3);
  EXPECT_TRUE(item->selection->active_self());
}

}  // namespace
