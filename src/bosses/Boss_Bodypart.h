#pragma once

#include <vector>

#include "bosses/BossContent.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
}

// One alternative arm, shoulder or body of the random boss. Children whose
// name contains "Flash" are its flash overlays; the others are its sprites.
class Boss_Bodypart : public kv::Component {
 public:
  BodyPart bodypart = BodyPart::Body;
  std::vector<kv::Ref<kv::SpriteRenderer>> backgrounds;
  std::vector<kv::Ref<kv::SpriteRenderer>> mains;
  std::vector<kv::Ref<kv::SpriteRenderer>> flashes;
};
