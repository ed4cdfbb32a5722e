/*
 * Builds the screen on which a player draws a ship, and connects it to a single SpaceshipCreation.
 * The helpers make the grid, the stat rows, the confirmation windows and the preview, and store
 * what they made in the editor's fields, while the buttons call back into the editor's methods.
 * The drawing's other outlets are registered too: the picture on the screen, the custom ship body
 * of each player and the matching selection entries. Those bodies and entries must therefore be in
 * the match before BuildSpaceshipCreation runs.
 */
#include <string>

#include "core/Window.h"
#include "economy/ProgressionBar.h"
#include "economy/SelectableList.h"
#include "economy/Spaceship.h"
#include "economy/SpaceshipManager.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/TicketManager.h"
#include "editor/EditorButtons.h"
#include "editor/Pixel.h"
#include "editor/SpaceshipCreation.h"
#include "editor/SpaceshipCreation_Assist.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "players/PlayerEffects.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

using namespace editor_buttons;

// The id under which the custom ship is found both among each player's ship bodies and among the
// selection entries; all of them must use the same number.
constexpr int kCustomShip = 23;
// The distance from cell to cell. The squares are drawn 60 wide, which leaves a gap of 4 between
// neighbours.
constexpr float kCell = 64.0f;
// Shared by the backdrop, the grid and the locked veil, so the three stay aligned when it is
// changed.
constexpr glm::vec2 kGridAt{0.0f, 330.0f};
// The stat bars: levels 0..8 over 8 segments of this many canvas units.
constexpr float kBarUnit = 80.0f;
constexpr kv::Color kCellLight = kv::Color::rgb8(175, 231, 254);
// The dark detail lies over the body as a shade of the field.
constexpr kv::Color kDetailShade = kv::Color::rgb8(0x0b, 0x0a, 0x24, 150);

// A confirmation window on the screen: a question and YES / NO; YES runs
// `confirm` and both close it.
Window* Confirm(const ui::Kit& ui, kv::GameObject* screen, const std::string& name, const std::string& question,
                const char* yesName, const char* noName, SpaceshipCreation* editor, void (SpaceshipCreation::*confirm)(),
                kv::Text** label = nullptr) {
  // The window component and its visible content are separate: everything drawn goes under the
  // content, while both buttons close the window through its Disappear method.
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::WindowParts<Window> parts = panel.MakeWindow(screen, name);
  panel.Dimmer(parts.content);
  panel.Panel(parts.content, {820.0f, 460.0f}, ui::kPanel, "");
  kv::Text* text = panel.Label(name + " Text", parts.content, {0.0f, 80.0f}, question, 40.0f, ui::kWhite,
                               kv::HAlign::Center, {720.0f, 200.0f});
  text->wrap = true;
  // Gives the caller the question's text so that it can be reworded later; callers with a fixed
  // question leave the argument out.
  if (label != nullptr) *label = text;
  const ui::Kit buttons = panel.On(kMenuPanelLayer + 1);
  Window* window = parts.window;
  kv::Button* yes = buttons.Button(parts.content, yesName, {-180.0f, -120.0f}, {300.0f, 120.0f}, "YES", ui::kBlue,
                                   ui::Calls(editor, confirm));
  // Added after the confirm action, which was attached when the button was made, so YES has two
  // listeners and NO has just the closing one.
  yes->on_click.add_listener(ui::Calls(window, &Window::Disappear));
  kv::Button* no = buttons.Button(parts.content, noName, {180.0f, -120.0f}, {300.0f, 120.0f}, "NO", ui::kRed,
                                  ui::Calls(window, &Window::Disappear));
  window->buttons.emplace_back(yes);
  window->buttons.emplace_back(no);
  return window;
}

