#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

// An RGBA colour with float channels in [0, 1]. Multiplication is channel-wise,
// which is how tints, group alpha and vertex colours combine.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  // From 0..255 channels, the way palettes are written.
  static constexpr Color rgb8(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // "#rrggbb", "#rrggbbaa", "rrggbb" or "rrggbbaa"; nullopt on anything else.
  static std::optional<Color> parse_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (text.size() == 6) v = v << 8 | 0xffu;
    return rgb8(static_cast<int>(v >> 24 & 0xff), static_cast<int>(v >> 16 & 0xff),
                static_cast<int>(v >> 8 & 0xff), static_cast<int>(v & 0xff));
  }
  // Like parse_hex, but a malformed text gives magenta so the mistake shows.
  static Color from_hex(std::string_view text) { return parse_hex(text).value_or(Color{1, 0, 1, 1}); }

  // a + (b - a) * t with t clamped to [0, 1].
  static constexpr Color lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }

  // Packed as bytes R, G, B, A in memory (0xAABBGGRR read as a little-endian word).
  constexpr std::uint32_t to_rgba32() const {
    auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(r) | q(g) << 8 | q(b) << 16 | q(a) << 24;
  }
  static constexpr Color from_rgba32(std::uint32_t v) {
    return rgb8(static_cast<int>(v & 0xff), static_cast<int>(v >> 8 & 0xff), static_cast<int>(v >> 16 & 0xff),
                static_cast<int>(v >> 24 & 0xff));
  }

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace kv
