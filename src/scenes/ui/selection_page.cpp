/*
 * Pages a list of selectable entries and builds the cells and the row that show them.
 * BuildSelectionRow makes the title, page count and arrows around a SelectionPage; DecorateEntry
 * gives an entry its hidden cell. When the page is enabled it takes the shared list under its row,
 * turns to the highlighted entry and runs Layout, which places the entries and shows only the
 * current page's cells. The arrows change the page number and lay out again, as does each late
 * update. No entry list is cached: it is read from the list's children on each use.
 */
#include "scenes/ui/selection_page.h"

#include <algorithm>

#include "economy/MySelectable.h"
#include "economy/ProgressionBar.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"

namespace korvane::ui {

namespace {

// Gives the list's entries in child order, which fixes their index and so their page. A null list
// gives no entries, and a child being destroyed is left out at once so it holds no slot.
std::vector<MySelectable*> EntriesOf(const kv::GameObject* list) {
  std::vector<MySelectable*> entries;
  if (list == nullptr) return entries;
  for (kv::GameObject* child : list->children())
    if (auto* entry = child->get_component<MySelectable>(); entry != nullptr && !child->is_destroying())
      entries.push_back(entry);
  return entries;
}

constexpr const char* kCell = "Cell";

// Finds the child DecorateEntry made, or null for an entry not decorated yet, which Layout then
// places without showing anything.
kv::GameObject* CellOf(const kv::GameObject& entry) {
  for (kv::GameObject* child : entry.children())
    if (child->name() == kCell) return child;
  return nullptr;
}

// Asks for the marker's own flag because the marker sits inside the cell: a chosen entry on
// another page has a hidden cell but still counts as highlighted.
bool Highlighted(const MySelectable& entry) {
  const kv::GameObject* marker = entry.selection.get();
  return marker != nullptr && marker->active_self();
}

// A stat bar of eight levels: a dark track, the fill from the left and the
// seven marks between the levels.
ProgressionBar* StatBar(const Kit& ui, kv::GameObject* parent, glm::vec2 at, float length, const char* label,
                        kv::Color color) {
  // Thickness and label size follow from the length: a bar 100 long has a unit of 20, a height of
  // 12 and a label of size 18.
  const float unit = length / 5.0f;
  const float height = 0.6f * unit;
  ui.On(ui.layer() + 1).Label("Bar Label", parent, {at.x - length * 0.5f - 8.0f, at.y}, label, height * 1.5f, kDim,
                              kv::HAlign::Right);
  kv::GameObject* object = ui.Node(parent, std::string(label) + " Bar", at);
  auto* bar = object->add_component<ProgressionBar>();
  bar->unitSize = unit;
  bar->progressMax = 8;
  ui.Panel(ui.Node(object, "Track"), {length, height}, kNavy, "");
  kv::Image* fill = ui.On(ui.layer() + 1).Panel(ui.Node(object, "Fill", {-length * 0.5f, 0.0f}), {0.0f, height},
                                               color, "");
  // The fill starts with no width at the track's left end; the pivot on its left edge keeps that
  // end fixed as the width grows.
  fill->pivot = {0.0f, 0.5f};
  bar->bar = fill;
  kv::GameObject* marks = ui.Node(object, "Dividers");
  // Seven marks part eight levels, so the loop runs from 1 to 7: on a bar 80 long they fall at
  // -30, -20 and so on up to 30.
  for (int i = 1; i < 8; ++i)
    ui.On(ui.layer() + 2).Panel(
        ui.Node(marks, "Divider", {-length * 0.5f + length * static_cast<float>(i) / 8.0f, 0.0f}), {2.0f, height},
        kPanel, "");
  bar->dividersParent = marks;
  return bar;
}

}  // namespace

// Rounds up, so a part-filled page counts: 9 entries in 4 columns give (9 + 3) / 4 = 3. An empty
// list still has one page, which keeps the modulo in the page turns from dividing by zero. Columns
// must be above 0.
int SelectionPage::PageCount() const {
  const int n = static_cast<int>(EntriesOf(list.get()).size());
  return std::max(1, (n + columns - 1) / columns);
}

void SelectionPage::NextPage() {
  page = (page + 1) % PageCount();
  Layout();
}

// Adds the count less one instead of subtracting, so the left side of the modulo stays positive:
// from page 0 of 3, (0 + 2) % 3 wraps to page 2.
void SelectionPage::PreviousPage() {
  page = (page + PageCount() - 1) % PageCount();
  Layout();
}

void SelectionPage::ShowChosen() {
  const std::vector<MySelectable*> entries = EntriesOf(list.get());
  page = 0;
  // With 4 columns, a highlighted entry at index 5 gives page 1. If several are highlighted, the
  // last one decides.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (Highlighted(*entries[i])) page = static_cast<int>(i) / columns;
  Layout();
}

void SelectionPage::on_enable() {
  // NOTE: the list moves to the panel that opens; its entries keep their
  // state, since they never stop living.
  kv::GameObject* holder = row.get();
  // Either ref may be empty, as both are until BuildSelectionRow fills them; the list then stays
  // where it is.
  kv::GameObject* entries = list.get();
  if (holder != nullptr && entries != nullptr && entries->parent() != holder) {
    entries->set_parent(holder);
    entries->transform().set_local_position({0.0f, 0.0f, 0.0f});
    entries->transform().set_local_angle(0.0f);
  }
  // Each opening starts at the chosen entry, so a page the player had turned to before is not
  // kept.
  ShowChosen();
}

// Laying out each frame lets a sort, a new entry or a removed one show without anyone telling the
// page.
void SelectionPage::late_update() { Layout(); }

void SelectionPage::Layout() {
  const std::vector<MySelectable*> entries = EntriesOf(list.get());
  // The list may have shrunk since the last layout: page 2 of 9 entries becomes page 0 when 4 are
  // left.
  page = std::clamp(page, 0, PageCount() - 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    kv::GameObject& object = entries[i]->game_object();
    const int index = static_cast<int>(i);
    const bool shown = index / columns == page;
    const int column = index % columns;
    // Centres the full row on the list's origin: 4 columns at a pitch of 200 sit at -300, -100,
    // 100 and 300. A short last page fills from the left.
    object.transform().set_local_position(
        {(static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * pitch, 0.0f, 0.0f});
    // Only the cell is switched, and only on a change; the entry object itself stays active.
    if (kv::GameObject* cell = CellOf(object); cell != nullptr && cell->active_self() != shown) cell->set_active(shown);
  }
  if (kv::Text* text = pageText.get()) text->set_text(std::to_string(page + 1) + "/" + std::to_string(PageCount()));
}

EntryCell DecorateEntry(const Kit& ui, MySelectable& entry, kv::GameObject* lockedLayer, glm::vec2 size,
                        const EntryLook& look, kv::Color color, std::function<void()> tap) {
  // NOTE: everything drawn sits on one child that only a page shows, so an
  // entry off its page, or in a list no panel shows, draws nothing.
  kv::GameObject* object = ui.Node(&entry.game_object(), kCell);
  // Hidden until Layout finds the entry on the current page.
  object->set_active(false);
  kv::Image* face = ui.Panel(object, size, color.with_alpha(0.3f), "button");
  // Panel makes images that take no touches, so the face has to be switched on for the button.
  face->raycast_target = true;
  auto* button = object->add_component<kv::Button>();
  button->target_graphic = face;
  // An empty tap is not added, since calling an empty std::function throws.
  if (tap) button->on_click.add_listener(std::move(tap));

  const Kit art = ui.On(ui.layer() + 1);
  // Everything is stacked down from the top edge: in a cell 200 high with an icon 80 high, the
  // icon's centre is at 48, the name at -10 and the bars at -36 and -56.
  const float iconY = size.y * 0.5f - 12.0f - look.iconSize.y * 0.5f;
  kv::Image* field = art.Box("Field", object, {0.0f, iconY}, look.iconSize + glm::vec2(8.0f, 8.0f), look.field);
  field->sprite = "";
  // On sets a layer outright and does not add to art's own, so the icon is one layer above its
  // field.
  kv::Image* icon = art.On(ui.layer() + 2).Box("Icon", object, {0.0f, iconY}, look.iconSize, look.iconColor);
  icon->sprite = look.sprite;
  icon->sliced = false;
  if (look.spriteAngle != 0.0f) icon->game_object().transform().set_local_angle(look.spriteAngle);
  const float nameY = iconY - look.iconSize.y * 0.5f - 18.0f;
  art.On(ui.layer() + 2).Label("Name", object, {0.0f, nameY}, look.name, 22.0f, kWhite);

  EntryCell cell;
  const float barLength = size.x * 0.55f;
  // EntryCell has room for two bars, so further ones in the look are ignored.
  for (std::size_t i = 0; i < look.bars.size() && i < 2; ++i) {
    const float y = nameY - 26.0f - static_cast<float>(i) * 20.0f;
    cell.bars[i] = StatBar(art, object, {size.x * 0.12f, y}, barLength, look.bars[i].label, color);
    cell.bars[i]->SetProgression(look.bars[i].value);
  }

  // The highlight of the chosen entry: a gold frame around the cell.
  if (kv::GameObject* marker = entry.selection.get()) {
    marker->set_parent(object);
    ui.On(ui.layer() + 4).Frame(marker, size, kGold, 6.0f);
  }
  // The lock: a shade over the cell that says what unlocks it, above the
  // name, which stays readable. It takes no touches, so a tap still reaches
  // the entry, which warns.
  if (lockedLayer != nullptr) {
    // First in the cell, so the name, on the same layer, draws over it.
    lockedLayer->set_parent(object);
    lockedLayer->set_sibling_index(0);
    const Kit shade = ui.On(ui.layer() + 3);
    shade.Panel(lockedLayer, size, kNavy.with_alpha(0.7f), "button");
    const float top = size.y * 0.5f;
    shade.Label("Locked", lockedLayer, {0.0f, top - 18.0f}, "LOCKED", 20.0f, kGold);
    const float high = top - 30.0f;
    // The message fills the gap between the LOCKED line and the name: in that same cell it runs
    // from 70 down to 3.
    const float low = nameY + 13.0f;
    kv::Text* why = shade.Label("Requirement", lockedLayer, {0.0f, (high + low) * 0.5f}, look.lockedMessage, 17.0f,
                                kWhite, kv::HAlign::Center, {size.x - 16.0f, high - low});
    why->wrap = true;
  }
  return cell;
}

SelectionPage* BuildSelectionRow(const Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                                 const std::string& title, kv::GameObject* list, glm::vec2 cell, kv::Color color,
                                 int columns) {
  // Leaves 12 units between cells, provided the entries were decorated with this same cell size.
  const float pitch = cell.x + 12.0f;
  const float width = pitch * static_cast<float>(columns);
  kv::GameObject* object = ui.Node(parent, name, at);
  auto* page = object->add_component<SelectionPage>();
  page->columns = columns;
  page->pitch = pitch;
  page->list = list;
  page->row = ui.Node(object, "Row");
  const float titleY = cell.y * 0.5f + 30.0f;
  ui.Label("Title", object, {-width * 0.5f, titleY}, title, 34.0f, color, kv::HAlign::Left);
  page->pageText = ui.Label("Page", object, {width * 0.5f, titleY}, "1/1", 28.0f, kDim, kv::HAlign::Right);
  const glm::vec2 arrow{64.0f, cell.y};
  // A cell 188 wide in 4 columns gives a row of 800 and arrows centred at 438, whose inner edges
  // also keep 12 units from the outer cells.
  const float arrowX = width * 0.5f + arrow.x * 0.5f + 6.0f;
  ui.PanelButton(name + " Previous", object, {-arrowX, 0.0f}, arrow, "<", kPanelEdge,
                 Calls(page, &SelectionPage::PreviousPage), 48.0f);
  ui.PanelButton(name + " Next", object, {arrowX, 0.0f}, arrow, ">", kPanelEdge, Calls(page, &SelectionPage::NextPage),
                 48.0f);
  return page;
}

}  // namespace korvane::ui
