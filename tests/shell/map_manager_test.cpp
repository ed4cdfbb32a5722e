// The arena map choice: which maps are offered, the edges of a choice, what
// is stored, and the last choice restored at the next start.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"
#include "shell/LoadMap.h"
#include "shell/MapManager.h"
#include "core/Prefs.h"
#include "shell/Stats.h"

namespace {

// Three clearly different colours let a failed check show which rule painted an edge.
const kv::Color kSelected = kv::Color::rgb8(255, 0, 0);
const kv::Color kDefault = kv::Color::rgb8(0, 255, 0);
const kv::Color kChristmas = kv::Color::rgb8(0, 0, 255);

// The fixture wires a MapManager by hand, with one edge image per map and an open and a locked
// object for maps 1 and 2. Its fields are filled after the component is added, so the tests call
// Open or Switch themselves.
class Maps : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  MapManager* maps = nullptr;
  std::array<kv::Image*, MapManager::kMaps> edges{};

  void SetUp() override {
    world.create_object("Stats")->add_component<Stats>();
    kv::GameObject* object = world.create_object("Maps");
    maps = object->add_component<MapManager>();
    // The index in both arrays is the map id, which is what lets Switch's argument be compared
    // with the loop counter.
    for (int i = 0; i < MapManager::kMaps; ++i) {
      edges[i] = world.create_object("Edge", object)->add_component<kv::Image>();
      maps->edges[i] = edges[i];
    }
    maps->map1 = world.create_object("Map 1", object);
    maps->map1Disabled = world.create_object("Map 1 Locked", object);
    maps->map1DisabledText = maps->map1Disabled->add_component<kv::Text>();
    maps->map2 = world.create_object("Map 2", object);
    maps->map2Disabled = world.create_object("Map 2 Locked", object);
    maps->selectedColor = kSelected;
    maps->defaultEdgeColor = kDefault;
    maps->christmasEdgeColor = kChristmas;
  }
};

TEST_F(Maps, EarnedMapsAreOfferedAndTheOthersSayWhatIsMissing) {
  struct Case {
    int campaigns, versus, dailyTries, dailyWins;
    bool map1, map2;
    const char* text;
  };
  // Map 1 needs 20 matches, counted as campaigns plus versus plus daily tries: 12 + 5 + 3 = 20
  // opens it, while 19 leaves one to play. Daily wins don't add to that sum, as the third row
  // shows with 20 still missing, but a single win opens map 2.
  for (const Case& c : {Case{19, 0, 0, 0, false, false, "Play 1 matches."}, Case{12, 5, 3, 0, true, false, ""},
                        Case{0, 0, 0, 1, false, true, "Play 20 matches."}, Case{30, 0, 2, 2, true, true, ""}}) {
    SCOPED_TRACE(c.campaigns);
    Prefs::SetInt("bossFight_Plays", c.campaigns);
    Prefs::SetInt("versus_Plays", c.versus);
    Prefs::SetInt("dailyBoss_Tries", c.dailyTries);
    Prefs::SetInt("dailyBoss_Wins", c.dailyWins);
    // Rows with map 1 open expect an empty text, so the message of an earlier row has to be
    // cleared first.
    maps->map1DisabledText->set_text("");
    maps->Open();
    EXPECT_EQ(maps->map1->active_self(), c.map1);
    EXPECT_EQ(maps->map1Disabled->active_self(), !c.map1);
    EXPECT_EQ(maps->map1DisabledText->text, c.text);
    EXPECT_EQ(maps->map2->active_self(), c.map2);
    EXPECT_EQ(maps->map2Disabled->active_self(), !c.map2);
  }
}

TEST_F(Maps, SwitchMarksTheChoiceAndStoresIt) {
  for (int chosen = 0; chosen < MapManager::kMaps; ++chosen) {
    SCOPED_TRACE(chosen);
    maps->Switch(chosen);
    for (int i = 0; i < MapManager::kMaps; ++i) {
      // The selected colour takes precedence: the Christmas map shows its own colour only while
      // another map is chosen.
      const kv::Color want = i == chosen ? kSelected : i == MapManager::kChristmasMap ? kChristmas : kDefault;
      EXPECT_EQ(edges[i]->color, want) << "map " << i;
    }
    EXPECT_EQ(Prefs::GetInt("Map"), chosen);
    EXPECT_EQ(Prefs::GetInt("map_InUse"), chosen);
  }
  // Ids outside 0..4 change nothing.
  for (int id : {-1, 5}) {
    // The loop above ended on map 4, so a refused id must leave that choice and its edge as they
    // were.
    maps->Switch(id);
    EXPECT_EQ(Prefs::GetInt("Map"), 4) << id;
    EXPECT_EQ(edges[4]->color, kSelected) << id;
  }
}

TEST(LoadMapAtStart, PressesTheStoredMapsButton) {
  for (int stored : {-1, 0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(stored);
    kv::World world;
    kv::World::Scope scope(world);
    // The value -1 stands for a first start, where the key is missing altogether.
    if (stored >= 0) Prefs::SetInt("Map", stored);
    std::vector<int> pressed;
    {
      // As a scene builds it: the component wakes with its buttons set.
      kv::World::BuildScope build(world);
      kv::GameObject* object = world.create_object("Load Map");
      auto* load = object->add_component<LoadMap>();
      // Pointers to the four fields let the loop put the button for map id into slot id - 1.
      kv::Ref<kv::Button>* slots[] = {&load->map1, &load->map2, &load->map3, &load->map4};
      for (int id = 1; id <= 4; ++id) {
        auto* b = world.create_object("Map", object)->add_component<kv::Button>();
        // The id is captured by value, because the loop variable is gone by the time the button is
        // pressed.
        b->on_click.add_listener([&pressed, id] { pressed.push_back(id); });
        *slots[id - 1] = b;
      }
    }
    // Only 1 to 4 have a button. Map 0, a missing key and the out-of-range 5 press nothing.
    const std::vector<int> want = stored >= 1 && stored <= 4 ? std::vector<int>{stored} : std::vector<int>{};
    EXPECT_EQ(pressed, want);
    world.step(0.1f);
    EXPECT_EQ(pressed, want) << "once, at creation";
  }
}

}  // namespace
