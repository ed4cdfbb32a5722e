// The editor in the main scene: the bot's run through the real screen, a
// mouse drag on the grid, and a saved ship after the store is reopened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "backend/BackendTransport.h"
#include "bot/Autoplay.h"
#include "economy/SelectableList.h"
#include "economy/Spaceship.h"
#include "economy/TicketManager.h"
#include "economy/SpaceshipManager.h"
#include "economy/SpaceshipSelectable.h"
#include "editor/EditorButtons.h"
#include "editor/Pixel.h"
#include "editor/SpaceshipCreation.h"
#include "engine/box_collider.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/store.h"
#include "engine/text.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/main_scene.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Cells 21, 30, 39, 49 and 57 add columns 2 to 6 to the middle, which gives six columns and rows 3
// to 5: the smallest size that passes the width and height checks. Cell 21 is dark, so the detail
// picture has something to show.
constexpr const char* kNarrowShip = "21,1|30,0|39,0|49,0|57,0|58,0|59,0|67,0|68,0";

struct StoreFile {
  std::filesystem::path dir;
  std::filesystem::path file;
  StoreFile() {
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for several stores within one process.
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("korvane_editor_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / kv::Store::kFileName;
  }
  // Declare a StoreFile before the Game that uses it: locals are destroyed in reverse, so the game
  // flushes its store while the directory still exists.
  ~StoreFile() { std::filesystem::remove_all(dir); }
};

// The main scene on a store file, with the bot when one is given.
struct Game {
  kv::World world;
  // The scope refers to the world, so it has to be declared after it and end before it.
  kv::World::Scope scope{world};

  Game(const std::filesystem::path& file, const std::function<void(kv::Store&)>& prepare,
       const AutoplayConfig* bot = nullptr) {
    world.add_service(std::make_unique<kv::StoreService>(std::move(kv::Store::open(file).store)));
    kv::install_drawing(world, KORVANE_DATA_DIR);
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    kv::Store& store = kv::StoreService::Of(world);
    store.set_int("Update_1.0", 1);
    // The values are written before the bot is installed and the scene is built, so the menu
    // starts on the prepared store. An empty function, as the reopening test passes, leaves the
    // file's contents as they were.
    if (prepare) prepare(store);
    if (bot != nullptr) InstallAutoplay(world, *bot);
    world.register_scene(1, [](kv::World& w) { korvane::BuildMainScene(w); });
    world.load_scene_now(1);
    Step(2);
  }
  // The flush puts the last changes on disk before the world goes, since the tests reopen the same
  // file afterwards.
  ~Game() { store().flush(); }
  kv::Store& store() { return kv::StoreService::Of(world); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kDt);
  }
  void Press(const char* button) {
    // A failed assertion here leaves Press, not the test that called it, so the test goes on after
    // the failure is reported. The 60 frames that follow a good press are one second of game time.
    ASSERT_TRUE(kv::Input::ensure(world).press_button(button)) << button;
    Step(60);
  }
  glm::vec2 CellAt(int index) {
    glm::vec2 c[4];
    SpaceshipCreation::Instance()->PixelAt(index)->image->world_corners(c);
    // The mean of the four corners is the cell's centre in world space, where the touches are
    // aimed.
    return 0.25f * (c[0] + c[1] + c[2] + c[3]);
  }
};

std::string RunBot(const std::filesystem::path& file, const char* creation, int tokens, int coupons = 0) {
  AutoplayConfig bot;
  bot.mode = "editor";
  bot.creation = creation;
  Game game(file, [tokens, coupons](kv::Store& s) {
    s.set_int("tokens", tokens);
    s.set_int("coupons", coupons);
  }, &bot);
  // The bot ends its run by asking to quit. The limit of 6000 frames, 100 seconds of game time,
  // stops a run that hangs, and the check on `finished` then fails.
  for (int i = 0; i < 6000 && !game.world.quit_requested(); ++i) game.Step();
  const Autoplay* autoplay = game.world.service<Autoplay>();
  EXPECT_TRUE(autoplay->finished) << creation;
  // The string is copied out before the game is destroyed, and the destructor flushes the store,
  // so the caller can open the file at once.
  return autoplay->result;
}

