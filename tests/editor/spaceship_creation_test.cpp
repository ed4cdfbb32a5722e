// The editor on a bare grid: slots bought with tokens, drawing and erasing,
// finishing with its checks, the rendered images and hit box, and the stats.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Prefs.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "economy/Spaceship.h"
#include "economy/SpaceshipSelectable.h"
#include "editor/Pixel.h"
#include "editor/SpaceshipCreation.h"
#include "editor/SpaceshipCreation_Assist.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/pixel_texture.h"
#include "engine/text.h"
#include "engine/world.h"

namespace {

using CreationText::kPreset;

// A window that only records that it was asked to open.
class Opened : public Window {
 public:
  int opens = 0;
  // The base class is not called, so a confirm window does nothing here but count. The tests then
  // play the player's yes by calling the confirm method themselves.
  void Appear() override { ++opens; }
};

// A world with just the parts the editor is linked to, without the main scene. The pointers are
// borrowed: the world owns the objects, so they are good for as long as the fixture lives. A test
// calls Step once before it looks at anything, to let the editor start.
struct Editor {
  kv::World world;
  kv::World::Scope scope{world};
  SpaceshipCreation* editor = nullptr;
  kv::Text* warningText = nullptr;
  Spaceship* red = nullptr;
  SpaceshipSelectable* entry = nullptr;
  kv::Image* icon = nullptr;
  Opened* buy = nullptr;
  Opened* finish = nullptr;
  Opened* upgrade = nullptr;
  kv::Text* upgradeText = nullptr;
  kv::Text* speedCost = nullptr;
  kv::GameObject* speedButton = nullptr;