// The 14 × 9 cells, children in index order: column by column, each top to
// bottom. Behind each a dim square, gold for the permanent middle.
kv::GameObject* BuildGrid(const ui::Kit& ui, kv::GameObject* screen) {
  // Three layers keep each cell readable: the dim back lowest, the drawn square over it and the
  // dark mark on top.
  const ui::Kit backs = ui.On(kMenuLayer + 1);
  const ui::Kit cells = ui.On(kMenuLayer + 2);
  const ui::Kit marks = ui.On(kMenuLayer + 3);
  kv::GameObject* backdrop = ui.Node(screen, "Creation Grid Backdrop", kGridAt);
  ui.Panel(backdrop, {kCell * CreationText::kColumns + 24.0f, kCell * CreationText::kRows + 24.0f}, ui::kPanel, "");
  // Holds nothing but the pixel squares. The backs hang under the backdrop and each mark under its
  // own square, so a child's position in the grid equals its cell index, from 0 to 125.
  kv::GameObject* grid = ui.Node(screen, kGrid, kGridAt);
  for (int index = 0; index < CreationText::kCells; ++index) {
    const int column = CreationText::Column(index), row = CreationText::Row(index);
    // Centres the cells on the grid's middle: columns 0 and 13 lie at x = -416 and 416, rows 0 and
    // 8 at y = 256 and -256. Index 10 is column 1, row 1, and so lands at (-352, 192).
    const glm::vec2 at{(static_cast<float>(column) - 6.5f) * kCell, (4.0f - static_cast<float>(row)) * kCell};
    const bool permanent = CreationText::IsPermanent(index);
    backs.Box("Back", backdrop, at, {kCell - 4.0f, kCell - 4.0f},
              permanent ? ui::kGold.with_alpha(0.35f) : ui::kPanelEdge.with_alpha(0.6f));
    // An undrawn cell is the light colour at zero alpha, which lets the back show through.
    kv::Image* square = cells.Box("Pixel " + std::to_string(index), grid, at, {kCell - 4.0f, kCell - 4.0f},
                                  kCellLight.with_alpha(0.0f), true);
    kv::Image* mark = marks.Box("Dark", &square->game_object(), {0.0f, 0.0f}, {kCell * 0.4f, kCell * 0.4f},
                                kDetailShade);
    // The square and its dark mark are switched separately, so a cell starts with neither showing.
    mark->game_object().set_active(false);
    auto* pixel = square->game_object().add_component<Pixel>();
    pixel->image = square;
    pixel->darkMark = &mark->game_object();
    // The same test that coloured the back gold, so what the player sees as permanent agrees with
    // what the pixel is told.
    pixel->isPermanent = permanent;
  }
  return grid;
}

// One stat row: its name, a bar of levels 0..8 and the upgrade button with
// its token cost.
ProgressionBar* BuildStat(const ui::Kit& ui, kv::GameObject* parent, const char* title, float y, const char* button,
                          SpaceshipCreation* editor, bool isSpeed, kv::Text** cost, kv::GameObject** upgrade) {
  // Returns the bar and hands back the cost text and the upgrade button through `cost` and
  // `upgrade`. Both are written without a check, so callers must pass valid addresses.
  ui.Caption(parent, title, 40.0f, ui::kWhite, {-390.0f, y});
  ProgressionBar* bar = BuildProgressionBar(ui, parent, std::string(title) + " Bar", {-20.0f, y},
                                            {kBarUnit, CreationText::kMaxLevel, ui::kPanelEdge, ui::kGreen, 4.0f});
  // Both rows use the one TryUpgrade method; the bound isSpeed value tells it which stat was
  // pressed.
  kv::Button* up = ui.Button(parent, button, {350.0f, y}, {200.0f, 100.0f}, "", ui::kBlue,
                             ui::Calls(editor, &SpaceshipCreation::TryUpgrade, isSpeed));
  // This layer is counted from kMenuLayer and not from the kit passed in, so the captions stay
  // above the button only while the rows are built on a lower layer.
  const ui::Kit top = ui.On(kMenuLayer + 2);
  top.Caption(&up->game_object(), "+", 56.0f, ui::kWhite, {-45.0f, 2.0f});
  *cost = top.Caption(&up->game_object(), "1", 40.0f, ui::kGold, {25.0f, 0.0f});
  *upgrade = &up->game_object();
  return bar;
}

