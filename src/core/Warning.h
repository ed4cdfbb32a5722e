#pragma once

#include <string>
#include <string_view>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class Image;
class Text;
}  // namespace kv

// The one-line message banner, shown on one player's half of the screen
// and turned to face that player.
class Warning : public kv::SceneSingleton<Warning> {
 public:
  kv::Ref<kv::Image> backgroundImage;
  kv::Ref<kv::Text> warningText;
  kv::Ref<kv::Animator> animator;

  void ShowWarning(std::string_view message, bool isRed);
  void ShowWarning_Buttons(std::string_view message);
  void WarningOver();

  // The banner is still coming in; new messages are ignored meanwhile.
  bool IsAppearing() const;

 protected:
  void start() override;

 private:
  void Show(std::string_view message, float scale);
};
