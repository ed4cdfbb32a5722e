#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/drawable.h"
#include "engine/ref.h"

// A drawing layer that the modes move up and down as a whole (the players'
// control buttons go above or below the match windows).
class DrawingLayer : public kv::Component {
 public:
  std::vector<kv::Ref<kv::Drawable>> drawables;
  int sortingOrder = 0;

  void SetSortingOrder(int order) {
    sortingOrder = order;
    for (const auto& ref : drawables)
      if (kv::Drawable* d = ref.get()) d->sorting_layer = order;
  }
};
