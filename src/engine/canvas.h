#pragma once

namespace kv {

// The portrait canvas every scene is laid out on: canvas units, origin at the
// centre, x to the right, y up. Front ends scale and letterbox it.
inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

}  // namespace kv
