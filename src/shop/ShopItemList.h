#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// A row of shop tiles: the children of `listParent` (its own object when
// unset) that carry a ShopItem.
class ShopItemList : public kv::Component {
 public:
  kv::Ref<kv::GameObject> listParent;

  // Marks every item whose key is stored as owned; tokens stay on sale.
  void CheckItems();

 protected:
  void start() override;
};