  // `prepare` writes the store before the menu starts.
  explicit Editor(const std::function<void()>& prepare = {}) {
    // The world's scope is already in place as a member, so the Prefs calls in `prepare` work
    // before any object exists.
    if (prepare) prepare();
    // The build scope lasts until the constructor returns, so all the links below are set while it
    // is open.
    kv::World::BuildScope build(world);
    kv::GameObject* w = world.create_object("Warning");
    warningText = w->add_component<kv::Text>();
    w->add_component<Warning>()->warningText = warningText;
    kv::GameObject* object = world.create_object("Spaceship Creation");
    editor = object->add_component<SpaceshipCreation>();
    object->add_component<SpaceshipCreation_Assist>()->spaceshipCreation = editor;
    kv::GameObject* grid = world.create_object("Grid");
    // The cells are created in index order under the grid, column by column, nine to a column. The
    // tests count on that when they turn a cell number into a column and a row.
    for (int i = 0; i < CreationText::kCells; ++i) {
      kv::GameObject* cell = world.create_object("Pixel " + std::to_string(i), grid);
      cell->add_component<kv::Image>();
      cell->add_component<Pixel>();
    }
    editor->gridParent = grid;
    editor->lockObject = world.create_object("Locked");
    editor->unlockedObject = world.create_object("Tools");
    red = world.create_object("Spaceship 23")->add_component<Spaceship>();
    editor->spaceshipRed = red;
    entry = world.create_object("Ship MY SHIP")->add_component<SpaceshipSelectable>();
    entry->id = 23;
    // The entry is tied to the count of saved ships: it stays locked while the count is 0 and can
    // be chosen after the first save.
    entry->unlockAchievement = SpaceshipCreation::kSaved;
    editor->customEntries.emplace_back(entry);
    // A selection cell's icon, as a panel draws the ship from the atlas.
    icon = world.create_object("Icon", world.create_object("Cell", &entry->game_object()))->add_component<kv::Image>();
    icon->sprite = "ship_custom";
    icon->size = {90.0f, 84.0f};
    buy = world.create_object("Buy")->add_component<Opened>();
    finish = world.create_object("Finish")->add_component<Opened>();
    upgrade = world.create_object("Upgrade")->add_component<Opened>();
    editor->confirmBuy = buy;
    editor->confirmFinish = finish;
    editor->confirmUpgrade = upgrade;
    upgradeText = world.create_object("Upgrade Text")->add_component<kv::Text>();
    editor->confirmUpgradeText = upgradeText;
    speedCost = world.create_object("Speed Cost")->add_component<kv::Text>();
    // Speed alone gets a cost label and a button here, so the checks on the label's text and on
    // the hidden button are made for speed.
    editor->speedUpgradeCost = speedCost;
    speedButton = world.create_object("Upgrade Speed");
    editor->speedUpgradeButton = speedButton;
    kv::GameObject* picture = world.create_object("Picture");
    picture->add_component<kv::Image>();
    editor->allBaseTransforms_Selectables.emplace_back(picture);
  }
  void Step() { world.step(1.0f / 60.0f); }
  Pixel& At(int index) { return *editor->PixelAt(index); }
  // The warning shown since the last call.
  std::string Warned() {
    std::string text = warningText->text;
    // Clearing the text makes an empty result mean that nothing was warned about since the last
    // call. Without it an old warning would pass for a new one.
    warningText->text.clear();
    return text;
  }
  // Buys a slot as the player does: the button, then the window's yes.
  void Buy() {
    editor->TryPurchase();
    // The second step runs even if the first refused and opened no window, so a test that needs a
    // slot must have a token in Prefs before it calls Buy.
    editor->UsedToken();
  }
};

TEST(SpaceshipCreation, ANewPlayerStartsLockedWithThePresetAndItsBox) {
  Editor e;
  e.Step();
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCreation), kPreset);
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCurrentCreation), kPreset);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSpeed), 3);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSize), 3);
  // The key itself must exist after the first start, which a plain read could not tell from a
  // default of 0.
  EXPECT_TRUE(Prefs::HasKey(SpaceshipCreation::kCanCreate));
  EXPECT_FALSE(e.editor->canCreate);
  EXPECT_TRUE(e.editor->lockObject->active_self());
  EXPECT_FALSE(e.editor->unlockedObject->active_self());
  EXPECT_FALSE(e.entry->unlocked) << "no ship saved yet";
  // The grid shows the preset: cell 5 dark, 4 light, 0 off.
  EXPECT_TRUE(e.At(5).IsSelected && e.At(5).IsDark);
  EXPECT_TRUE(e.At(4).IsSelected && !e.At(4).IsDark);
  EXPECT_FALSE(e.At(0).IsSelected);
  // The preset spans 14 columns: 150 × 30, centred, raised by 18.
  EXPECT_FLOAT_EQ(e.red->colliderX, 150.0f);
  // The box comes from the width alone: 14 columns fall in the widest band, which is also the
  // flattest.
  EXPECT_FLOAT_EQ(e.red->colliderY, 30.0f);
  EXPECT_FLOAT_EQ(e.red->offsetWidth, 0.0f);
  EXPECT_FLOAT_EQ(e.red->offsetHeight, 18.0f);
  // Cell 5 is column 0, row 5: pixel (2, 3) of both images.
  EXPECT_EQ(e.editor->spaceshipBase_Tex->get_pixel(2, 3), kv::Color::white());
  EXPECT_EQ(e.editor->spaceshipDetail_Tex->get_pixel(2, 3), kv::Color::white());
  // The base picture holds every cell that is on, the detail picture just the dark ones. Cell 4 is
  // light, so its place in the detail is transparent.
  EXPECT_EQ(e.editor->spaceshipDetail_Tex->get_pixel(2, 4).a, 0.0f) << "cell 4 is light";
  // Columns start at x = 2, so the corner pixel belongs to no cell and stays clear.
  EXPECT_EQ(e.editor->spaceshipBase_Tex->get_pixel(0, 0).a, 0.0f);
  const kv::Image* picture = e.editor->allBaseTransforms_Selectables[0]->get_component<kv::Image>();
  EXPECT_EQ(picture->texture, e.editor->spaceshipBase_Tex);
  // The picture is 18 by 10 pixels, the 14 columns with a margin of 2 on each side, and each pixel
  // is drawn 12 units wide and high.
  EXPECT_EQ(picture->size, glm::vec2(18.0f * 12.0f, 10.0f * 12.0f));
  // The entry's icon shows the drawing in its own width, the detail over it.
  EXPECT_EQ(e.icon->texture, e.editor->spaceshipBase_Tex);
  EXPECT_TRUE(e.icon->sprite.empty());
  // The icon keeps its width of 90 and takes its height from the picture's proportions: 90 × 10 /
  // 18 = 50 in place of the 84 it was given. The atlas sprite's name is cleared, as the texture
  // replaces it.
  EXPECT_EQ(e.icon->size, glm::vec2(90.0f, 50.0f));
  const kv::GameObject* detail = e.icon->game_object().find_child("Custom Detail");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->get_component<kv::Image>()->texture, e.editor->spaceshipDetail_Tex);
}

