/*
 * Runs the ship editor on two stored texts: the drawing in progress (kCurrentCreation) and the
 * finished ship (kCreation). Touches on the grid rewrite the first; finishing copies it over the
 * second, which Render paints into two shared textures, one for the body and one for the dark
 * detail. A token opens the slot for drawing and finishing closes it, with canCreate mirrored in
 * the store. Init needs the textures that awake makes. SetStats comes at the end of Render, since
 * it sizes the ships' colliders from the box Render has just set.
 */
#include "editor/SpaceshipCreation.h"

#include <algorithm>

#include "core/Prefs.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "economy/ProgressionBar.h"
#include "economy/Spaceship.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/TicketManager.h"
#include "editor/Pixel.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pixel_texture.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"

namespace {

using CreationText::Cell;

// Larger than the 14 × 9 grid: Render shifts the columns by 2, so a drawing fills x 2 to 15 and y
// 0 to 8, with two free columns on either side and one free row at y 9.
constexpr int kImageWidth = 18;
constexpr int kImageHeight = 10;
// The preview's cells: light and dark.
constexpr kv::Color kCheckLight = kv::Color::rgb8(255, 0, 47);
constexpr kv::Color kCheckDark = kv::Color::rgb8(155, 0, 29);

void SetShown(const kv::Ref<kv::GameObject>& object, bool shown) {
  if (kv::GameObject* o = object.get()) o->set_active(shown);
}

void Warn(const char* message) {
  if (Warning* warning = Warning::Instance()) warning->ShowWarning(message, true);
}

// Goes through the manager so that the token label follows; without one the stored balance still
// changes.
void AddTokens(int amount) {
  if (TicketManager* tickets = TicketManager::Instance()) tickets->AddTokens(amount);
  else Prefs::Increment(SpaceshipCreation::kTokens, amount);
}

// A stored creation, or nullopt (logged) when the text is not one.
std::optional<std::vector<Cell>> Stored(const char* key) {
  std::string why;
  auto cells = CreationText::Parse(Prefs::GetString(key), &why);
  if (!cells) kv::log_warn("{}: {}", key, why);
  return cells;
}

// Shows `texture` on a picture at `sx` × `sy` canvas units per pixel. The
// size is the drawable's, not the object's scale, so what hangs below the
// picture (a ship's flame) keeps its own.
void SetPicture(kv::GameObject* picture, const std::shared_ptr<kv::PixelTexture>& texture, float sx, float sy) {
  if (picture == nullptr) return;
  const glm::vec2 size(static_cast<float>(kImageWidth) * sx, static_cast<float>(kImageHeight) * sy);
  if (auto* image = picture->get_component<kv::Image>()) {
    image->texture = texture;
    // The cleared name no longer matches the prefix AdoptEntryPictures looks for, so an entry's
    // icon has to be adopted before its first SetPicture.
    image->sprite.clear();
    image->size = size;
  }
  if (auto* sprite = picture->get_component<kv::SpriteRenderer>()) {
    sprite->texture = texture;
    sprite->size = size;
  }
}

// Keeps a stored level within 0 to 8 before it reaches the bars, the costs and the scaling.
int Level(const char* key) { return std::clamp(Prefs::GetInt(key), 0, CreationText::kMaxLevel); }

}  // namespace

// Render dereferences both textures without a test, so this must have run before Init. They start
// fully transparent.
void SpaceshipCreation::awake() {
  spaceshipBase_Tex = kv::PixelTexture::create(kImageWidth, kImageHeight, kv::Color::white().with_alpha(0.0f));
  spaceshipDetail_Tex = kv::PixelTexture::create(kImageWidth, kImageHeight, kv::Color::white().with_alpha(0.0f));
}

// A cell's place in this list is its index in the drawing, so the order of the grid's children
// must match the text form: column by column, top to bottom.
std::vector<Pixel*> SpaceshipCreation::Cells() const {
  std::vector<Pixel*> cells;
  if (const kv::GameObject* grid = gridParent.get())
    for (kv::GameObject* child : grid->children())
      if (auto* pixel = child->get_component<Pixel>()) cells.push_back(pixel);
  return cells;
}

Pixel* SpaceshipCreation::PixelAt(int index) const {
  const std::vector<Pixel*> cells = Cells();
  return index >= 0 && index < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(index)] : nullptr;
}

