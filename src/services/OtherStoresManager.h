#pragma once

#include <cstdint>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/component.h"

class OtherGameAD;
class WatchAD;

// Which store the build is for decides whether the game asks for ratings
// and shows adverts of its own.
class OtherStoresManager : public kv::Component {
 public:
  enum class Store : std::int32_t { GoogleStore = 0, AppleStore = 1, Other = 2, Custom = 3 };

  Store currentStore = Store::GoogleStore;
  bool rate = true;
  bool ad = true;
  kv::Ref<OtherGameAD> otherGameAD;
  kv::Ref<kv::GameObject> mainAD;
  kv::Ref<WatchAD> watchAD;
  kv::Ref<kv::GameObject> rateInfo;
  kv::Ref<kv::GameObject> rateRedeemCode;

  // Applies the store's choice to the panels.
  void Configure();

 protected:
  void awake() override;
};
