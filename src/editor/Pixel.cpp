/*
 * Turns presses and drags on a grid cell into a change of its state, its colour and the stored
 * drawing. Both pointer events end in SelectPixel_Manually, which asks the editor for the tool and
 * for permission. The editor also calls SelectPixel and RemovePixel directly when it loads or
 * clears a drawing, and those calls do not store anything.
 */
#include "editor/Pixel.h"

#include "core/Warning.h"
#include "editor/SpaceshipCreation.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/pointer_target.h"

void Pixel::awake() {
  if (!image) image = get_component<kv::Image>();
  auto* target = get_component<kv::PointerTarget>();
  if (target == nullptr) target = game_object().add_component<kv::PointerTarget>();
  // The listeners hold a Ref and test it on each event instead of using a bare `this`.
  kv::Ref<Pixel> self = this;
  target->on_pointer_down.add_listener([self](const kv::PointerEvent& e) {
    if (Pixel* p = self.get()) p->OnDown(e);
  });
  target->on_pointer_enter.add_listener([self](const kv::PointerEvent& e) {
    if (Pixel* p = self.get()) p->OnEnter(e);
  });
  Refresh();
}

void Pixel::OnDown(const kv::PointerEvent&) { SelectPixel_Manually(); }

void Pixel::OnEnter(const kv::PointerEvent&) {
  // NOTE: a touch that begins here enters before it goes down; the drag
  // flag is still clear then, so the cell is drawn once.
  const SpaceshipCreation* editor = spaceshipCreation.get();
  if (editor != nullptr && editor->isDragging) SelectPixel_Manually();
}

void Pixel::Refresh() {
  if (kv::GameObject* mark = darkMark.get()) mark->set_active(IsSelected && IsDark);
  kv::Image* square = image.get();
  if (square == nullptr) return;
  // An off cell keeps its square at alpha 0; it is not deactivated.
  square->color = !IsSelected ? _defaultColor.with_alpha(0.0f) : IsDark ? _darkColor : _defaultColor;
}

void Pixel::SelectPixel() {
  if (!IsSelected) {
    IsSelected = true;
    IsDark = false;
  } else {
    IsDark = !IsDark;
  }
  Refresh();
}

void Pixel::RemovePixel(bool reset) {
  if (!isPermanent) {
    IsSelected = false;
    IsDark = false;
    Refresh();
    return;
  }
  // Restores the on state in both cases, so a permanent cell is on after any reset. A refused
  // erase leaves its shade alone.
  IsSelected = true;
  if (!reset) {
    if (Warning* warning = Warning::Instance()) warning->ShowWarning("You cannot remove this.", true);
  } else {
    IsDark = false;
  }
  Refresh();
}

void Pixel::SelectPixel_Manually() {
  SpaceshipCreation* editor = spaceshipCreation.get();
  if (editor == nullptr || !editor->canCreate) return;
  if (editor->currentTool == CreationTool::Erase) RemovePixel(false);
  else SelectPixel();
  // Stored after the change, because the editor reads the state back from the cells.
  editor->UpdateCurrentCreation();
}
