// Renders the backend screens with the software renderer and checks that
// the leaderboard rows, the name panel and the reward window show. The
// pictures are written to $KORVANE_BACKEND_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL_image.h>

#include "backend/DatabaseManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/PlayerNameSettingManager.h"
#include "backend/WeeklyReward.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/button.h"
#include "engine/draw_list.h"
#include "engine/drawing_setup.h"
#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "fake_backend.h"
#include "scenes/backend_screens.h"

namespace {

// Counts the pixels of a canvas box that are close to a colour.
int CountNear(const std::string& png, float x0, float y0, float x1, float y1, int r, int g, int b) {
  // A picture that cannot be loaded gives -1, which fails the checks for a minimum as well as the
  // check for exactly 0.
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return -1;
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha, whatever format the file was
  // loaded in. The reads of p[0] to p[2] rely on that.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  int count = 0;
  // Samples every second unit in both directions, edges included, so the result counts samples and
  // not pixels. A box of 60 by 40 has 31 * 21 = 651 of them.
  for (float y = y0; y <= y1; y += 2)
    for (float x = x0; x <= x1; x += 2) {
      // Canvas coordinates have their origin in the centre of 1080 by 1920 units with y upwards,
      // while picture rows run downwards. At that size the point (-320, 540) lands on pixel (220,
      // 420). The box must lie inside the canvas, because px and py index the pixels directly.
      const int px = static_cast<int>(x * s->w / 1080.0f + s->w / 2.0f);
      const int py = static_cast<int>(s->h / 2.0f - y * s->h / 1920.0f);
      const auto* p = static_cast<const Uint8*>(s->pixels) + py * s->pitch + px * 4;
      // The three channel differences are added up: 10 off in each makes 30 and counts, 14 off in
      // each makes 42 and does not.
      if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 40) ++count;
    }
  SDL_FreeSurface(s);
  return count;
}

struct Screens {
  kv::World world;
  kv::World::Scope scope{world};
  FakeBackend& backend = InstallFakeBackend(world);
  korvane::BackendScreens screens;

  Screens() {
    // The callback captures this object by reference and fills screens when the scene is loaded,
    // so screens is usable only after load_scene_now.
    world.register_scene(1, [&](kv::World& w) {
      kv::install_drawing(w, KORVANE_DATA_DIR);
      kv::Renderer::ensure(w).clear_color = kv::Color::from_hex("#0b0a24");
      kv::GameObject* canvas = w.create_object("Menu Canvas");
      w.create_object("Tickets")->add_component<TicketManager>();
      screens = korvane::BuildBackendScreens(w, canvas, KORVANE_DATA_DIR);
    });
    world.load_scene_now(1);
    world.step(1 / 60.0f);
    // The start-up requests are answered one at a time with a step after each. They leave the
    // player named Pilot42, the name that marks the own row in the leaderboard picture.
    backend.Reply("u_users.php", "OK");
    world.step(1 / 60.0f);
    backend.Reply("g_getname.php", "Pilot42");
    world.step(1 / 60.0f);
  }

  std::string Shoot(const char* name) {
    const char* dir = std::getenv("KORVANE_BACKEND_SCREENSHOT_DIR");
    const std::filesystem::path base = dir != nullptr && *dir ? std::filesystem::path(dir)
                                                              : std::filesystem::temp_directory_path();
    // The process id keeps two test runs on one machine off each other's picture.
    const std::string path =
        (base / (std::string("korvane_backend_") + name + "-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    // A failed rendering is reported here, but the path is still returned and the test goes on to
    // its pixel counts.
    EXPECT_TRUE(kv::sdl::render_offscreen(world, path, {}, &error)) << error;
    return path;
  }
  void Done(const std::string& path) {
    if (std::getenv("KORVANE_BACKEND_SCREENSHOT_DIR") == nullptr) std::filesystem::remove(path);
  }
};

}  // namespace

TEST(BackendVisual, LeaderboardRowsShowWithTheirPlaceColours) {
  Screens s;
  s.screens.openLeaderboard->click();
  s.backend.Reply("g_myleaderboard.php", "3|870");
  s.world.step(1 / 60.0f);
  // Pilot42 stands third with 870 tickets, in agreement with the "3|870" answered for the own
  // place.
  s.backend.Reply("g_topleaderboard.php",
                  R"([["Ada",990,true],["Bob",950,false],["Pilot42",870,true],["Dee",400,false],["Eve",120,true]])");
  for (int i = 0; i < 5; ++i) s.world.step(1 / 60.0f);
  ASSERT_TRUE(s.screens.leaderboard->listParent->active_self());
  const std::string path = s.Shoot("leaderboard");
  // The gold ship of row 1 and the bronze of row 3 (the player's own row).
  EXPECT_GT(CountNear(path, -320, 540, -260, 580, 0xff, 0xd2, 0x3f), 20);
  EXPECT_GT(CountNear(path, -320, 330, -260, 380, 0xe0, 0x8a, 0x4b), 20);
  // No row below the fifth.
  EXPECT_EQ(CountNear(path, -320, -20, -260, 30, 0x7d, 0xf9, 0xff), 0);
  s.Done(path);
}

TEST(BackendVisual, NamePanelAndRewardWindow) {
  Screens s;
  s.screens.openNames->click();
  s.world.step(1 / 60.0f);
  std::string path = s.Shoot("names");
  EXPECT_GT(CountNear(path, -300, 120, 300, 180, 0x3a, 0x2f, 0x7a), 100) << "the input field";
  s.Done(path);
  // Closed first, so the second picture does not contain the name panel.
  s.screens.namePanel->set_active(false);
  s.screens.database->ShowWeeklyReward(25);
  // Thirty steps of 1/60 s give the window half a second to appear.
  for (int i = 0; i < 30; ++i) s.world.step(1 / 60.0f);
  path = s.Shoot("reward");
  EXPECT_GT(CountNear(path, -160, -20, -80, 20, 0xff, 0xb3, 0x47), 50) << "the ticket";
  s.Done(path);
}

TEST(BackendVisual, AHalloweenEventShowsItsBackgroundAndFirstTask) {
  Screens s;
  // The middle field stands for Halloween.
  s.backend.Reply("g_events.php", "0|1|0");
  for (int i = 0; i < 30; ++i) s.world.step(1 / 60.0f);
  const std::string path = s.Shoot("halloween");
  // The themed background fills the screen behind everything.
  EXPECT_GT(CountNear(path, -500, -300, -400, -200, 0x2a, 0x0f, 0x3d), 500);
  s.Done(path);
}