void SpaceshipCreation::Init() {
  // Done before the drawing is loaded, because RemovePixel and SetCurrentCreation both depend on
  // isPermanent.
  const std::vector<Pixel*> cells = Cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i]->spaceshipCreation = this;
    cells[i]->isPermanent = CreationText::IsPermanent(static_cast<int>(i));
  }
  const bool purchasedBefore = Prefs::HasKey(kPurchased);
  if (!Prefs::HasKey(kCanCreate)) Prefs::SetInt(kCanCreate, 0);
  if (!Prefs::HasKey(kCurrentCreation)) Prefs::SetString(kCurrentCreation, CreationText::kPreset);
  if (!Prefs::HasKey(kCreation)) Prefs::SetString(kCreation, CreationText::kPreset);
  if (!Prefs::HasKey(kSpeed)) Prefs::SetInt(kSpeed, CreationText::kStartLevel);
  if (!Prefs::HasKey(kSize)) Prefs::SetInt(kSize, CreationText::kStartLevel);
  if (!Prefs::HasKey(kPurchased)) Prefs::SetInt(kPurchased, 0);
  canCreate = Prefs::GetInt(kCanCreate) == 1;
  // A missing key and a stored 0 both show the Make button; UsedToken raises the count and
  // switches to Remake.
  const bool remake = purchasedBefore && Prefs::GetInt(kPurchased) > 0;
  SetShown(makeSpaceship, !remake);
  SetShown(remakeSpaceship, remake);
  for (const kv::Ref<SpaceshipSelectable>& entry : customEntries)
    if (entry) AdoptEntryPictures(&entry->game_object());
  // The preset first: it stays on show if the saved ship cannot be read.
  Render(*CreationText::Parse(CreationText::kPreset), true);
  SetCurrentCreation();
  SetCreation();
}

void SpaceshipCreation::SetCurrentCreation() {
  // Clears to a known state first, because SelectPixel toggles a cell that is already on. If the
  // text cannot be read, the four middle cells are left on and light.
  for (Pixel* cell : Cells()) cell->RemovePixel(true);
  if (const auto entries = Stored(kCurrentCreation)) {
    for (const Cell& entry : *entries) {
      Pixel* cell = PixelAt(entry.index);
      if (cell == nullptr) continue;
      // An ordinary cell takes one call to turn on light and a second to turn dark. A permanent
      // cell is already on after the reset, so "59,1" needs just the second call.
      if (!cell->isPermanent) cell->SelectPixel();
      if (entry.dark) cell->SelectPixel();
    }
  }
  if (canCreate) Unlock();
  else Lock();
}

// Walks the grid in index order, which gives the increasing order Parse demands. Permanent cells
// are picked up like the others, since they stay selected.
void SpaceshipCreation::UpdateCurrentCreation() {
  std::vector<Cell> cells;
  const std::vector<Pixel*> grid = Cells();
  for (std::size_t i = 0; i < grid.size(); ++i)
    if (grid[i]->IsSelected) cells.push_back({static_cast<int>(i), grid[i]->IsDark});
  Prefs::SetString(kCurrentCreation, CreationText::Format(cells));
}

void SpaceshipCreation::Lock() {
  SetShown(lockObject, true);
  SetShown(unlockedObject, false);
}

void SpaceshipCreation::Unlock() {
  SetShown(lockObject, false);
  SetShown(unlockedObject, true);
  // An opened slot starts with the Draw tool, whichever tool was used last.
  SelectTool_Draw();
}

void SpaceshipCreation::update() {
  // The mouse is touch 0: a held button drags, as a moving finger does.
  const kv::Input& input = kv::Input::ensure(world());
  // Pixel::OnEnter reads this to decide whether an entered cell is drawn. The count is tested
  // first, since front() needs a touch to be there.
  isDragging = input.touch_count() > 0 && input.touches().front().phase != kv::TouchPhase::Ended;
}

// ---------------------------------------------------------------- tools

void SpaceshipCreation::ShowTool(CreationTool tool) {
  currentTool = tool;
  const bool draw = tool == CreationTool::Draw;
  SetShown(drawSelection, draw);
  SetShown(eraseSelection, !draw);
  if (kv::Animator* a = (draw ? drawAnimator : eraseAnimator).get()) a->play("Appear");
}

