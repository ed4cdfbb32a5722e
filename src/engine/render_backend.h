#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/canvas.h"
#include "engine/color.h"

namespace kv {

class PixelTexture;

// One corner of a triangle as handed to a backend: position in canvas units
// (origin at the centre, y up), texture coordinate (0, 0 top-left), colour.
struct DrawVertex {
  glm::vec2 position{0.0f};
  glm::vec2 uv{0.0f};
  Color color;
};

// What a batch samples. None draws the vertex colours alone.
struct TextureRef {
  enum class Kind : std::uint8_t { None, Atlas, Pixel, Text };
  Kind kind = Kind::None;
  std::uint64_t id = 0;  // PixelTexture::id() or the backend's text id
  bool operator==(const TextureRef&) const = default;
};

// A text rendered by the backend into a texture of its own.
struct TextImage {
  TextureRef texture;
  glm::vec2 size{0.0f};  // canvas units the texture covers at scale 1
  bool valid() const { return texture.kind == TextureRef::Kind::Text; }
};

struct TextRequest {
  std::string_view text;
  float font_size = 48.0f;   // canvas units per line
  float wrap_width = 0.0f;   // canvas units; 0 = no wrapping
  HAlign align = HAlign::Center;  // of the lines within the block
  float outline_width = 0.0f;     // canvas units
};

// Where the draw list's triangles go: the SDL renderer, or a recording fake
// in tests. Calls per frame: begin_frame, any number of the others, end_frame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  virtual void begin_frame(const Color& clear_color) = 0;
  // Indexed triangles with one texture; indices count from vertices[0]. The
  // draw list has already merged as much as the drawing order allows.
  virtual void draw_triangles(TextureRef texture, std::span<const DrawVertex> vertices,
                              std::span<const int> indices) = 0;
  virtual void end_frame() = 0;

  // The atlas behind TextureRef::Kind::Atlas (bytes R, G, B, A; rows from the top).
  virtual void set_atlas(const std::uint8_t* rgba, int width, int height) = 0;
  // Makes the texture's applied pixels current before a draw that samples it.
  virtual void use_pixel_texture(const PixelTexture& texture) = 0;
  // White text in the front end's font, cached; the vertex colour tints it.
  // An outline is drawn as a separate black-keyed texture when outline_width
  // > 0: `outline` receives it. Invalid images mean the text draws nothing.
  virtual TextImage prepare_text(const TextRequest& request, TextImage* outline) = 0;
};

}  // namespace kv
