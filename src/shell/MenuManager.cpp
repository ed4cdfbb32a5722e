/*
 * Slides five menu screens as one strip and keeps the bottom bar in step. Each screen has a target
 * position: ChangeMenu shifts all the targets together until the chosen one is at x 0, and update
 * eases the objects after them in unscaled time, hiding those that have slid far enough away. Keys
 * act through the bar's buttons where there are some, and one test, TakesKeys, decides for both
 * keys and bar whether input is accepted.
 */
#include "shell/MenuManager.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/input.h"
#include "engine/world.h"
#include "players/KeyBindings.h"
#include "shell/BottomBarMenu.h"

namespace {

constexpr std::array<MenuState, kMenuStates> kStates = {MenuState::ShopState, MenuState::SpaceshipCreationState,
                                                       MenuState::BossFightState, MenuState::ArenaState,
                                                       MenuState::LeaderboardsState};

// The fraction of the remaining way a frame covers.
float Step(float unscaledDelta, float speed) { return std::clamp(unscaledDelta * speed, 0.0f, 1.0f); }

bool Shown(const kv::Ref<kv::GameObject>& object) {
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_in_hierarchy();
}

std::size_t Index(MenuState state) { return static_cast<std::size_t>(state); }

}  // namespace

kv::GameObject* MenuManager::Menu(MenuState state) const {
  // Indexed by the numeric value of MenuState, so the order here, in DefaultPosition and in
  // TargetRef has to follow the enum.
  const std::array<const kv::Ref<kv::GameObject>*, kMenuStates> menus = {
      &shopMenu, &spaceshipCreationMenu, &bossfightMenu, &arenaMenu, &leaderboardsMenu};
  return menus[Index(state)]->get();
}

const glm::vec3& MenuManager::DefaultPosition(MenuState state) const {
  const std::array<const glm::vec3*, kMenuStates> defaults = {
      &shopDefaultPosition, &spaceshipCreationDefaultPosition, &bossfightDefaultPosition, &arenaDefaultPosition,
      &leaderboardsDefaultPosition};
  return *defaults[Index(state)];
}

const glm::vec3& MenuManager::Target(MenuState state) const {
  // The cast lets both accessors share one table; the result goes out const, so callers cannot
  // move a target through it.
  return const_cast<MenuManager*>(this)->TargetRef(state);
}

glm::vec3& MenuManager::TargetRef(MenuState state) {
  const std::array<glm::vec3*, kMenuStates> targets = {&shopPosition, &spaceshipCreationPosition, &bossfightPosition,
                                                       &arenaPosition, &leaderboardsPosition};
  return *targets[Index(state)];
}

glm::vec3 MenuManager::Position(MenuState state) const {
  const kv::GameObject* m = Menu(state);
  // Divides out the `unitSize` factor that start and update apply, so the result compares directly
  // with the targets.
  return m == nullptr ? glm::vec3(0.0f) : m->transform().local_position() / unitSize;
}

void MenuManager::start() {
  // Every screen stands at its target from the first frame; only the
  // current one is shown.
  for (MenuState state : kStates)
    if (kv::GameObject* m = Menu(state)) {
      m->transform().set_local_position(Target(state) * unitSize);
      if (state != currentState) m->set_active(false);
    }
}

void MenuManager::ResetMenus() {
  // Moves only the targets; the screens slide there in update, and `currentState` and the bar stay
  // as they are.
  for (MenuState state : kStates) TargetRef(state) = DefaultPosition(state);
}

void MenuManager::ChangeMenu(MenuState newState) {
  // If the new screen's target is at x = 20, d is -20 and every target moves left by 20, which
  // keeps the spacing between screens.
  const float d = -Target(newState).x;
  for (MenuState state : kStates) TargetRef(state).x += d;
  for (const kv::Ref<BottomBarMenu>& ref : bottomBarMenus)
    if (BottomBarMenu* b = ref.get()) {
      if (b->menuState == newState)
        b->Activate();
      else
        b->Deactivate();
    }
  // The old screen stays active beside the new one so that it can be seen sliding out.
  // `currentState` must still name the old screen here, which is why it is assigned last.
  for (const kv::Ref<BottomBarMenu>& ref : bottomBarMenus)
    if (BottomBarMenu* b = ref.get())
      if (kv::GameObject* screen = b->menu.get()) screen->set_active(b->menuState == newState || b->menuState == currentState);
  currentState = newState;
}

bool MenuManager::TakesKeys() const {
  kv::GameObject* current = Menu(currentState);
  if (current == nullptr || !current->active_in_hierarchy()) return false;
  // One shown overlay is enough to block the keys and, through update, the bar as well.
  if (std::any_of(overlays.begin(), overlays.end(), Shown)) return false;
  const kv::Input* input = world().service<kv::Input>();
  // Without an input service no text field can hold the keyboard, so the bar stays usable.
  return input == nullptr || !input->wants_text_input();
}

void MenuManager::MenuKeys() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr) return;
  int step = 0;
  for (kv::Key k : keys::kPreviousScreen)
    if (input->key_down(k)) step = -1;
  // Runs second, so the next-screen key wins if both go down in the same frame.
  for (kv::Key k : keys::kNextScreen)
    if (input->key_down(k)) step = 1;
  if (step == 0 || !TakesKeys()) return;
  const int next = static_cast<int>(currentState) + step;
  // There is no wrap-around: at either end of the row the key does nothing.
  if (next < 0 || next >= kMenuStates) return;
  // Through the bar's button, so a key does what a click does.
  for (const kv::Ref<BottomBarMenu>& ref : bottomBarMenus)
    if (BottomBarMenu* b = ref.get(); b != nullptr && static_cast<int>(b->menuState) == next) {
      if (auto* button = b->game_object().get_component<kv::Button>()) button->click();
      // Returns even if the bar item carries no Button, so the direct ChangeMenu below serves only
      // a screen without a bar item.
      return;
    }
  ChangeMenu(static_cast<MenuState>(next));
}

void MenuManager::update() {
  // Comes first, so a change made by a key already moves the screens in this frame.
  MenuKeys();
  const float move = Step(world().time().unscaled_delta_time, transitionSpeed);
  for (MenuState state : kStates) {
    kv::GameObject* m = Menu(state);
    if (m == nullptr) continue;
    kv::Transform& t = m->transform();
    const glm::vec3 target = Target(state) * unitSize;
    t.set_local_position(t.local_position() + (target - t.local_position()) * move);
    // A leaving screen stays active until it is past `kHideDistance`. The current one is exempt,
    // as it may still be sliding in from beyond that distance.
    if (state != currentState && m->active_self() && std::abs(t.local_position().x) > kHideDistance * unitSize)
      m->set_active(false);
  }
  // A match hides its screen, and the bar goes with it.
  const bool shown = Shown(bossfightMenu) || Shown(shopMenu) || Shown(spaceshipCreationMenu) || Shown(arenaMenu) ||
                     Shown(leaderboardsMenu);
  if (kv::GameObject* bar = bottomBar.get()) bar->set_active(shown);
  if (kv::CanvasGroup* group = bottomBarGroup.get()) group->interactable = TakesKeys();
}