void SpaceshipCreation::SelectTool_Draw() { ShowTool(CreationTool::Draw); }
void SpaceshipCreation::SelectTool_Erase() { ShowTool(CreationTool::Erase); }

void SpaceshipCreation::Open(const kv::Ref<Window>& window) {
  if (Window* w = window.get()) w->Appear();
}

void SpaceshipCreation::SelectTool_Destroy() { Open(confirmDestroy); }

// Clears the drawing in progress and stores it; the finished ship in kCreation is not touched, and
// the slot stays open.
void SpaceshipCreation::ConfirmDestroy() {
  for (Pixel* cell : Cells()) cell->RemovePixel(true);
  UpdateCurrentCreation();
}

void SpaceshipCreation::SelectTool_Check() {
  SetShown(checkScreen, true);
  // Removes the preview of the last check, so that opening the screen again does not stack copies.
  if (kv::GameObject* old = preview_.get()) world().destroy(old);
  kv::GameObject* parent = checkGridParent.get();
  const kv::GameObject* grid = gridParent.get();
  if (parent == nullptr || grid == nullptr) return;
  // A copy of the grid's squares in the preview's colours, deaf to touches,
  // drawn over the preview's own panel.
  const kv::Image* panel = checkScreen ? checkScreen->get_component<kv::Image>() : nullptr;
  kv::GameObject* copy = world().create_object(grid->name() + " Preview", parent);
  copy->transform().set_local_position(glm::vec3(0.0f));
  copy->transform().set_local_scale(1.0f);
  for (const kv::GameObject* child : grid->children()) {
    const Pixel* pixel = child->get_component<Pixel>();
    const kv::Image* square = pixel != nullptr ? pixel->image.get() : nullptr;
    if (square == nullptr) continue;
    kv::GameObject* cell = world().create_object(child->name(), copy);
    cell->transform().set_local_position(child->transform().local_position());
    auto* image = cell->add_component<kv::Image>();
    image->size = square->size;
    image->sorting_layer = panel != nullptr ? panel->sorting_layer : square->sorting_layer;
    // One step above the panel, or the square's own order where there is no panel.
    image->order_in_layer = panel != nullptr ? panel->order_in_layer + 1 : square->order_in_layer;
    image->raycast_target = false;
    image->color = !pixel->IsSelected ? kv::Color::clear() : pixel->IsDark ? kCheckDark : kCheckLight;
  }
  preview_ = copy;
}

// ---------------------------------------------------------------- finishing

void SpaceshipCreation::SelectTool_Finish() {
  // An unreadable drawing becomes an empty list, which ShapeProblem refuses as not high enough, so
  // the confirm window does not open.
  const std::vector<Cell> cells = Stored(kCurrentCreation).value_or(std::vector<Cell>{});
  const std::string problem = CreationText::ShapeProblem(cells);
  if (!problem.empty()) {
    Warn(problem.c_str());
    return;
  }
  Open(confirmFinish);
}

void SpaceshipCreation::ConfirmFinish() {
  // NOTE: every write of a save lands in this frame, so the store commits
  // them as one.
  canCreate = false;
  // The stored flag follows canCreate, so Init finds the slot closed after a restart.
  Prefs::SetInt(kCanCreate, 0);
  Lock();
  // Copied before SetCreation, which reads kCreation back to draw the ship.
  Prefs::SetString(kCreation, Prefs::GetString(kCurrentCreation));
  Prefs::Increment(kSaved);
  SetCreation();
}

// ---------------------------------------------------------------- slots

void SpaceshipCreation::TryPurchase() {
  // The open slot is tested first, so no second token is asked for while one is still in use.
  if (canCreate) Warn("You can still edit the current spaceship!");
  else if (Prefs::GetInt(kTokens) > 0) Open(confirmBuy);
  else Warn("Not enough Tokens!");
}

void SpaceshipCreation::UsedToken() {
  // Checked again here, since the balance was last read when the confirm window opened.
  if (Prefs::GetInt(kTokens) <= 0) return;
  SetShown(makeSpaceship, false);
  SetShown(remakeSpaceship, true);
  canCreate = true;
  Prefs::SetInt(kCanCreate, 1);
  Prefs::Increment(kPurchased);
  AddTokens(-1);
  Unlock();
}

// ---------------------------------------------------------------- rendering