TEST(SpaceshipCreation, ASlotCostsOneTokenAndOnlyOneIsOpenAtATime) {
  Editor e;
  e.Step();
  e.editor->TryPurchase();
  EXPECT_EQ(e.Warned(), "Not enough Tokens!");
  EXPECT_EQ(e.buy->opens, 0);
  e.editor->UsedToken();  // the confirm checks again
  EXPECT_FALSE(e.editor->canCreate);

  // Two tokens are given so that one is left after the purchase. The refusal further down is then
  // due to the open slot and not to a lack of tokens.
  Prefs::SetInt("tokens", 2);
  e.Buy();
  EXPECT_EQ(e.buy->opens, 1);
  EXPECT_TRUE(e.editor->canCreate);
  EXPECT_EQ(Prefs::GetInt("tokens"), 1);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kCanCreate), 1);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kPurchased), 1);
  EXPECT_FALSE(e.editor->lockObject->active_self());
  EXPECT_EQ(e.editor->currentTool, CreationTool::Draw);
  EXPECT_TRUE(e.At(5).IsDark) << "the grid keeps the drawing";
  e.editor->TryPurchase();
  EXPECT_EQ(e.Warned(), "You can still edit the current spaceship!");
  // Both the window count and the token count are compared with their earlier values, so the
  // refusal is shown to open nothing and to spend nothing.
  EXPECT_EQ(e.buy->opens, 1);
  EXPECT_EQ(Prefs::GetInt("tokens"), 1);
}

TEST(SpaceshipCreation, DrawingTogglesDarknessAndThePermanentCellsStay) {
  Editor e([] { Prefs::SetInt("tokens", 1); });
  e.Step();
  Pixel& cell = e.At(0);
  cell.SelectPixel_Manually();
  EXPECT_FALSE(cell.IsSelected) << "locked: touches do nothing";
  e.Buy();
  cell.SelectPixel_Manually();
  EXPECT_TRUE(cell.IsSelected && !cell.IsDark);
  // The text is stored again after each touch and stays sorted: cell 0 comes in ahead of 4, the
  // preset's first cell. Eight characters cover just these two entries.
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCurrentCreation).substr(0, 8), "0,0|4,0|");
  cell.SelectPixel_Manually();
  EXPECT_TRUE(cell.IsDark);
  // Drawing goes from off to light, then between light and dark. It does not turn a cell off
  // again; that takes the erase tool.
  cell.SelectPixel_Manually();
  EXPECT_TRUE(cell.IsSelected && !cell.IsDark) << "drawing over a dark cell makes it light";

  Pixel& middle = e.At(59);  // dark in the preset
  e.editor->SelectTool_Erase();
  middle.SelectPixel_Manually();
  EXPECT_EQ(e.Warned(), "You cannot remove this.");
  EXPECT_TRUE(middle.IsSelected && middle.IsDark) << "still on, darkness unchanged";
  cell.SelectPixel_Manually();
  EXPECT_FALSE(cell.IsSelected);

  // Clearing also resets the darkness of the permanent cells. Cell 59 was dark in the preset and
  // kept that through the refused erase, but is light now.
  e.editor->ConfirmDestroy();
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCurrentCreation), CreationText::kPermanentPixels)
      << "the middle stays, light";
  EXPECT_FALSE(middle.IsDark);
}

TEST(SpaceshipCreation, FinishingRefusesABadShapeAndSavesAGoodOneWithItsBox) {
  Editor e([] { Prefs::SetInt("tokens", 1); });
  e.Step();
  e.Buy();
  e.editor->ConfirmDestroy();
  e.editor->SelectTool_Finish();
  // The four middle cells that are left span two rows, one fewer than a ship needs. Reading the
  // warning also clears it, which the check for no warning below relies on.
  EXPECT_EQ(e.Warned(), "Spaceship not high enough!");
  // Columns 2..7 over rows 3..5, one cell dark.
  for (int index : {21, 30, 39, 49, 57}) e.At(index).SelectPixel_Manually();
  // The loop has already made cell 21 light, so this second touch turns it dark and gives the
  // "21,1" in the saved text.
  e.At(21).SelectPixel_Manually();
  e.editor->SelectTool_Finish();
  EXPECT_EQ(e.Warned(), "");
  EXPECT_EQ(e.finish->opens, 1);
  // The tool only checks the shape and opens the window; the save happens here. It copies the
  // drawing to the stored ship, closes the slot, counts the ship and redraws the box and the
  // pictures.
  e.editor->ConfirmFinish();
  const std::string saved = "21,1|30,0|39,0|49,0|57,0|58,0|59,0|67,0|68,0";
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCreation), saved);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kCanCreate), 0);
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSaved), 1);
  EXPECT_FALSE(e.editor->canCreate);
  EXPECT_TRUE(e.editor->lockObject->active_self());
  EXPECT_TRUE(e.entry->unlocked) << "the saved ship can be chosen";
  EXPECT_FLOAT_EQ(e.red->colliderX, 120.0f);
  EXPECT_FLOAT_EQ(e.red->colliderY, 70.0f);
  EXPECT_FLOAT_EQ(e.red->offsetWidth, -36.0f);
  EXPECT_FLOAT_EQ(e.red->offsetHeight, 0.0f);
  const kv::Image* picture = e.editor->allBaseTransforms_Selectables[0]->get_component<kv::Image>();
  // Six columns give a scale of 1.64, so the picture's width goes from 216 to 354.24 and the
  // icon's from 90 to 147.6.
  EXPECT_FLOAT_EQ(picture->size.x, 18.0f * 12.0f * 1.64f) << "a narrow ship is drawn larger";
  EXPECT_FLOAT_EQ(e.icon->size.x, 90.0f * 1.64f);
  // Cell 21 is column 2, row 3: pixel (4, 5); the preset's cell 5 is gone.
  EXPECT_EQ(e.editor->spaceshipDetail_Tex->get_pixel(4, 5), kv::Color::white());
  EXPECT_EQ(e.editor->spaceshipBase_Tex->get_pixel(2, 3).a, 0.0f);
}