// The saved ship as the selection shows it: body and dark detail.
void BuildShipPicture(const ui::Kit& ui, kv::GameObject* parent, SpaceshipCreation* editor) {
  // Body and detail are separate images placed at the same point, so each can have its own tint.
  // They start one unit square and go into the editor's lists, body and detail apart, through
  // which it can reach them.
  kv::GameObject* picture = ui.Node(parent, "Custom Ship", {0.0f, -640.0f});
  ui.Caption(picture, "YOUR SHIP", 32.0f, ui::kDim, {0.0f, 145.0f});
  ui.Panel(picture, {560.0f, 240.0f}, ui::kPanel, "");
  kv::Image* base = ui.On(kMenuLayer + 1).Box("Base", picture, {0.0f, 0.0f}, {1.0f, 1.0f}, kCellLight);
  kv::Image* detail = ui.On(kMenuLayer + 2).Box("Detail", picture, {0.0f, 0.0f}, {1.0f, 1.0f}, kDetailShade);
  editor->allBaseTransforms_Selectables.emplace_back(&base->game_object());
  editor->allDetailTransforms_Selectables.emplace_back(&detail->game_object());
}

// The custom ship body of one player: its model shows the body image in
// the player's colour with the detail over it, and the white flash takes
// the drawing's outline too.
void BuildPlayable(kv::World& world, SpaceshipManager* ships, SpaceshipCreation* editor, bool isRed) {
  // Every step of the lookup may come up empty: no ship manager, no custom body, no "Model" child
  // or no renderer on it. In each case the function returns before registering anything, and the
  // other player's ship is built all the same.
  Spaceship* body = ships != nullptr ? ships->Body(kCustomShip) : nullptr;
  if (body == nullptr) return;
  kv::GameObject* model = body->game_object().find_child("Model");
  auto* sprite = model != nullptr ? model->get_component<kv::SpriteRenderer>() : nullptr;
  if (sprite == nullptr) return;
  // Blue flies nose down: its pictures are turned half a turn.
  sprite->flip_x = sprite->flip_y = !isRed;
  sprite->color = isRed ? ui::kRed : ui::kBlue;
  editor->allBaseTransforms_Playables.emplace_back(model);
  kv::GameObject* detailObject = world.create_object("Detail", model);
  auto* detail = detailObject->add_component<kv::SpriteRenderer>();
  detail->sorting_layer = sprite->sorting_layer;
  // One step above the body within the same layer, so the detail covers the hull without rising
  // above other things on higher layers.
  detail->order_in_layer = sprite->order_in_layer + 1;
  // Must match the body's flips. Mirroring both axes sends a point at (3, 5) to (-3, -5), so a
  // detail turned differently would lie on the wrong part of the hull.
  detail->flip_x = detail->flip_y = !isRed;
  detail->color = isRed ? ui::kRedLight : ui::kBlueLight;
  editor->allDetailTransforms_Playables.emplace_back(detailObject);
  // The effects keep a default colour for each sprite. The body's entry is updated to the new
  // tint, since a reset would otherwise bring back the old one, and the detail gets an entry of
  // its own. That entry is appended after the loop because growing the list inside it could
  // invalidate the iteration.
  if (auto* effects = body->playerEffects.get()) {
    for (auto& entry : effects->playerSprites)
      if (entry.spriteRenderer.get() == sprite) entry.defaultColor = sprite->color;
    effects->playerSprites.push_back({detail, detail->color, 1.0f});
  }
  // The flash is listed with the bodies, so it is treated as another copy of the body image; a
  // model without one is accepted.
  if (kv::GameObject* flash = model->find_child("Flash")) editor->allBaseTransforms_Playables.emplace_back(flash);
  // The flame sits under the drawing's box, which is shorter than a ship sprite.
  if (kv::GameObject* flame = model->find_child("Flame")) flame->transform().set_local_position(glm::vec2(0.0f, isRed ? -62.0f : 62.0f));
  (isRed ? editor->spaceshipRed : editor->spaceshipBlue) = body;
}

// Looks at the list's direct children only and passes over those without a SpaceshipSelectable or
// with another id. Matches are appended, so calling it for red and then for blue gathers both
// players' entries in one list.
void AddCustomEntries(SelectableList* list, SpaceshipCreation* editor) {
  if (list == nullptr) return;
  for (kv::GameObject* child : list->game_object().children())
    if (auto* entry = child->get_component<SpaceshipSelectable>(); entry != nullptr && entry->id == kCustomShip)
      editor->customEntries.emplace_back(entry);
}

}  // namespace