void SpaceshipCreation::SetCreation() {
  // An unreadable saved ship keeps the pictures it has; its stats still show.
  if (const auto cells = Stored(kCreation)) Render(*cells, false);
  else SetStats();
}

void SpaceshipCreation::AdoptEntryPictures(kv::GameObject* object) {
  // Children are visited before the detail object is added below, so the list being walked does
  // not grow and the new object is not visited itself.
  for (kv::GameObject* child : object->children()) AdoptEntryPictures(child);
  auto* icon = object->get_component<kv::Image>();
  if (icon == nullptr || !icon->sprite.starts_with(kCustomSprite)) return;
  // The detail lies over the body, one step up, in the same box.
  kv::GameObject* detailObject = world().create_object("Custom Detail", object);
  auto* detail = detailObject->add_component<kv::Image>();
  detail->sorting_layer = icon->sorting_layer;
  detail->order_in_layer = icon->order_in_layer + 1;
  detail->raycast_target = false;
  detail->color = detailColor;
  // Canvas units per texture pixel, taken from the icon's width: an icon 90 wide gives 90 / 18 =
  // 5. ScalePictures uses the value for both axes, so the pixels stay square.
  entryPictures_.push_back({object, detailObject, icon->size.x / static_cast<float>(kImageWidth)});
}

// Gives body and detail the same size in each group, so that the detail stays in line over the
// body. The scale is worked out from the defaults each time and does not build up over calls.
void SpaceshipCreation::ScalePictures(float k) {
  for (const auto* list : {&allBaseTransforms_Selectables, &allDetailTransforms_Selectables})
    for (const kv::Ref<kv::GameObject>& picture : *list)
      SetPicture(picture.get(), list == &allBaseTransforms_Selectables ? spaceshipBase_Tex : spaceshipDetail_Tex,
                 defaultScale_Selectables * k, defaultScale_Selectables * k);
  for (const auto* list : {&allBaseTransforms_Playables, &allDetailTransforms_Playables})
    for (const kv::Ref<kv::GameObject>& picture : *list)
      SetPicture(picture.get(), list == &allBaseTransforms_Playables ? spaceshipBase_Tex : spaceshipDetail_Tex,
                 defaultScaleX_Playables * k, defaultScaleY_Playables * k);
  for (const EntryPicture& picture : entryPictures_) {
    SetPicture(picture.base.get(), spaceshipBase_Tex, picture.unitsPerPixel * k, picture.unitsPerPixel * k);
    SetPicture(picture.detail.get(), spaceshipDetail_Tex, picture.unitsPerPixel * k, picture.unitsPerPixel * k);
  }
}

void SpaceshipCreation::Render(const std::vector<Cell>& cells, bool preset) {
  kv::PixelTexture& base = *spaceshipBase_Tex;
  kv::PixelTexture& detail = *spaceshipDetail_Tex;
  // Both textures are wiped first, because the loop below sets pixels and clears none; the last
  // ship would show through.
  base.fill(kv::Color::white().with_alpha(0.0f));
  detail.fill(kv::Color::white().with_alpha(0.0f));
  for (const Cell& cell : cells) {
    // Height counts from the bottom, so y grows upwards: cell 58 is column 6, row 4, and lands on
    // x 8, y 4. A dark cell is set in both textures.
    const int x = CreationText::Column(cell.index) + 2, y = CreationText::Height(cell.index);
    base.set_pixel(x, y, kv::Color::white());
    if (cell.dark) detail.set_pixel(x, y, kv::Color::white());
  }
  const CreationText::Extent e = CreationText::Measure(cells);
  kv::log_info("H: {} W: {} HH: {} LH: {}", e.height, e.width, e.largestHeight, e.smallestHeight);
  // The preset has a fixed box, scale 1 and no offsets; a drawn ship gets all of these from its
  // extent.
  const glm::vec2 box = preset ? glm::vec2(140.0f, 40.0f) : CreationText::HitBox(e.width);
  ScalePictures(preset ? 1.0f : CreationText::PictureScale(e.width));
  // Kept in a member because SetStats also runs without a new Render, when the saved ship cannot
  // be read, and then reuses the last box.
  hitBox_ = box;
  for (const kv::Ref<Spaceship>& ref : {spaceshipRed, spaceshipBlue}) {
    Spaceship* ship = ref.get();
    if (ship == nullptr) continue;
    ship->offsetWidth = preset ? 0.0f : CreationText::OffsetWidth(e);
    ship->offsetHeight = preset ? 0.0f : CreationText::VerticalOffset(e);
  }
  base.apply();
  detail.apply();
  SetStats();
}

