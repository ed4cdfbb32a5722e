#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/CreationText.h"
#include "engine/color.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
class PixelTexture;
class Text;
}  // namespace kv
class Pixel;
class ProgressionBar;
class Spaceship;
class SpaceshipSelectable;
class Window;

enum class CreationTool : int { Draw = 0, Erase = 1 };

// The spaceship editor: a 14 × 9 grid on which the player draws one ship of
// their own. Buying a slot costs a token and opens the grid; finishing checks
// the drawing, saves it and closes the slot. The saved drawing is rendered
// into two 18 × 10 images (body and dark detail) that every picture of the
// custom ship shows, and it sets the ship's hit box. Speed and size are
// raised with tokens, each from 3 to 8.
class SpaceshipCreation : public kv::SceneSingleton<SpaceshipCreation> {
 public:
  static constexpr const char* kCanCreate = "SpaceshipCreation_CanCreate";
  static constexpr const char* kCurrentCreation = "SpaceshipCreation_CurrentCreation";
  static constexpr const char* kCreation = "SpaceshipCreation_Creation";
  static constexpr const char* kSpeed = "SpaceshipCreation_Speed";
  static constexpr const char* kSize = "SpaceshipCreation_Size";
  static constexpr const char* kPurchased = "SpaceshipCreation_Purchased";
  // Counts finished ships; the custom ship's selection entries unlock by it.
  static constexpr const char* kSaved = "SpaceshipCreation_Saved";
  static constexpr const char* kTokens = "tokens";

  // state
  bool canCreate = false;
  CreationTool currentTool = CreationTool::Draw;
  bool isDragging = false;
  bool isCurrentUpgradeSpeed = false;
  int currentCost = 1;
  int speedCost = 1;
  int sizeCost = 1;
  std::string permanentPixels = CreationText::kPermanentPixels;

  // grid: the cells in index order, and the preview
  kv::Ref<kv::GameObject> gridParent;
  kv::Ref<kv::GameObject> checkScreen;
  kv::Ref<kv::GameObject> checkGridParent;

  // panels and buttons
  kv::Ref<kv::GameObject> lockObject;
  kv::Ref<kv::GameObject> unlockedObject;
  kv::Ref<kv::GameObject> makeSpaceship;
  kv::Ref<kv::GameObject> remakeSpaceship;
  kv::Ref<kv::GameObject> drawSelection;
  kv::Ref<kv::Animator> drawAnimator;
  kv::Ref<kv::GameObject> eraseSelection;
  kv::Ref<kv::Animator> eraseAnimator;
  kv::Ref<kv::GameObject> speedUpgradeButton;
  kv::Ref<kv::GameObject> sizeUpgradeButton;
  kv::Ref<ProgressionBar> speedProgressionBar;
  kv::Ref<ProgressionBar> sizeProgressionBar;
  kv::Ref<kv::Text> speedUpgradeCost;
  kv::Ref<kv::Text> sizeUpgradeCost;

  // windows
  kv::Ref<Window> confirmBuy;
  kv::Ref<Window> confirmDestroy;
  kv::Ref<Window> confirmFinish;
  kv::Ref<Window> confirmUpgrade;
  kv::Ref<kv::Text> confirmUpgradeText;

  // texts
  std::string upgradeText1 = "Are you sure you want to spend ";
  std::string speedText = " to upgrade speed?";
  std::string sizeText = " to upgrade size?";

  // output
  std::shared_ptr<kv::PixelTexture> spaceshipBase_Tex;
  std::shared_ptr<kv::PixelTexture> spaceshipDetail_Tex;
  kv::Ref<Spaceship> spaceshipRed;
  kv::Ref<Spaceship> spaceshipBlue;
  // Pictures of the custom ship: objects with an Image or a SpriteRenderer,
  // sized to the texture times their scale, larger for a narrow drawing.
  std::vector<kv::Ref<kv::GameObject>> allBaseTransforms_Selectables;
  std::vector<kv::Ref<kv::GameObject>> allDetailTransforms_Selectables;
  float defaultScale_Selectables = 12.0f;
  std::vector<kv::Ref<kv::GameObject>> allBaseTransforms_Playables;
  std::vector<kv::Ref<kv::GameObject>> allDetailTransforms_Playables;
  float defaultScaleX_Playables = 12.0f;
  float defaultScaleY_Playables = 12.0f;
  // The custom ship's entries of the selection lists: they take its speed
  // and size, and unlock once a ship is saved. An image under an entry that
  // shows the custom ship's atlas sprite takes the drawing instead, in its
  // own box, with a detail image added over it.
  std::vector<kv::Ref<SpaceshipSelectable>> customEntries;
  static constexpr const char* kCustomSprite = "ship_custom";
  kv::Color detailColor = kv::Color::rgb8(0x0b, 0x0a, 0x24, 150);

  // Called once by SpaceshipCreation_Assist when the menu starts.
  void Init();
  void SetCurrentCreation();
  void UpdateCurrentCreation();
  void SetCreation();
  void SetStats();

  // Bound to the editor's buttons.
  void TryPurchase();
  void UsedToken();
  void SelectTool_Draw();
  void SelectTool_Erase();
  void SelectTool_Check();
  void SelectTool_Destroy();
  void ConfirmDestroy();
  void SelectTool_Finish();
  void ConfirmFinish();
  void TryUpgrade(bool isSpeed);
  void UsedUpgrade();
  void SendSpaceshipLog();

  // The cells under gridParent, in index order.
  std::vector<Pixel*> Cells() const;
  Pixel* PixelAt(int index) const;

 protected:
  void awake() override;
  void update() override;

 private:
  void Lock();
  void Unlock();
  void ShowTool(CreationTool tool);
  // Draws `cells` into both images and sets the pictures, the hit box and
  // the stats; `preset` uses the fixed box of the start and no scaling.
  void Render(const std::vector<CreationText::Cell>& cells, bool preset);
  void ScalePictures(float k);
  void AdoptEntryPictures(kv::GameObject* object);
  static void Open(const kv::Ref<Window>& window);

  kv::Ref<kv::GameObject> preview_;
  struct EntryPicture {
    kv::Ref<kv::GameObject> base;
    kv::Ref<kv::GameObject> detail;
    float unitsPerPixel = 1.0f;
  };
  std::vector<EntryPicture> entryPictures_;
  // The drawing's box before the size level shrinks it.
  glm::vec2 hitBox_{140.0f, 40.0f};
};
