#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/render_backend.h"

namespace kv::sdl {

// The draw list's backend on an SDL_Renderer (a window's, or a software
// renderer on a surface). The canvas is fitted into the output and centred,
// the bars around it black. Sampling is nearest-neighbour throughout.
// Texts are rendered once per (text, pixel size, wrap, alignment, outline)
// and dropped after a few seconds unused; pixel textures are re-uploaded
// when their version changes.
class SdlRenderBackend : public RenderBackend {
 public:
  // `font_path` empty: texts draw nothing (a log line says so once).
  SdlRenderBackend(SDL_Renderer* renderer, std::string font_path);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void begin_frame(const Color& clear_color) override;
  void draw_triangles(TextureRef texture, std::span<const DrawVertex> vertices,
                      std::span<const int> indices) override;
  void end_frame() override;
  void set_atlas(const std::uint8_t* rgba, int width, int height) override;
  void use_pixel_texture(const PixelTexture& texture) override;
  TextImage prepare_text(const TextRequest& request, TextImage* outline) override;

  // Output pixels per canvas unit and the canvas's top-left corner in pixels.
  float scale() const { return scale_; }
  SDL_FPoint origin() const { return origin_; }
  // Calls made to SDL_RenderGeometry in the last frame.
  int geometry_calls() const { return geometry_calls_; }
  std::size_t cached_texts() const { return texts_.size(); }

  // Converts a window point (in the same units as the output) to canvas units.
  static SDL_FPoint to_canvas(float x, float y, int output_w, int output_h);

 private:
  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t version = 0;
    std::uint64_t last_used = 0;
  };
  struct CachedText {
    std::string text;
    int pixel_size = 0, wrap = 0, outline = 0;
    HAlign align = HAlign::Center;
    SDL_Texture* texture = nullptr;
    std::uint64_t id = 0;
    int width = 0, height = 0;
    std::uint64_t last_used = 0;
  };
  TTF_Font* font(int pixel_size, int outline);
  SDL_Texture* texture_for(TextureRef ref);
  const CachedText* text_texture(const TextRequest& request, int pixel_size, int outline_px);
  void evict();
  // Software renderer only: blits one big axis-aligned quad (six indices)
  // after flushing the triangles before it; false leaves it to the caller.
  template <typename Flush>
  bool blit_large_quad(SDL_Texture* texture, int tex_w, int tex_h, std::span<const int> six, Flush& flush);

  SDL_Renderer* renderer_;
  std::string font_path_;
  bool font_warned_ = false;
  SDL_Texture* atlas_ = nullptr;
  std::unordered_map<std::uint64_t, CachedTexture> pixel_textures_;
  std::unordered_multimap<std::uint64_t, CachedText> texts_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::vector<SDL_Vertex> scratch_;
  std::vector<int> pending_;
  bool software_ = false;
  std::vector<std::uint32_t> enlarged_;
  std::uint64_t frame_ = 0;
  std::uint64_t next_text_id_ = 1;
  std::unordered_map<std::uint64_t, SDL_Texture*> text_by_id_;
  float scale_ = 1.0f;
  SDL_FPoint origin_{0, 0};
  int geometry_calls_ = 0;
  int output_w_ = 0, output_h_ = 0;
};

}  // namespace kv::sdl