void SpaceshipCreation::SetStats() {
  const int speed = Level(kSpeed);
  const int size = Level(kSize);
  if (ProgressionBar* bar = speedProgressionBar.get()) bar->SetProgression(speed);
  if (ProgressionBar* bar = sizeProgressionBar.get()) bar->SetProgression(size);
  speedCost = CreationText::UpgradeCost(speed);
  sizeCost = CreationText::UpgradeCost(size);
  if (kv::Text* label = speedUpgradeCost.get()) label->text = std::to_string(speedCost);
  if (kv::Text* label = sizeUpgradeCost.get()) label->text = std::to_string(sizeCost);
  // The buttons go away at level 8, the highest one.
  SetShown(speedUpgradeButton, speed < CreationText::kMaxLevel);
  SetShown(sizeUpgradeButton, size < CreationText::kMaxLevel);
  for (const kv::Ref<SpaceshipSelectable>& ref : customEntries) {
    SpaceshipSelectable* entry = ref.get();
    if (entry == nullptr) continue;
    entry->speed = speed;
    entry->size = size;
    if (ProgressionBar* bar = entry->speedBar.get()) bar->SetProgression(speed);
    if (ProgressionBar* bar = entry->sizeBar.get()) bar->SetProgression(size);
    entry->CheckRequirements();
  }
  // Measured from the start level 3, where both factors are 1. Size 8 gives 1 - 0.024 × 5 = 0.88
  // for the ship and 0.95 for the box, so a box 150 wide becomes 142.5. A level below 3 would
  // enlarge both.
  const float shrink = 1.0f - 0.024f * static_cast<float>(size - CreationText::kStartLevel);
  const float boxShrink = 1.0f - 0.01f * static_cast<float>(size - CreationText::kStartLevel);
  for (const kv::Ref<Spaceship>& ref : {spaceshipRed, spaceshipBlue}) {
    Spaceship* ship = ref.get();
    if (ship == nullptr) continue;
    kv::Transform& t = ship->game_object().transform();
    // Set from the level and not multiplied onto the old scale, so repeated calls give the same
    // size. The z scale is kept.
    t.set_local_scale(glm::vec3(shrink, shrink, t.local_scale().z));
    ship->colliderX = hitBox_.x * boxShrink;
    ship->colliderY = hitBox_.y * boxShrink;
  }
}

// ---------------------------------------------------------------- upgrades

void SpaceshipCreation::TryUpgrade(bool isSpeed) {
  // The stat and its price are remembered here for UsedUpgrade, which takes no arguments;
  // TryUpgrade has to come first.
  isCurrentUpgradeSpeed = isSpeed;
  currentCost = CreationText::UpgradeCost(Level(isSpeed ? kSpeed : kSize));
  if (kv::Text* label = confirmUpgradeText.get())
    label->text = upgradeText1 + std::to_string(currentCost) + " Token" + (isSpeed ? speedText : sizeText);
  if (Prefs::GetInt(kTokens) < currentCost) Warn("Not enough Tokens!");
  else Open(confirmUpgrade);
}

void SpaceshipCreation::UsedUpgrade() {
  const int tokens = Prefs::GetInt(kTokens);
  // The balance may have changed since the window opened, so it is checked again: a price of 1
  // needs any positive balance, a higher one at least the price.
  if (tokens <= 0 || (currentCost > 1 && tokens < currentCost)) return;
  const char* key = isCurrentUpgradeSpeed ? kSpeed : kSize;
  Prefs::SetInt(key, Level(key) + 1);
  // Follows the stored level, because the redraw ends in SetStats, which reads the levels from the
  // store and updates bars, costs, buttons and ships.
  SetCreation();
  // Still the price asked in TryUpgrade: SetStats has by now changed speedCost and sizeCost to the
  // next step, but not currentCost.
  AddTokens(-currentCost);
}

// Logs the drawing in progress, not the finished ship.
void SpaceshipCreation::SendSpaceshipLog() { kv::log_info("{}", Prefs::GetString(kCurrentCreation)); }