// Creates the editor first because nearly every button below binds to it. The order after that
// matters little, except that a part must exist before the editor's field can point to it. The
// ticket manager in `shell` must be set, while the match's ships and lists may be missing.
void BuildSpaceshipCreation(const ui::Kit& ui, kv::GameObject* screen, MainScene& scene, const Shell& shell) {
  kv::World& world = ui.world();
  // The editor lives beside the screen, not on it, so that it starts with
  // the menu although its screen sleeps until first opened.
  kv::GameObject* editorObject = ui.Node(scene.match.canvas, "Spaceship Creation");
  auto* editor = editorObject->add_component<SpaceshipCreation>();
  editorObject->add_component<SpaceshipCreation_Assist>()->spaceshipCreation = editor;

  const ui::Kit top = ui.On(kMenuLayer + 1);
  top.Caption(screen, "CREATE", 110.0f, ui::kGold, {0.0f, 810.0f});
  kv::GameObject* tokens = ui.Node(screen, "Tokens", {-300.0f, 690.0f});
  top.Caption(tokens, "TOKENS", 34.0f, ui::kWhite, {-70.0f, 0.0f});
  // The token count is written by the ticket manager, so the label is handed to it and not to the
  // editor.
  shell.tickets->tokenAmount_Text = top.Caption(tokens, "0", 52.0f, ui::kGreen, {80.0f, 0.0f});
  // NEW SHIP and REMAKE share one place, one size and one action and differ in their caption. The
  // editor receives both objects, so it can choose which of them to show.
  editor->makeSpaceship = &ui.Button(screen, kMake, {250.0f, 690.0f}, {420.0f, 110.0f}, "NEW SHIP",
                                     ui::kRed, ui::Calls(editor, &SpaceshipCreation::TryPurchase))
                               ->game_object();
  editor->remakeSpaceship = &ui.Button(screen, kRemake, {250.0f, 690.0f}, {420.0f, 110.0f}, "REMAKE",
                                       ui::kRed, ui::Calls(editor, &SpaceshipCreation::TryPurchase))
                                 ->game_object();

  editor->gridParent = BuildGrid(ui, screen);

  // Locked: a veil over the grid that says how to open it.
  const ui::Kit veil = ui.On(kMenuLayer + 4);
  kv::GameObject* lock = veil.Node(screen, "Creation Locked", kGridAt);
  // The veil is as large as the grid's backdrop, 14 * 64 + 24 = 920 by 9 * 64 + 24 = 600, and
  // catches touches, so the cells below cannot be drawn on while it is up.
  veil.Panel(lock, {kCell * CreationText::kColumns + 24.0f, kCell * CreationText::kRows + 24.0f},
             ui::kNavy.with_alpha(0.55f), "")
      ->raycast_target = true;
  veil.On(kMenuLayer + 5).Caption(lock, "LOCKED", 72.0f, ui::kGold, {0.0f, 40.0f});
  veil.On(kMenuLayer + 5)
      .Label("Locked Text", lock, {0.0f, -50.0f}, "Spend a token to draw a new ship.", 36.0f, ui::kWhite);
  editor->lockObject = lock;

  // Editing: the tools.
  kv::GameObject* tools = ui.Node(screen, "Creation Tools", {0.0f, -50.0f});
  // One row per button: its object name, caption, place, colour and the editor method it runs. A
  // new tool needs just another row, unless it also needs a selection mark.
  struct Tool {
    const char* name;
    const char* caption;
    float x;
    kv::Color color;
    void (SpaceshipCreation::*action)();
  };
  const Tool kTools[] = {{kDraw, "DRAW", -400.0f, ui::kBlue, &SpaceshipCreation::SelectTool_Draw},
                         {kErase, "ERASE", -200.0f, ui::kBlue, &SpaceshipCreation::SelectTool_Erase},
                         {kCheck, "CHECK", 0.0f, ui::kPanelEdge, &SpaceshipCreation::SelectTool_Check},
                         {kDestroy, "CLEAR", 200.0f, ui::kPanelEdge, &SpaceshipCreation::SelectTool_Destroy},
                         {kFinish, "FINISH", 400.0f, ui::kRed, &SpaceshipCreation::SelectTool_Finish}};
  for (const Tool& tool : kTools) {
    kv::Button* b = ui.Button(tools, tool.name, {tool.x, 0.0f}, {190.0f, 84.0f}, tool.caption, tool.color,
                              ui::Calls(editor, tool.action));
    // Drawing and erasing stay chosen between touches, so they alone carry a tick that shows which
    // is active.
    if (tool.action == &SpaceshipCreation::SelectTool_Draw) editor->drawSelection = ui.Tick(&b->game_object());
    if (tool.action == &SpaceshipCreation::SelectTool_Erase) editor->eraseSelection = ui.Tick(&b->game_object());
  }
  // The counterpart of lockObject: the editor holds both and can swap the veil for the tools.
  editor->unlockedObject = tools;

  // BuildStat writes its extra results through plain pointers, so these locals collect them before
  // they are passed on to the editor's fields.
  kv::Text* speedCost = nullptr;
  kv::Text* sizeCost = nullptr;
  kv::GameObject* speedButton = nullptr;
  kv::GameObject* sizeButton = nullptr;
  editor->speedProgressionBar =
      BuildStat(ui, screen, "SPEED", -230.0f, kUpgradeSpeed, editor, true, &speedCost, &speedButton);
  editor->sizeProgressionBar =
      BuildStat(ui, screen, "SIZE", -370.0f, kUpgradeSize, editor, false, &sizeCost, &sizeButton);
  editor->speedUpgradeCost = speedCost;
  editor->sizeUpgradeCost = sizeCost;
  editor->speedUpgradeButton = speedButton;
  editor->sizeUpgradeButton = sizeButton;
  BuildShipPicture(ui, screen, editor);

  // The preview: the drawing in the ship's colours, over everything.
  const ui::Kit check = ui.On(kMenuPanelLayer);
  kv::GameObject* checkScreen = check.Node(screen, "Creation Check");
  check.Dimmer(checkScreen);
  check.Panel(checkScreen, {1000.0f, 900.0f}, ui::kPanel, "");
  check.Caption(checkScreen, "PREVIEW", 70.0f, ui::kGold, {0.0f, 360.0f});
  // Left empty here; the editor gets the node as the place to put the preview's cells.
  editor->checkGridParent = check.On(kMenuPanelLayer + 1).Node(checkScreen, "Check Grid", {0.0f, 20.0f});
  check.On(kMenuPanelLayer + 1)
      .Button(checkScreen, kCheckClose, {0.0f, -340.0f}, {320.0f, 110.0f}, "CLOSE", ui::kBlue,
              ui::Shows(checkScreen, false));
  // Hidden only after everything on it is built; CLOSE returns it to this same state.
  checkScreen->set_active(false);
  editor->checkScreen = checkScreen;

  // Buying takes two steps: the purchase buttons call TryPurchase, and UsedToken is bound to YES
  // in this window.
  editor->confirmBuy = Confirm(ui, screen, "Creation Buy Window", "Spend 1 Token to make a new spaceship?", kBuyYes,
                               kBuyNo, editor, &SpaceshipCreation::UsedToken);
  editor->confirmDestroy = Confirm(ui, screen, "Creation Destroy Window", "Clear the whole drawing?", kDestroyYes,
                                   kDestroyNo, editor, &SpaceshipCreation::ConfirmDestroy);
  editor->confirmFinish = Confirm(ui, screen, "Creation Finish Window",
                                  "Save this spaceship? Changing it later takes another token.", kFinishYes,
                                  kFinishNo, editor, &SpaceshipCreation::ConfirmFinish);
  kv::Text* upgradeText = nullptr;
  // One window serves both the speed and the size upgrade, so its text is fetched through the last
  // argument and given to the editor to word.
  editor->confirmUpgrade = Confirm(ui, screen, "Creation Upgrade Window", "", kUpgradeYes, kUpgradeNo, editor,
                                   &SpaceshipCreation::UsedUpgrade, &upgradeText);
  editor->confirmUpgradeText = upgradeText;

  // Both players' bodies go to the same editor, so one drawing supplies the red and the blue ship,
  // which differ in tint and direction.
  BuildPlayable(world, scene.match.redShips, editor, true);
  BuildPlayable(world, scene.match.blueShips, editor, false);
  AddCustomEntries(scene.match.redShipList, editor);
  AddCustomEntries(scene.match.blueShipList, editor);
}

}  // namespace korvane::main_scene