TEST(EditorBot, DrawsItsShipThroughTheScreenOrReportsTheWarningShown) {
  struct Case {
    const char* creation;
    int tokens;
    int coupons;
    const char* result;
  };
  // The shop's token costs 2 coupons.
  const Case cases[] = {
      {kNarrowShip, 1, 0, "saved"},
      {CreationText::kPreset, 2, 0, "saved"},
      // Columns 3..7: one too few.
      {"30,0|39,0|49,0|57,0|58,0|59,0|67,0|68,0", 1, 0, "Spaceship not wide enough!"},
      {"0,0|21,0|30,0|39,0|49,0|57,0|58,0|59,0|67,0|68,0", 1, 0, "All pixels must connect!"},
      {kNarrowShip, 0, 1, "Not enough Tokens!"},
      {kNarrowShip, 0, 3, "saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creation);
    StoreFile file;
    EXPECT_EQ(RunBot(file.file, c.creation, c.tokens, c.coupons), c.result);
    // The results are read from the file again, not from the running game, so they show what a
    // player would find at the next start.
    kv::StoreOpenResult reopened = kv::Store::open(file.file);
    ASSERT_TRUE(reopened.store);
    kv::Store& store = *reopened.store;
    const bool saved = std::string(c.result) == "saved";
    EXPECT_EQ(store.get_string(SpaceshipCreation::kCreation), saved ? c.creation : CreationText::kPreset);
    EXPECT_EQ(store.get_int(SpaceshipCreation::kSaved), saved ? 1 : 0);
    // A token is bought when none is left and the coupons reach; a slot
    // takes one whenever there is one.
    const bool bought = c.tokens == 0 && c.coupons >= 2;
    // With 0 tokens and 3 coupons, 2 coupons buy a token and the slot takes it: 1 coupon and 0
    // tokens remain. With 1 coupon nothing is bought and no slot opens. When only the shape is
    // refused the token is gone, but the slot stays open for another try.
    const int tokens = c.tokens + (bought ? 1 : 0);
    EXPECT_EQ(store.get_int("coupons"), c.coupons - (bought ? 2 : 0));
    EXPECT_EQ(store.get_int("tokens"), tokens > 0 ? tokens - 1 : 0);
    EXPECT_EQ(store.get_int(SpaceshipCreation::kCanCreate), !saved && tokens > 0 ? 1 : 0);
  }
}

TEST(EditorScreen, TheMouseDrawsAndErasesAlongADrag) {
  StoreFile file;
  Game game(file.file, [](kv::Store& s) { s.set_int("tokens", 1); });
  game.Press("Bar Creation");
  EXPECT_EQ(TicketManager::Instance()->tokenAmount_Text->text, "1");
  game.Press(editor_buttons::kMake);
  game.Press(editor_buttons::kBuyYes);
  EXPECT_EQ(TicketManager::Instance()->tokenAmount_Text->text, "0");
  // Clearing the grid leaves the four middle cells, so the texts expected below hold those and
  // what the drags add.
  game.Press(editor_buttons::kDestroy);
  game.Press(editor_buttons::kDestroyYes);
  kv::Input& input = kv::Input::ensure(game.world);
  // Down on column 1 of row 0, across to column 4, up.
  auto drag = [&](int from, int to) {
    input.queue_touch_down(0, game.CellAt(from));
    game.Step();
    // Adding 9 moves one column along the same row. Each move gets a frame of its own, so the
    // pointer visits the cells one by one.
    for (int index = from + 9; index <= to; index += 9) {
      input.queue_touch_move(0, game.CellAt(index));
      game.Step();
    }
    input.queue_touch_up(0, game.CellAt(to));
    game.Step(2);
  };
  drag(9, 36);
  // A second touch would darken a light cell. Cell 36 is light although the last move and the
  // release both land on it, so staying on a cell does not draw it again.
  EXPECT_EQ(game.store().get_string(SpaceshipCreation::kCurrentCreation), "9,0|18,0|27,0|36,0|58,0|59,0|67,0|68,0");
  // A second pass darkens what it crosses; a hover without a press draws nothing.
  drag(18, 27);
  input.queue_touch_move(0, game.CellAt(45));
  game.Step(2);
  EXPECT_EQ(game.store().get_string(SpaceshipCreation::kCurrentCreation), "9,0|18,1|27,1|36,0|58,0|59,0|67,0|68,0");
  // The preview copies the grid in the ship's colours, and takes no touches.
  game.Press(editor_buttons::kCheck);
  kv::GameObject* preview = SpaceshipCreation::Instance()->checkGridParent->children().at(0);
  // The preview has a child for each grid cell, in index order, including those that are off. The
  // size is asserted first because the lines below index into the list.
  ASSERT_EQ(preview->children().size(), 126u);
  const kv::Image* dark = preview->children()[18]->get_component<kv::Image>();
  EXPECT_EQ(dark->color, kv::Color::rgb8(155, 0, 29));
  EXPECT_FALSE(dark->raycast_target);
  EXPECT_EQ(preview->children()[9]->get_component<kv::Image>()->color, kv::Color::rgb8(255, 0, 47));
  EXPECT_EQ(preview->children()[0]->get_component<kv::Image>()->color.a, 0.0f);
  game.Press(editor_buttons::kCheckClose);
  game.Press(editor_buttons::kErase);
  drag(9, 27);
  // Erasing takes dark and light cells alike in one pass: 9 was light, 18 and 27 were dark. Cell
  // 36 lies beyond the drag and stays.
  EXPECT_EQ(game.store().get_string(SpaceshipCreation::kCurrentCreation), "36,0|58,0|59,0|67,0|68,0");
}

TEST(EditorScreen, ASavedShipIsChosenAndFlownWithItsBoxAfterAReopen) {
  StoreFile file;
  ASSERT_EQ(RunBot(file.file, kNarrowShip, 1), "saved");
  Game game(file.file, {});
  SpaceshipCreation* editor = SpaceshipCreation::Instance();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->canCreate);
  EXPECT_TRUE(editor->remakeSpaceship->active_self()) << "a slot was bought before";
  SpaceshipManager* red = nullptr;
  // The loop skips empty places in the object list, and the assertion after it stops the test
  // before a missing ship is used.
  for (const auto& o : game.world.objects())
    if (o && o->name() == "Player Red") red = o->get_component<SpaceshipManager>();
  ASSERT_NE(red, nullptr);
  Spaceship* body = red->Body(23);
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->colliderX, 120.0f);
  EXPECT_FLOAT_EQ(body->colliderY, 70.0f);
  EXPECT_FLOAT_EQ(body->offsetWidth, -36.0f);
  // The ship list's entry is unlocked and flies the drawing's box.
  SpaceshipSelectable* entry = nullptr;
  // The parent's name is checked as well, so that an entry called the same in another list is not
  // taken for the red player's.
  for (const auto& o : game.world.objects())
    if (o && o->name() == "Ship MY SHIP" && o->parent() != nullptr && o->parent()->name() == "Red Ship List")
      entry = o->get_component<SpaceshipSelectable>();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->unlocked);
  entry->Select();
  // Choosing the entry must reach the player's own collider, not just the body checked above: its
  // width becomes the 120 of a six-column drawing.
  EXPECT_EQ(red->activeBody.id, 23);
  EXPECT_FLOAT_EQ(red->playerCollider->size().x, 120.0f);
  // The pictures show the drawing: cell 21 (column 2, row 3) is dark.
  EXPECT_EQ(editor->spaceshipDetail_Tex->get_pixel(4, 5), kv::Color::white());
  // A cell's pixel is (column + 2, 8 - row). Pixel (2, 3) is therefore cell 5, which the preset
  // has and the narrow ship lacks.
  EXPECT_EQ(editor->spaceshipBase_Tex->get_pixel(2, 3).a, 0.0f) << "the preset is gone";
}

}  // namespace
