#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

// The reference the window benchmark measures our renderer against: a plain
// SDL program that draws the same sprites from the same atlas with one
// SDL_RenderCopyExF each, which SDL batches itself. Nothing of ours runs in
// its frame.
namespace kv::bench {

struct BareSprite {
  SDL_Rect source;     // in the atlas, pixels
  SDL_FRect target;    // in the window, pixels, before turning
  SDL_FPoint centre;   // the turning point within target
  double angle = 0;    // degrees clockwise on screen
};

struct BareScene {
  SDL_Color clear{0, 0, 0, 255};
  SDL_Color field{0, 0, 0, 255};
  SDL_FRect canvas{};  // the field's rectangle, pixels
  std::vector<BareSprite> sprites;  // in drawing order
};

class BareSdlSprites {
 public:
  BareSdlSprites(SDL_Renderer* renderer, const std::uint8_t* rgba, int width, int height);
  ~BareSdlSprites();
  BareSdlSprites(const BareSdlSprites&) = delete;
  BareSdlSprites& operator=(const BareSdlSprites&) = delete;

  // One frame, up to and not including the present.
  void draw(const BareScene& scene);

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* atlas_ = nullptr;
};

}  // namespace kv::bench
