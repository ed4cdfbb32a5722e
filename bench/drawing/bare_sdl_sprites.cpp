/*
 * Uploads an RGBA atlas once and then draws each scene from it: clear, fill the field, copy the
 * sprites in list order so later ones cover earlier ones. The renderer is borrowed and must
 * outlive the object, whose destructor releases the texture.
 */
#include "bare_sdl_sprites.h"

namespace kv::bench {

BareSdlSprites::BareSdlSprites(SDL_Renderer* renderer, const std::uint8_t* rgba, int width, int height)
    : renderer_(renderer) {
  atlas_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(atlas_, SDL_ScaleModeNearest);
  // The pitch is in bytes: a 256 pixel wide atlas has rows of 1024.
  SDL_UpdateTexture(atlas_, nullptr, rgba, width * 4);
}

BareSdlSprites::~BareSdlSprites() {
  if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
}

void BareSdlSprites::draw(const BareScene& scene) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, scene.clear.r, scene.clear.g, scene.clear.b, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, scene.field.r, scene.field.g, scene.field.b, 255);
  SDL_RenderFillRectF(renderer_, &scene.canvas);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const BareSprite& s : scene.sprites)
    SDL_RenderCopyExF(renderer_, atlas_, &s.source, &s.target, s.angle, &s.centre, SDL_FLIP_NONE);
}

}  // namespace kv::bench
