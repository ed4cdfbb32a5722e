#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "scenes/ui/kit.h"

namespace kv {
class Button;
class GameObject;
class Text;
}  // namespace kv
class MySelectable;
class ProgressionBar;

namespace korvane::ui {

// One page of a selection list on a panel: the entries (the MySelectable
// children of `list`, in child order, so a sort shows at once) in a row of
// `columns` cells, the others' cells hidden. The list is one object for all
// the panels that show it (a player's ships appear in the campaign's panel
// and in the versus ship step): a page takes it in when it opens.
class SelectionPage : public kv::Component {
 public:
  kv::Ref<kv::GameObject> list;
  kv::Ref<kv::GameObject> row;  // where the entries are laid out
  int columns = 4;
  float pitch = 200.0f;  // canvas units from one cell's centre to the next
  int page = 0;
  kv::Ref<kv::Text> pageText;  // "2/6"

  int PageCount() const;
  void NextPage();
  void PreviousPage();
  // The page that holds the list's highlighted entry (the first page if none).
  void ShowChosen();
  void Layout();

 protected:
  void on_enable() override;
  void late_update() override;
};

// What an entry's cell shows: its name, an icon, up to two stat bars (levels
// 0..8) and, while locked, why.
struct EntryLook {
  std::string name;
  std::string sprite;
  float spriteAngle = 0.0f;
  glm::vec2 iconSize{90.0f, 80.0f};
  kv::Color iconColor = kWhite;  // a tint for a pattern sprite
  kv::Color field = kNavy;       // the cell's picture background
  struct Bar {
    const char* label;
    int value;
  };
  std::vector<Bar> bars;
  std::string lockedMessage;
};

// The cell an entry object gets, a child "Cell" that a page shows: a button
// face (a tap runs `tap`), its look, a gold frame on the entry's `selection`
// marker and a shade with the lock message on `lockedLayer` (both moved
// into the cell). The stat bars come back in the order of
// `look.bars`, for the entry's own bar fields.
struct EntryCell {
  ProgressionBar* bars[2] = {nullptr, nullptr};
};
EntryCell DecorateEntry(const Kit& ui, MySelectable& entry, kv::GameObject* lockedLayer, glm::vec2 size,
                        const EntryLook& look, kv::Color color, std::function<void()> tap);

// A titled row of one list on `parent` at `at`: the title at the left, the
// page count and the arrows that turn the pages. Returns the page.
SelectionPage* BuildSelectionRow(const Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                                 const std::string& title, kv::GameObject* list, glm::vec2 cell, kv::Color color,
                                 int columns = 4);

}  // namespace korvane::ui
