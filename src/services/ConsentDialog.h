#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"
#include "core/Window.h"

// The consent dialog drawn in the start scene: presents the consent
// service's sections (one, "Ads", with a toggle) and answers the service
// when the player accepts. Registers itself with the local consent service
// while it lives.
class ConsentDialog : public kv::Component {
 public:
  kv::Ref<Window> window;
  kv::Ref<kv::Text> title;
  kv::Ref<kv::Text> description;
  kv::Ref<kv::GameObject> toggleTick;
  bool toggleOn = true;

  void Toggle();
  // The dialog's button: closes it with the toggle's state. A confirm key
  // (Enter, a pad's A) presses it too.
  void Accept();

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  void Present();
  void ShowToggle();
  std::string sectionId_;
};
