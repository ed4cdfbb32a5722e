// Renders the sandbox as a player would see it, with a software renderer,
// and checks what must show: both ships, their shots, a glowing border.
// The picture is written to KORVANE_MATCH_SCREENSHOT when that is set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL_image.h>

#include "core/ColliderDebugDraw.h"
#include "engine/draw_list.h"
#include "engine/image.h"
#include "engine/sdl/front_end.h"
#include "engine/sprite_atlas.h"
#include "engine/sprite_atlas_source.h"
#include "engine/world.h"
#include "players/Player.h"
#include "scenes/sandbox_mode.h"
#include "scenes/sandbox_scene.h"
#include "weapons/Projectile.h"

namespace {

struct Pixel {
  int r, g, b;
};

class Picture {
 public:
  explicit Picture(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Picture() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  // The pixel at a canvas point (origin at the centre, y up) of a 1080 x 1920 picture.
  Pixel At(float x, float y) const {
    const int px = static_cast<int>(x + 540.0f), py = static_cast<int>(960.0f - y);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + py * surface_->pitch;
    return {row[px * 4], row[px * 4 + 1], row[px * 4 + 2]};
  }
  // Whether any pixel of a canvas box is far from the background navy.
  bool Shows(float x0, float y0, float x1, float y1) const {
    for (float y = y0; y <= y1; y += 2.0f)
      for (float x = x0; x <= x1; x += 2.0f) {
        const Pixel p = At(x, y);
        if (std::abs(p.r - 11) + std::abs(p.g - 10) + std::abs(p.b - 36) > 60) return true;
      }
    return false;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// The sandbox in a world that can draw, its ships still sliding in.
struct DrawnSandbox {
  kv::World world;
  kv::World::Scope scope{world};
  korvane::SandboxScene scene;
  DrawnSandbox() {
    kv::Renderer& renderer = kv::Renderer::ensure(world);
    renderer.own_sprites(std::make_unique<kv::SpriteAtlasSource>(
        kv::SpriteAtlas::load((std::filesystem::path(KORVANE_DATA_DIR) / "sprites").string())));
    world.register_scene(1, [&](kv::World& w) { scene = korvane::BuildSandbox(w, KORVANE_DATA_DIR); });
    world.load_scene_now(1);
    scene.target->autoFire = false;
  }
};

std::string PicturePath(const char* variable, const char* fallback) {
  const char* wanted = std::getenv(variable);
  return wanted != nullptr && *wanted != '\0' ? std::string(wanted)
                                               : (std::filesystem::temp_directory_path() /
                                                  (std::to_string(::getpid()) + "-" + fallback))
                                                     .string();
}

TEST(MatchVisual, SandboxShowsShipsShotsAndTheWallGlow) {
  DrawnSandbox sandbox;
  kv::World& world = sandbox.world;
  korvane::SandboxScene& scene = sandbox.scene;
  for (int i = 0; i < 90; ++i) world.step(1.0f / 60.0f);  // the ships slide in
  // Red flies to the left wall; Blue stays near the middle and keeps firing.
  scene.match.red->MoveLeft(true);
  for (int i = 0; i < 150; ++i) world.step(1.0f / 60.0f);
  scene.match.red->MoveLeft(false);
  for (int i = 0; i < 6; ++i) world.step(1.0f / 60.0f);
  const float redX = scene.match.red->transform().local_position().x;
  ASSERT_LT(redX, -300.0f);
  EXPECT_GT(scene.match.borderLeft->color.a, 0.1f);

  const char* wanted = std::getenv("KORVANE_MATCH_SCREENSHOT");
  const std::string path = PicturePath("KORVANE_MATCH_SCREENSHOT", "korvane_match_visual.png");
  std::string error;
  ASSERT_TRUE(kv::sdl::render_offscreen(world, path, {}, &error)) << error;
  Picture picture(path);
  ASSERT_TRUE(picture.ok()) << IMG_GetError();
  EXPECT_TRUE(picture.Shows(redX - 40, -680, redX + 40, -620)) << "the Red ship";
  EXPECT_TRUE(picture.Shows(-40, 620, 40, 680)) << "the Blue ship";
  EXPECT_TRUE(picture.Shows(redX - 20, -500, redX + 20, 100)) << "Red's shots on their way up";
  // Left of the Red ship, the glow brightens the field against the wall.
  const Pixel glow = picture.At(-470, 0), plain = picture.At(0, -300);
  EXPECT_GT(glow.g + glow.b, plain.g + plain.b + 10) << "the left border glows";
  if (wanted == nullptr) std::filesystem::remove(path);

  // The debug outline of the registry's boxes: the target's edge turns green.
  auto* boxes = world.find("Sandbox")->get_component<ColliderDebugDraw>();
  ASSERT_NE(boxes, nullptr);
  boxes->set_enabled(true);
  const std::string outlined = PicturePath("KORVANE_MATCH_BOXES_SCREENSHOT", "korvane_match_boxes.png");
  ASSERT_TRUE(kv::sdl::render_offscreen(world, outlined, {}, &error)) << error;
  Picture boxPicture(outlined);
  const glm::vec3 target = scene.target->transform().local_position();
  const Pixel edge = boxPicture.At(target.x, target.y + 89.0f);
  EXPECT_GT(edge.g, 180) << "the top edge of the target's box";
  EXPECT_LT(edge.r, 160);
  if (std::getenv("KORVANE_MATCH_BOXES_SCREENSHOT") == nullptr) std::filesystem::remove(outlined);
}

}  // namespace

namespace {

TEST(MatchVisual, TheLastLifeEndsInAnExplosionWithItsShockWave) {
  DrawnSandbox sandbox;
  kv::World& world = sandbox.world;
  korvane::SandboxScene& scene = sandbox.scene;
  scene.target->sway = 0.0f;
  scene.mode->reviveFallen = false;
  for (int i = 0; i < 90; ++i) world.step(1.0f / 60.0f);
  Player& red = *scene.match.red;
  for (int guard = 0; guard < 3000 && red.game_object().active_self(); ++guard) {
    if (!red.invincible && guard % 30 == 0) scene.target->FireAt(true);
    world.step(1.0f / 60.0f);
  }
  ASSERT_FALSE(red.game_object().active_self()) << "exploded";
  for (int i = 0; i < 12; ++i) world.step(1.0f / 60.0f);
  EXPECT_LT(world.time().time_scale, 0.8f) << "in slow motion";
  const std::string path = PicturePath("KORVANE_MATCH_EXPLOSION_SCREENSHOT", "korvane_match_explosion.png");
  std::string error;
  ASSERT_TRUE(kv::sdl::render_offscreen(world, path, {}, &error)) << error;
  Picture picture(path);
  ASSERT_TRUE(picture.ok());
  const Pixel centre = picture.At(0, -650);
  EXPECT_GT(centre.r, 120) << "the fire of the explosion where the ship was";
  EXPECT_TRUE(picture.Shows(-260, -660, -200, -640) || picture.Shows(200, -660, 260, -640)) << "the ring grows";
  if (std::getenv("KORVANE_MATCH_EXPLOSION_SCREENSHOT") == nullptr) std::filesystem::remove(path);
}

}  // namespace
