// Renders the local advert's full-screen panel over a game frame with the
// software renderer: it must cover the game, show its title and countdown
// and a close control in the top-right corner. The picture is written to
// KORVANE_ADVERT_SCREENSHOT when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/canvas.h"
#include "engine/drawing_setup.h"
#include "engine/image.h"
#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "services/LocalAdvertService.h"

namespace {

struct Pixel {
  int r, g, b;
};

TEST(AdvertPanelVisual, CoversTheGameWithACloseControl) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::install_drawing(world, KORVANE_DATA_DIR);
  world.add_service<kv::AdvertService>(std::make_unique<kv::LocalAdvertService>());
  auto* service = kv::LocalAdvertService::Find(world);
  service->options().load_seconds = 0.2;

  // The game underneath: a bright red field.
  auto* game = world.create_object("Game")->add_component<kv::Image>();
  game->size = {kv::kCanvasWidth, kv::kCanvasHeight};
  game->color = kv::Color::rgb8(255, 0, 0);

  auto advert = service->create(kv::AdvertFormat::Rewarded, "korvane-revive");
  advert->load({});
  for (int i = 0; i < 4; ++i) world.step(0.1f);
  ASSERT_TRUE(advert->is_loaded());
  advert->show();
  world.step(0.1f);

  const char* wanted = std::getenv("KORVANE_ADVERT_SCREENSHOT");
  const std::string path = wanted != nullptr && *wanted != '\0'
                               ? std::string(wanted)
                               : (std::filesystem::temp_directory_path() /
                                  ("korvane-advert-" + std::to_string(::getpid()) + ".png"))
                                     .string();
  std::string error;
  ASSERT_TRUE(kv::sdl::render_offscreen(world, path, {}, &error)) << error;

  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (wanted == nullptr || *wanted == '\0') std::filesystem::remove(path);
  ASSERT_NE(surface, nullptr);
  auto at = [&](float x, float y) {
    const int px = static_cast<int>(x + 540.0f), py = static_cast<int>(960.0f - y);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + py * surface->pitch;
    return Pixel{row[px * 4], row[px * 4 + 1], row[px * 4 + 2]};
  };
  auto bright = [&](float x0, float y0, float x1, float y1) {
    for (float y = y0; y <= y1; y += 2.0f)
      for (float x = x0; x <= x1; x += 2.0f)
        if (const Pixel p = at(x, y); p.r > 150 && p.g > 150 && p.b > 150) return true;
    return false;
  };

  // The red game is hidden everywhere the eye looks.
  for (const auto& [x, y] : {std::pair{0.0f, -600.0f}, std::pair{-500.0f, 900.0f}, std::pair{500.0f, -900.0f}}) {
    const Pixel p = at(x, y);
    EXPECT_LT(p.r, 60) << x << "," << y;
  }
  EXPECT_TRUE(bright(-300.0f, 150.0f, 300.0f, 250.0f));   // the title
  EXPECT_TRUE(bright(-60.0f, -180.0f, 60.0f, -60.0f));    // the countdown
  const Pixel button = at(kv::kCanvasWidth / 2 - 160.0f, kv::kCanvasHeight / 2 - 160.0f);
  EXPECT_GT(button.b, 70);                                  // the close control's face
  EXPECT_TRUE(bright(380.0f, 800.0f, 480.0f, 900.0f));    // its X
  SDL_FreeSurface(surface);
}

}  // namespace
