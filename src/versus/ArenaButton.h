#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Button;
class GameObject;
class Text;
}  // namespace kv

// The arena's entry on the bottom bar: locked behind an overlay until five
// boss fights were played, with a badge until the arena was first opened.
class ArenaButton : public kv::Component {
 public:
  kv::Ref<kv::Button> arenaButton;  // its click opens the arena menu
  kv::Ref<kv::GameObject> hideLayer;
  kv::Ref<kv::GameObject> arenaNotification;

  static constexpr int kRequiredBossFights = 5;

  void OpenArena();
  // What the warning says while `bossFightPlays` (or nothing, when missing)
  // keeps the arena locked.
  static std::string LockedWarning(int missingFights);
  static bool Unlocked();

 protected:
  void start() override;
};

// Two views of one page: the available one once the second boss was beaten,
// the locked one before.
class Versus_Requirement : public kv::Component {
 public:
  kv::Ref<kv::GameObject> versusAvailable;
  kv::Ref<kv::GameObject> versusLocked;

  void Open();
};

// The win counters of Red and Blue.
class Stats_Versus : public kv::SceneSingleton<Stats_Versus> {
 public:
  kv::Ref<kv::Text> redWinsText;
  kv::Ref<kv::Text> blueWinsText;

  void SetTexts();
  void ResetStats();

 protected:
  void start() override;
};
