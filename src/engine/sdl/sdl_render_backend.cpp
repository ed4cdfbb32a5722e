/*
 * Draws the engine's triangle lists through an SDL_Renderer and keeps the textures they refer to.
 * begin_frame measures the output and sets the scale and origin that the rest of the frame relies
 * on. prepare_text and use_pixel_texture fill the caches and stamp entries with the frame number,
 * draw_triangles looks textures up by reference, and end_frame lets old entries go. A text or
 * pixel texture therefore has to be prepared before the triangles that use it are drawn. On a
 * software renderer, very large textured quads leave the triangle path and are copied as
 * rectangles.
 */
#include "engine/sdl/sdl_render_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/pixel_texture.h"

namespace kv::sdl {

namespace {

// Texts and pixel textures unused this many frames are released.
constexpr std::uint64_t kEvictAfterFrames = 300;

// Hashes byte by byte in the FNV-1a order, XOR before multiply; the unsigned product is meant to
// wrap.
std::uint64_t fnv1a(std::string_view s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Folds one more key part into the hash. The shifted copies of the running value make order count,
// so swapping a size and a wrap width normally gives another hash.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

SDL_Color to_sdl(const Color& c) {
  auto q = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Expects tightly packed rows of four bytes per pixel, hence the pitch of w * 4. The caller owns
// the result, which is null when SDL could not create the texture.
SDL_Texture* make_texture(SDL_Renderer* renderer, const void* rgba, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t == nullptr) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  return t;
}

// The smaller ratio makes the whole canvas fit, and the space left over is split evenly. For a
// 1080 x 1920 canvas in a 1080 x 960 output the scale is min(1, 0.5) = 0.5, the canvas is 540
// pixels wide and origin.x is (1080 - 540) / 2 = 270.
void fit_canvas(int out_w, int out_h, float& scale, SDL_FPoint& origin) {
  scale = std::min(static_cast<float>(out_w) / kCanvasWidth, static_cast<float>(out_h) / kCanvasHeight);
  // An output without width or height would give scale 0, and to_canvas and prepare_text divide by
  // it.
  if (scale <= 0) scale = 1e-3f;
  origin.x = (static_cast<float>(out_w) - kCanvasWidth * scale) * 0.5f;
  origin.y = (static_cast<float>(out_h) - kCanvasHeight * scale) * 0.5f;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), font_path_(std::move(font_path)) {
  if (TTF_WasInit() == 0) TTF_Init();
  SDL_RendererInfo info;
  // If the query fails the renderer counts as not software, and draw_triangles sends everything as
  // plain geometry.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The renderer is not owned here and has to outlive this object, since SDL frees a renderer's
// textures together with it. text_by_id_ holds second pointers to the textures of texts_, so
// walking it too would destroy them twice.
SdlRenderBackend::~SdlRenderBackend() {
  if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
  for (auto& [id, t] : pixel_textures_) SDL_DestroyTexture(t.texture);
  for (auto& [hash, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

// Inverse of the mapping in draw_triangles, worked out from the given size so that it needs no
// instance. In a 540 x 960 output (scale 0.5, origin 0) the point (270, 480) gives (0, 0) and the
// corner (0, 0) gives (-540, 960). Points on the bars come out beyond the canvas edges.
SDL_FPoint SdlRenderBackend::to_canvas(float x, float y, int output_w, int output_h) {
  float scale = 1;
  SDL_FPoint origin{0, 0};
  fit_canvas(output_w, output_h, scale, origin);
  return {(x - origin.x) / scale - kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - (y - origin.y) / scale};
}

void SdlRenderBackend::begin_frame(const Color& clear_color) {
  ++frame_;
  geometry_calls_ = 0;
  // Measured anew each frame, so a resized window takes effect with the next one.
  SDL_GetRendererOutputSize(renderer_, &output_w_, &output_h_);
  fit_canvas(output_w_, output_h_, scale_, origin_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Black covers the whole output first, then the clear colour fills the canvas rectangle alone,
  // which leaves the bars black. The clear colour's own alpha is not used.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Color c = to_sdl(clear_color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  const SDL_FRect canvas{origin_.x, origin_.y, kCanvasWidth * scale_, kCanvasHeight * scale_};
  SDL_RenderFillRectF(renderer_, &canvas);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Null means either an untextured reference or a texture that is not there; draw_triangles tells
// the two apart by ref.kind.
SDL_Texture* SdlRenderBackend::texture_for(TextureRef ref) {
  switch (ref.kind) {
    case TextureRef::Kind::None: return nullptr;
    case TextureRef::Kind::Atlas: return atlas_;
    case TextureRef::Kind::Pixel: {
      auto it = pixel_textures_.find(ref.id);
      return it == pixel_textures_.end() ? nullptr : it->second.texture;
    }
    case TextureRef::Kind::Text: {
      auto it = text_by_id_.find(ref.id);
      return it == text_by_id_.end() ? nullptr : it->second;
    }
  }
  return nullptr;
}

void SdlRenderBackend::draw_triangles(TextureRef ref, std::span<const DrawVertex> vertices,
                                      std::span<const int> indices) {
  if (vertices.empty() || indices.empty()) return;
  SDL_Texture* texture = texture_for(ref);
  // A texture that failed to load must not turn into solid quads.
  if (texture == nullptr && ref.kind != TextureRef::Kind::None) return;
  scratch_.resize(vertices.size());
  const float half_w = kCanvasWidth * 0.5f, half_h = kCanvasHeight * 0.5f;
  // Runs of vertices share a colour (a sprite's four, most of a frame's);
  // convert it once per run.
  Color last = vertices[0].color;
  SDL_Color converted = to_sdl(last);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const DrawVertex& v = vertices[i];
    if (!(v.color == last)) {
      last = v.color;
      converted = to_sdl(last);
    }
    // Canvas coordinates have their zero in the centre with y upwards, output pixels in the
    // top-left corner with y downwards, hence plus for x and minus for y.
    scratch_[i].position = {origin_.x + (v.position.x + half_w) * scale_, origin_.y + (half_h - v.position.y) * scale_};
    scratch_[i].color = converted;
    scratch_[i].tex_coord = {v.uv.x, v.uv.y};
  }
  // Without a texture there are no texels to work out, so even the software renderer takes such
  // triangles in one call.
  if (!software_ || texture == nullptr) {
    SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++geometry_calls_;
    return;
  }
  // NOTE: SDL's software triangle filler works out each pixel's texel in 32
  // bits from texel coordinate x twice the triangle's area in half pixels;
  // a big quad of a sprite deep in the atlas (a glow wider than the canvas)
  // overflows it: wrong texels, then reads outside the texture. Such quads
  // go through SDL's blitter, which scales and clips them exactly.
  int tex_w = 0, tex_h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tex_w, &tex_h);
  pending_.clear();
  // Triangles collect in pending_ and go out in one call instead of one each. Their indices stay
  // valid because scratch_ does not change during the loop.
  auto flush = [&] {
    if (pending_.empty()) return;
    SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()), pending_.data(),
                       static_cast<int>(pending_.size()));
    ++geometry_calls_;
    pending_.clear();
  };
  std::size_t i = 0;
  while (i < indices.size()) {
    // When six indices are refused as a quad only three are consumed, so a quad behind a lone
    // triangle is still found: in 0,1,2, 3,4,5,3,5,6 the try at position 0 fails and the one at
    // position 3 matches the pattern.
    if (i + 6 <= indices.size() && blit_large_quad(texture, tex_w, tex_h, indices.subspan(i, 6), flush)) {
      i += 6;
      continue;
    }
    const std::size_t n = std::min<std::size_t>(3, indices.size() - i);
    pending_.insert(pending_.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                    indices.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  flush();
}

// Until every test has passed nothing is flushed or drawn, so on false the caller can still queue
// the same indices as triangles.
template <typename Flush>
bool SdlRenderBackend::blit_large_quad(SDL_Texture* texture, int tex_w, int tex_h, std::span<const int> six,
                                       Flush& flush) {
  // The draw list's quads: (b, b+1, b+2), (b, b+2, b+3).
  const int b = six[0];
  if (b < 0 || six[1] != b + 1 || six[2] != b + 2 || six[3] != b || six[4] != b + 2 || six[5] != b + 3) return false;
  if (static_cast<std::size_t>(b) + 4 > scratch_.size()) return false;
  const SDL_Vertex* v = scratch_.data() + b;
  // Axis-aligned on screen and in the texture (mirrored is fine), one colour.
  if (v[0].position.x != v[3].position.x || v[1].position.x != v[2].position.x ||
      v[0].position.y != v[1].position.y || v[2].position.y != v[3].position.y)
    return false;
  if (v[0].tex_coord.x != v[3].tex_coord.x || v[1].tex_coord.x != v[2].tex_coord.x ||
      v[0].tex_coord.y != v[1].tex_coord.y || v[2].tex_coord.y != v[3].tex_coord.y)
    return false;
  // A copy takes a single colour for the whole rectangle, so a gradient has to stay with the
  // triangles.
  for (int k = 1; k < 4; ++k)
    if (v[k].color.r != v[0].color.r || v[k].color.g != v[0].color.g || v[k].color.b != v[0].color.b ||
        v[k].color.a != v[0].color.a)
      return false;
  const double w = std::abs(static_cast<double>(v[1].position.x) - v[0].position.x);
  const double h = std::abs(static_cast<double>(v[3].position.y) - v[0].position.y);
  // What counts is the furthest texel coordinate from the texture's origin, not the size of the
  // sprite: a small sprite deep in the atlas gives large products too.
  double texel = 0;
  for (int k = 0; k < 4; ++k)
    texel = std::max({texel, std::abs(static_cast<double>(v[k].tex_coord.x)) * tex_w,
                      std::abs(static_cast<double>(v[k].tex_coord.y)) * tex_h});
  // Half-pixel units: the filler's area is 4 w h; keep a factor two spare.
  if ((texel + 1.0) * 4.0 * w * h < static_cast<double>(1u << 30)) return false;

  // The blitter takes whole texels. Rounding keeps a product such as 127.9999 from losing a column
  // to truncation.
  const int u0 = static_cast<int>(std::lround(v[0].tex_coord.x * static_cast<float>(tex_w)));
  const int u1 = static_cast<int>(std::lround(v[1].tex_coord.x * static_cast<float>(tex_w)));
  const int t0 = static_cast<int>(std::lround(v[0].tex_coord.y * static_cast<float>(tex_h)));
  const int t3 = static_cast<int>(std::lround(v[3].tex_coord.y * static_cast<float>(tex_h)));
  // Less than a texel of source rounds to an empty rectangle, which would copy nothing; the
  // triangles can still stretch it.
  if (u0 == u1 || t0 == t3) return false;
  const SDL_Rect src{std::min(u0, u1), std::min(t0, t3), std::abs(u1 - u0), std::abs(t3 - t0)};
  const SDL_FRect dst{std::min(v[0].position.x, v[1].position.x), std::min(v[0].position.y, v[3].position.y),
                      static_cast<float>(w), static_cast<float>(h)};
  // The texture runs against the screen along an axis: a mirror.
  int flip = SDL_FLIP_NONE;
  // Screen x going from 10 to 60 while u goes from 64 to 32 compares true with false and sets the
  // flip; when both run the same way it stays off.
  if ((v[1].position.x > v[0].position.x) != (u1 > u0)) flip |= SDL_FLIP_HORIZONTAL;
  if ((v[3].position.y > v[0].position.y) != (t3 > t0)) flip |= SDL_FLIP_VERTICAL;
  // The triangles queued so far come earlier in the index list and have to lie beneath this quad.
  flush();
  Uint8 r = 255, g = 255, bl = 255, a = 255;
  // Modulation stays with the texture after the copy, so the old values are read first and put
  // back afterwards.
  SDL_GetTextureColorMod(texture, &r, &g, &bl);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_SetTextureColorMod(texture, v[0].color.r, v[0].color.g, v[0].color.b);
  SDL_SetTextureAlphaMod(texture, v[0].color.a);
  SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(texture, r, g, bl);
  SDL_SetTextureAlphaMod(texture, a);
  return true;
}

void SdlRenderBackend::end_frame() {
  // Checked at every 60th frame, so an entry goes 301 to 360 frames after its last use: one last
  // used in frame 10 survives frame 300 (290) and goes in frame 360 (350).
  if (frame_ % 60 == 0) evict();
}

// Drawing does not refresh last_used, only prepare_text and use_pixel_texture do. A caller that
// keeps a reference without preparing it again will find that it draws nothing after a while.
void SdlRenderBackend::evict() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.last_used > kEvictAfterFrames) {
      // The id goes together with the texture, or texture_for would hand out a destroyed one.
      text_by_id_.erase(it->second.id);
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = pixel_textures_.begin(); it != pixel_textures_.end();) {
    if (frame_ - it->second.last_used > kEvictAfterFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = pixel_textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// The old atlas is released before anything else, so null data or an empty size simply removes it,
// and quads that refer to the atlas are then skipped.
void SdlRenderBackend::set_atlas(const std::uint8_t* rgba, int width, int height) {
  if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
  atlas_ = nullptr;
  if (rgba == nullptr || width <= 0 || height <= 0) return;
  atlas_ = make_texture(renderer_, rgba, width, height);
  if (atlas_ == nullptr) std::fprintf(stderr, "atlas texture %dx%d failed: %s\n", width, height, SDL_GetError());
}

void SdlRenderBackend::use_pixel_texture(const PixelTexture& texture) {
  CachedTexture& cached = pixel_textures_[texture.id()];
  cached.last_used = frame_;
  // A null texture means a first use or an upload that failed; both go on to another try even when
  // the version matches.
  if (cached.texture != nullptr && cached.version == texture.version()) return;
  // NOTE: SDL's software renderer samples textures narrower than 4 texels
  // as one colour, so tiny textures go up as an enlarged nearest copy.
  const int w = texture.width(), h = texture.height();
  // Rounds 4 / min(w, h) up: a shorter side of 1 gives 4, and 3 gives 2, so 3 x 10 becomes 6 x 20.
  // Both sides must be at least 1, as they divide here. Texture coordinates are fractions, so the
  // vertices need no change.
  const int factor = std::min(w, h) < 4 ? (4 + std::min(w, h) - 1) / std::min(w, h) : 1;
  const std::uint32_t* data = texture.pixels_top_down().data();
  if (factor > 1) {
    enlarged_.resize(static_cast<std::size_t>(w * factor) * static_cast<std::size_t>(h * factor));
    // Integer division picks the source texel: at factor 2, x = 4 and x = 5 both read column 2.
    for (int y = 0; y < h * factor; ++y)
      for (int x = 0; x < w * factor; ++x)
        enlarged_[static_cast<std::size_t>(y * w * factor + x)] = data[(y / factor) * w + x / factor];
    data = enlarged_.data();
  }
  // An SDL texture cannot change its size, so a new size needs a new texture; otherwise the pixels
  // are replaced in place.
  if (cached.texture == nullptr || cached.width != w * factor || cached.height != h * factor) {
    if (cached.texture != nullptr) SDL_DestroyTexture(cached.texture);
    cached.texture = make_texture(renderer_, data, w * factor, h * factor);
    cached.width = w * factor;
    cached.height = h * factor;
  } else {
    SDL_UpdateTexture(cached.texture, nullptr, data, w * factor * 4);
  }
  cached.version = texture.version();
}

// The outline width is a state of the font handle, so each pair of size and outline gets a handle
// of its own. A failed open is not remembered: later calls try again, but the message appears
// once.
TTF_Font* SdlRenderBackend::font(int pixel_size, int outline) {
  const auto key = std::make_pair(pixel_size, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = font_path_.empty() ? nullptr : TTF_OpenFont(font_path_.c_str(), pixel_size);
  if (f == nullptr) {
    if (!font_warned_)
      std::fprintf(stderr, "font \"%s\" could not be opened: %s\n", font_path_.c_str(),
                   font_path_.empty() ? "no font found" : TTF_GetError());
    font_warned_ = true;
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_[key] = f;
  return f;
}

// The pointer leads into texts_, whose elements keep their address when others are added; it holds
// until evict drops the entry.
const SdlRenderBackend::CachedText* SdlRenderBackend::text_texture(const TextRequest& request, int pixel_size,
                                                                   int outline_px) {
  // SDL_ttf reads 0 as breaking at line breaks only, so a positive width must not round down to
  // it.
  const int wrap = request.wrap_width > 0 ? std::max(1, static_cast<int>(std::lround(request.wrap_width * scale_))) : 0;
  std::uint64_t hash = fnv1a(request.text);
  hash = mix(hash, static_cast<std::uint64_t>(pixel_size));
  hash = mix(hash, static_cast<std::uint64_t>(wrap));
  hash = mix(hash, static_cast<std::uint64_t>(outline_px));
  hash = mix(hash, static_cast<std::uint64_t>(request.align));
  // Different requests may share a hash, so it only narrows the search and the full comparison
  // decides.
  auto [first, last] = texts_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    CachedText& t = it->second;
    if (t.pixel_size == pixel_size && t.wrap == wrap && t.outline == outline_px && t.align == request.align &&
        t.text == request.text) {
      t.last_used = frame_;
      return &t;
    }
  }
  TTF_Font* f = font(pixel_size, outline_px);
  if (f == nullptr) return nullptr;
  // Alignment belongs to the font handle, which all texts of this size and outline share, so it is
  // set before each rendering.
  TTF_SetFontWrappedAlign(f, request.align == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : request.align == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
  // Rendered in white and tinted by the vertex colours, which is why the cache key holds no
  // colour.
  const std::string text(request.text);
  // NOTE: explicit line breaks need the wrapped renderer even without a width.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(wrap));
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  CachedText entry;
  entry.text = text;
  entry.pixel_size = pixel_size;
  entry.wrap = wrap;
  entry.outline = outline_px;
  entry.align = request.align;
  entry.texture = texture;
  entry.width = surface->w;
  entry.height = surface->h;
  entry.last_used = frame_;
  // Ids are not reused, so a reference to a dropped text finds nothing rather than another text.
  entry.id = next_text_id_++;
  // Freed before the null check so that both ways out release it. When no texture was made nothing
  // is cached, and the next request renders again.
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  text_by_id_[entry.id] = texture;
  auto it = texts_.emplace(hash, std::move(entry));
  return &it->second;
}

TextImage SdlRenderBackend::prepare_text(const TextRequest& request, TextImage* outline) {
  TextImage image;
  if (request.text.empty() || request.font_size <= 0) return image;
  // Texts may be measured before the first begin_frame, when scale and origin are not set yet.
  if (output_w_ == 0) {
    SDL_GetRendererOutputSize(renderer_, &output_w_, &output_h_);
    fit_canvas(output_w_, output_h_, scale_, origin_);
  }
  // Rendered at output resolution, while sizes go back in canvas units: at scale 0.5 a font size
  // of 40 is rendered at 20 pixels, and a 90 pixel wide result is reported as 180. A new scale
  // thus leads to new cache entries.
  const int pixel_size = std::max(1, static_cast<int>(std::lround(request.font_size * scale_)));
  const CachedText* t = text_texture(request, pixel_size, 0);
  if (t == nullptr) return image;
  image.texture = {TextureRef::Kind::Text, t->id};
  image.size = {static_cast<float>(t->width) / scale_, static_cast<float>(t->height) / scale_};
  if (outline != nullptr && request.outline_width > 0) {
    // At least one pixel, so a thin outline does not vanish in a small window. If it cannot be
    // rendered, *outline stays untouched and the plain text is still returned.
    const int outline_px = std::max(1, static_cast<int>(std::lround(request.outline_width * scale_)));
    if (const CachedText* o = text_texture(request, pixel_size, outline_px)) {
      outline->texture = {TextureRef::Kind::Text, o->id};
      outline->size = {static_cast<float>(o->width) / scale_, static_cast<float>(o->height) / scale_};
    }
  }
  return image;
}

}  // namespace kv::sdl
