/*
 * Presses the exit button on a back press that no BackButton has used or has its screen shown for.
 */
#include "shell/ExitApplication.h"

#include "core/TypeIndex.h"
#include "engine/input.h"
#include "engine/world.h"
#include "shell/BackButton.h"

void ExitApplication::update() {
  const kv::Input* input = world().service<kv::Input>();
  // Taken catches a BackButton that acted earlier in this frame and whose menu its click has
  // already hidden, which the loop below would miss.
  if (input == nullptr || !input->back_pressed() || BackButton::Taken(world())) return;
  const kv::GameObject* shown = menu.get();
  if (shown == nullptr || !shown->active_in_hierarchy()) return;
  const TypeIndex::View<BackButton> backs = TypeIndex::Of(world()).All<BackButton>();
  // A shown menu blocks the exit even if one of its `windows` keeps that BackButton from acting
  // itself.
  for (std::size_t i = 0; i < backs.size(); ++i)
    if (backs[i]->MenuShown()) return;
  if (kv::Button* b = escapeButton.get()) b->click();
}

void ExitApplication::ExitApp() { world().request_quit(); }