TEST(SpaceshipCreation, StatsRiseToEightForNineTokensAndShrinkTheShip) {
  Editor e([] { Prefs::SetInt("tokens", 9); });
  e.Step();
  // The five steps cost 1 + 1 + 2 + 2 + 3 = 9, which uses up the tokens exactly. TryUpgrade
  // chooses the stat and fills in the question, and UsedUpgrade then pays for that stat, so the
  // two must be called in this order.
  for (int level = 3; level < 8; ++level) {
    e.editor->TryUpgrade(true);
    e.editor->UsedUpgrade();
  }
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSpeed), 8);
  EXPECT_EQ(Prefs::GetInt("tokens"), 0);
  EXPECT_EQ(e.upgradeText->text, "Are you sure you want to spend 3 Token to upgrade speed?");
  EXPECT_FALSE(e.speedButton->active_self()) << "level 8 hides the button";
  EXPECT_EQ(e.entry->speed, 8);

  // Level 7 with exactly 3 tokens: the label reads 3 and the upgrade goes through.
  Prefs::SetInt(SpaceshipCreation::kSize, 7);
  Prefs::SetInt("tokens", 3);
  // Prefs was changed behind the editor's back, so SetStats has to read the levels again before
  // the upgrade is tried.
  e.editor->SetStats();
  e.editor->TryUpgrade(false);
  EXPECT_EQ(e.upgradeText->text, "Are you sure you want to spend 3 Token to upgrade size?");
  e.editor->UsedUpgrade();
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSize), 8);
  EXPECT_EQ(Prefs::GetInt("tokens"), 0);
  EXPECT_EQ(e.entry->size, 8);
  // Size 8: the body at 1 - 0.024 × 5, its box at 1 - 0.01 × 5 of 150 × 30.
  EXPECT_FLOAT_EQ(e.red->game_object().transform().local_scale().x, 0.88f);
  EXPECT_FLOAT_EQ(e.red->colliderX, 142.5f);
  EXPECT_FLOAT_EQ(e.red->colliderY, 28.5f);

  // Two tokens short of a level that costs 2: refused, nothing spent.
  Prefs::SetInt(SpaceshipCreation::kSpeed, 5);
  Prefs::SetInt("tokens", 1);
  e.editor->SetStats();
  EXPECT_EQ(e.speedCost->text, "2");
  // The upgrades above have already opened this window, so the count is compared with its value
  // now and not with 0.
  const int opens = e.upgrade->opens;
  e.editor->TryUpgrade(true);
  EXPECT_EQ(e.Warned(), "Not enough Tokens!");
  EXPECT_EQ(e.upgrade->opens, opens);
  // The confirm step checks the price for itself, so calling it without an opened window leaves
  // the level and the tokens alone.
  e.editor->UsedUpgrade();
  EXPECT_EQ(Prefs::GetInt(SpaceshipCreation::kSpeed), 5);
  EXPECT_EQ(Prefs::GetInt("tokens"), 1);
}

TEST(SpaceshipCreation, AnUnreadableStoredShipLeavesThePresetOnShowAndTheTextAlone) {
  // Both texts are unreadable: one is not in the format at all, the other ends in an empty cell
  // and lacks two middle cells.
  Editor e([] {
    Prefs::SetString(SpaceshipCreation::kCreation, "kept");
    Prefs::SetString(SpaceshipCreation::kCurrentCreation, "58,0|59,0|");
  });
  e.Step();
  // The text is left as it was found instead of being replaced by the preset, so a stored ship is
  // not lost because it could not be read.
  EXPECT_EQ(Prefs::GetString(SpaceshipCreation::kCreation), "kept");
  // The width of 140 tells this case from a preset that was read and measured, which gives 150.
  EXPECT_FLOAT_EQ(e.red->colliderX, 140.0f) << "the start's box of the preset";
  // The grid falls back to the permanent cells, not to the preset. Cell 58 is on in both, so it is
  // cell 4, which belongs to the preset, that tells them apart.
  EXPECT_TRUE(e.At(58).IsSelected);
  EXPECT_FALSE(e.At(4).IsSelected) << "only the middle on the grid";
}

}  // namespace
