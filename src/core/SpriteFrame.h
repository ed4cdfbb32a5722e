#pragma once

#include <string>

// One picture of an animation: a sprite of the atlas, or a frame of one of
// its frame sequences.
struct SpriteFrame {
  std::string sprite;
  int frame = 0;
};
