#include "shell/MenuManager.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/world.h"
#include "players/KeyBindings.h"
#include "shell/BackButton.h"

namespace {

float Step(float unscaledDelta, float speed) { return std::clamp(unscaledDelta * speed, 0.0f, 1.0f); }

bool Shown(const kv::Ref<kv::GameObject>& object) {
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_in_hierarchy();
}

}  // namespace

void BottomBarMenu::Activate() {
  targetScale = activeScale;
  targetY = activeY;
  if (kv::Text* t = title.get()) t->game_object().set_active(true);
  if (kv::Animator* a = myAnimator.get()) a->set_enabled(true);
}

void BottomBarMenu::Deactivate() {
  targetScale = inactiveScale;
  targetY = inactiveY;
  if (kv::Text* t = title.get()) t->game_object().set_active(false);
  if (kv::Animator* a = myAnimator.get()) a->set_enabled(false);
}

void BottomBarMenu::start() {
  if (isActive) Activate();
}

void BottomBarMenu::update() {
  const float dt = world().time().unscaled_delta_time;
  kv::Transform& t = game_object().transform();
  t.set_local_scale(glm::mix(t.local_scale(), targetScale, Step(dt, scaleSpeed)));
  glm::vec3 p = t.local_position();
  const float move = Step(dt, transitionSpeed);
  p.y += (targetY * unitSize - p.y) * move;
  p.z += (0.0f - p.z) * move;
  t.set_local_position(p);
}

MenuManager::MenuManager() {
  for (int i = 0; i < kMenuStates; ++i) defaultPositions[i] = {kSpacing * static_cast<float>(i - 2), 0.0f, 0.0f};
  targets = defaultPositions;
}

void MenuManager::start() {
  // Every screen stands at its target from the first frame; only the
  // current one is shown.
  for (int i = 0; i < kMenuStates; ++i)
    if (kv::GameObject* m = menus[i].get()) {
      m->transform().set_local_position(targets[i] * unitSize);
      if (i != static_cast<int>(currentState)) m->set_active(false);
    }
}

void MenuManager::ResetMenus() { targets = defaultPositions; }

void MenuManager::ChangeMenu(MenuState newState) {
  const int chosen = static_cast<int>(newState);
  const float d = -targets[chosen].x;
  for (glm::vec3& target : targets) target.x += d;
  for (const kv::Ref<BottomBarMenu>& ref : bottomBarMenus)
    if (BottomBarMenu* b = ref.get()) {
      if (b->menuState == newState) b->Activate();
      else b->Deactivate();
    }
  for (int i = 0; i < kMenuStates; ++i)
    if (kv::GameObject* m = menus[i].get())
      m->set_active(i == chosen || i == static_cast<int>(currentState));
  currentState = newState;
}

glm::vec3 MenuManager::Position(MenuState state) const {
  const kv::GameObject* m = menus[static_cast<int>(state)].get();
  return m == nullptr ? glm::vec3(0.0f) : m->transform().local_position() / unitSize;
}

bool MenuManager::CurrentShown() const { return Shown(menus[static_cast<int>(currentState)]); }

void MenuManager::MenuKeys() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr || !CurrentShown()) return;
  const int current = static_cast<int>(currentState);
  for (const keys::MenuBinding& binding : keys::kMenu) {
    if (!input->key_down(binding.key)) continue;
    int next = binding.screen;
    if (binding.action == keys::MenuAction::Previous) next = std::max(current - 1, 0);
    if (binding.action == keys::MenuAction::Next) next = std::min(current + 1, kMenuStates - 1);
    if (next != current || binding.action == keys::MenuAction::Screen) ChangeMenu(static_cast<MenuState>(next));
    return;
  }
}

void MenuManager::update() {
  MenuKeys();
  const float move = Step(world().time().unscaled_delta_time, transitionSpeed);
  for (int i = 0; i < kMenuStates; ++i) {
    kv::GameObject* m = menus[i].get();
    if (m == nullptr) continue;
    kv::Transform& t = m->transform();
    t.set_local_position(glm::mix(t.local_position(), targets[i] * unitSize, move));
    if (i != static_cast<int>(currentState) && m->active_self() &&
        std::abs(t.local_position().x) > kHideDistance * unitSize)
      m->set_active(false);
  }
  // A match hides its screen, and the bar goes with it.
  if (kv::GameObject* bar = bottomBar.get()) bar->set_active(CurrentShown());
}

void ExitApplication::update() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr || !input->back_pressed() || BackButton::Taken(world())) return;
  if (std::none_of(menus.begin(), menus.end(), Shown)) return;
  for (const kv::Ref<BackButton>& ref : backButtons)
    if (const BackButton* back = ref.get(); back != nullptr && Shown(back->menu)) return;
  if (kv::Button* b = escapeButton.get()) b->click();
}

void ExitApplication::ExitApp() { world().request_quit(); }
