#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/draw_list.h"
#include "engine/drawing_setup.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/pixel_texture.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "placeholder_scene.h"

#include <unistd.h>

namespace kv {
namespace {

// Reads back a PNG written by render_offscreen.
class Png {
 public:
  explicit Png(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded != nullptr) {
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Png() { SDL_FreeSurface(surface_); }
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  SDL_Color at(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  // Pixel at a canvas point, for an image of the whole canvas.
  SDL_Color at_canvas(float x, float y) const {
    const float s = static_cast<float>(width()) / kCanvasWidth;
    return at(static_cast<int>((x + kCanvasWidth / 2) * s), static_cast<int>((kCanvasHeight / 2 - y) * s));
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

std::string temp_png(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".png")).string();
}

// Each lookup builds and releases its own fontconfig state: the answers stay
// the same from one call to the next, and nothing is left behind (the leak
// checker of the sanitizer build watches that).
TEST(FontFinderTest, AFileIsTakenAsItIsAndAnUnknownFamilyFallsBackToASystemFont) {
  const std::string system = sdl::find_font();
  if (system.empty()) GTEST_SKIP() << "no TTF or OTF font is installed";
  EXPECT_TRUE(std::filesystem::is_regular_file(system)) << system;
  EXPECT_EQ(sdl::find_font(system), system);
  for (int i = 0; i < 3; ++i) {
    const std::string fallback = sdl::find_font("No Such Family Korvane");
    ASSERT_FALSE(fallback.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(fallback)) << fallback;
    EXPECT_EQ(sdl::find_font(), system);
  }
}

TEST(OffscreenRenderTest, PixelsOfSpritesImagesTextsAndPixelTexturesLandWhereDrawn) {
  World world;
  World::Scope scope(world);
  ASSERT_EQ(install_drawing(world, KORVANE_SCENES_DATA_DIR), std::vector<std::string>{});
  const SpriteSource* sprites = Renderer::ensure(world).sprites();
  ASSERT_NE(sprites, nullptr);
  const SpriteRect* ship = sprites->find("ship_red");
  ASSERT_NE(ship, nullptr);

  // A ship at 12 units per pixel in the lower left quarter.
  GameObject* ship_object = world.create_object("ship");
  ship_object->transform().set_local_position(glm::vec2{-270, -480});
  ship_object->add_component<SpriteRenderer>()->sprite = "ship_red";
  // A red square, and a pixel texture of four colours, upper half.
  auto* square = world.create_object("square")->add_component<Image>();
  square->size = {200, 200};
  square->color = Color::from_hex("#ff0000");
  square->transform().set_local_position(glm::vec2{-300, 500});
  auto texture = PixelTexture::create(2, 2);
  texture->set_pixel(0, 0, Color::from_hex("#00ff00"));
  texture->set_pixel(1, 1, Color::from_hex("#0000ff"));
  texture->apply();
  auto* pixels = world.create_object("pixels")->add_component<Image>();
  pixels->texture = texture;
  pixels->size = {200, 200};
  pixels->transform().set_local_position(glm::vec2{300, 500});
  // White text on the field, lower right.
  auto* text = world.create_object("text")->add_component<Text>();
  text->text = "HELLO";
  text->font_size = 120;
  text->size = {500, 200};
  text->transform().set_local_position(glm::vec2{270, -480});

  const std::string path = temp_png("kv_offscreen_");
  std::string error;
  ASSERT_TRUE(sdl::render_offscreen(world, path, {540, 960}, &error)) << error;
  Png png(path);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 540);

  // The field is the game's navy.
  const SDL_Color field = png.at_canvas(0, 0);
  EXPECT_EQ(field.r, 0x0b);
  EXPECT_EQ(field.g, 0x0a);
  EXPECT_EQ(field.b, 0x24);
  const SDL_Color red = png.at_canvas(-300, 500);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(png.at_canvas(250, 450).g, 255);  // texture pixel (0, 0): bottom left
  EXPECT_EQ(png.at_canvas(350, 550).b, 255);  // texture pixel (1, 1): top right
  EXPECT_EQ(png.at_canvas(350, 450).a, 255);
  EXPECT_EQ(png.at_canvas(350, 450).r, 0x0b);  // a clear texel shows the field

  // Some opaque pixel of the sprite, compared with the atlas at that texel.
  const std::uint8_t* atlas = sprites->atlas_pixels();
  int checked = 0;
  for (int py = 0; py < ship->height && checked < 3; ++py)
    for (int px = 0; px < ship->width && checked < 3; ++px) {
      const int ax = static_cast<int>(ship->uv_min.x * static_cast<float>(sprites->atlas_width()) + 0.5f) + px;
      const int ay = static_cast<int>(ship->uv_min.y * static_cast<float>(sprites->atlas_height()) + 0.5f) + py;
      const std::uint8_t* texel = atlas + (static_cast<std::size_t>(ay) * static_cast<std::size_t>(sprites->atlas_width()) +
                                           static_cast<std::size_t>(ax)) * 4;
      if (texel[3] != 255) continue;
      // The centre of that sprite pixel on the canvas.
      const float cx = -270 + (static_cast<float>(px) + 0.5f - ship->pivot.x) * 12;
      const float cy = -480 - (static_cast<float>(py) + 0.5f - ship->pivot.y) * 12;
      const SDL_Color got = png.at_canvas(cx, cy);
      EXPECT_EQ(got.r, texel[0]) << px << "," << py;
      EXPECT_EQ(got.g, texel[1]) << px << "," << py;
      EXPECT_EQ(got.b, texel[2]) << px << "," << py;
      ++checked;
    }
  EXPECT_EQ(checked, 3);

  // The text left bright pixels in its box and none outside it.
  int bright_inside = 0, bright_outside = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = png.width() / 2; x < png.width(); ++x) {
      const SDL_Color c = png.at(x, y);
      if (c.r < 200 || c.g < 200 || c.b < 200) continue;
      const float cx = static_cast<float>(x) * 2 - kCanvasWidth / 2, cy = kCanvasHeight / 2 - static_cast<float>(y) * 2;
      if (cx > 20 && cx < 520 && cy > -580 && cy < -380) ++bright_inside;
      else if (cy < 0) ++bright_outside;
    }
  EXPECT_GT(bright_inside, 200);
  EXPECT_EQ(bright_outside, 0);
  if (!::testing::Test::HasFailure()) std::filesystem::remove(path);
}

// A quad much larger than its texture, as big as the canvas or wider, once
// from the atlas (the backgrounds' soft glow, a sprite deep in the atlas) and
// once as a pixel texture: every texel lands where drawn, blended over the
// field, and the draw does not read outside the texture.
TEST(OffscreenRenderTest, QuadsAsWideAsTheCanvasOrWiderSampleTheirOwnTexels) {
  struct Case {
    float width;  // canvas units; the height follows the texture's aspect
    bool pixel_texture;
  };
  for (const Case& c : {Case{1080, false}, Case{1500, false}, Case{2200, false}, Case{4000, false},
                        Case{1080, true}, Case{2600, true}}) {
    SCOPED_TRACE(testing::Message() << c.width << (c.pixel_texture ? " pixel texture" : " atlas sprite"));
    World world;
    World::Scope scope(world);
    ASSERT_EQ(install_drawing(world, KORVANE_SCENES_DATA_DIR), std::vector<std::string>{});
    const SpriteSource* sprites = Renderer::ensure(world).sprites();
    auto* image = world.create_object("big")->add_component<Image>();
    image->sliced = false;
    // Texel (column, row from the top) as R, G, B, A.
    std::function<std::array<int, 4>(int, int)> texel;
    int cols = 0, rows = 0;
    if (c.pixel_texture) {
      cols = rows = 256;
      auto texture = PixelTexture::create(cols, rows);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) texture->set_pixel(x, y, Color::rgb8(x, 255 - y, (x * 7 + y) & 255));
      texture->apply();
      image->texture = texture;
      texel = [rows](int col, int row) { return std::array<int, 4>{col, 255 - (rows - 1 - row), (col * 7 + rows - 1 - row) & 255, 255}; };
    } else {
      const SpriteRect* glow = sprites->find("blur_glow");
      ASSERT_NE(glow, nullptr);
      image->sprite = "blur_glow";
      cols = glow->width;
      rows = glow->height;
      const int x0 = static_cast<int>(glow->uv_min.x * static_cast<float>(sprites->atlas_width()) + 0.5f);
      const int y0 = static_cast<int>(glow->uv_min.y * static_cast<float>(sprites->atlas_height()) + 0.5f);
      texel = [sprites, x0, y0](int col, int row) {
        const std::uint8_t* t = sprites->atlas_pixels() +
                                (static_cast<std::size_t>(y0 + row) * static_cast<std::size_t>(sprites->atlas_width()) +
                                 static_cast<std::size_t>(x0 + col)) * 4;
        return std::array<int, 4>{t[0], t[1], t[2], t[3]};
      };
    }
    image->size = {c.width, c.width * static_cast<float>(rows) / static_cast<float>(cols)};

    const std::string path = temp_png("kv_wide_");
    std::string error;
    ASSERT_TRUE(sdl::render_offscreen(world, path, {}, &error)) << error;
    Png png(path);
    ASSERT_TRUE(png.ok());
    const float texel_w = image->size.x / static_cast<float>(cols), texel_h = image->size.y / static_cast<float>(rows);
    const int field[3] = {0x0b, 0x0a, 0x24};
    int checked = 0, wrong = 0;
    // The centre of every texel that shows on the canvas.
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) {
        const float x = -image->size.x / 2 + (static_cast<float>(col) + 0.5f) * texel_w;
        const float y = image->size.y / 2 - (static_cast<float>(row) + 0.5f) * texel_h;
        if (std::abs(x) > kCanvasWidth / 2 - 2 || std::abs(y) > kCanvasHeight / 2 - 2) continue;
        const std::array<int, 4> t = texel(col, row);
        const SDL_Color got = png.at_canvas(x, y);
        const int have[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k) {
          const int want = (t[k] * t[3] + field[k] * (255 - t[3]) + 127) / 255;
          if (std::abs(have[k] - want) > 2) ++wrong;
        }
        ++checked;
      }
    EXPECT_GT(checked, 50);
    EXPECT_EQ(wrong, 0);
    if (!::testing::Test::HasFailure()) std::filesystem::remove(path);
  }
}

TEST(OffscreenRenderTest, ThePlaceholderSceneRendersAndItsButtonCounts) {
  World world;
  world.register_scene(0, build_placeholder_scene);
  world.load_scene_now(0);
  for (int i = 0; i < 3; ++i) world.step(1.0f / 60.0f);
  Input* input = world.service<Input>();
  ASSERT_NE(input, nullptr);
  input->tap({0, -140});
  world.step(1.0f / 60.0f);
  world.step(1.0f / 60.0f);
  GameObject* counter = world.find("Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->get_component<Text>()->text, "Taps: 1");

  const std::string path = temp_png("kv_placeholder_");
  std::string error;
  ASSERT_TRUE(sdl::render_offscreen(world, path, {270, 480}, &error)) << error;
  Png png(path);
  ASSERT_TRUE(png.ok());
  // The button's red shows under its caption's margin.
  const SDL_Color button = png.at_canvas(-220, -140);
  EXPECT_GT(button.r, 150);
  EXPECT_LT(button.b, 150);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kv
