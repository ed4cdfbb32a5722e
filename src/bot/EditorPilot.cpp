/*
 * Draws a given creation in the spaceship editor by pressing its buttons and tapping its cells,
 * then checks the stored result. Run is one coroutine that goes through the steps in order:
 * notices, opening the editor, paying for a slot if none is open, clearing the grid, drawing,
 * finishing. Where a confirmation window should have opened and did not, the warning on screen
 * becomes the result of the run. Finish records the result and asks the world to quit.
 */
#include "bot/EditorPilot.h"

#include "bot/Autoplay.h"
#include "bot/MenuSteps.h"
#include "core/Prefs.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "editor/EditorButtons.h"
#include "editor/Pixel.h"
#include "editor/SpaceshipCreation.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/text.h"
#include "shell/MenuManager.h"

namespace {

// The shop's token: its tab, its tile and the buy window's button.
constexpr const char* kShopBar = "Bar Shop";
constexpr const char* kShopTokens = "Shop Tab Tokens";
constexpr const char* kShopToken = "Shop Item TOKEN";
constexpr const char* kShopBuy = "Shop Buy";
constexpr const char* kShopClose = "Shop Close";
constexpr const char* kCreationBar = "Bar Creation";

// A missing window or content object counts as not showing.
bool Showing(const kv::Ref<Window>& window) {
  const Window* w = window.get();
  const kv::GameObject* content = w != nullptr ? w->content.get() : nullptr;
  return content != nullptr && content->active_in_hierarchy();
}

}  // namespace

void EditorPilot::start() { start_routine(Run()); }

// The text counts only while its alpha is above 0, so a faded warning is not reported; with none
// visible the result is an empty string.
std::string EditorPilot::Shown() {
  const Warning* warning = Warning::Instance();
  const kv::Text* text = warning != nullptr ? warning->warningText.get() : nullptr;
  return text != nullptr && text->color.a > 0.0f ? text->text : std::string();
}

void EditorPilot::Finish(const std::string& result) {
  Autoplay* autoplay = world().service<Autoplay>();
  // The first result stands; later calls change nothing.
  if (autoplay == nullptr || autoplay->finished) return;
  kv::log_info("Editor bot: {}", result);
  autoplay->result = result;
  autoplay->finished = true;
  world().request_quit();
}

// A missing button is only logged and the wait still runs, so callers that depend on the press
// look for its window afterwards.
kv::Routine EditorPilot::Press(kv::Input& input, const char* button, float seconds) {
  if (!input.press_button(button)) kv::log_warn("Editor bot: no button \"{}\" to press", button);
  co_await kv::wait_realtime(seconds);
}

// Gives no sign of success: it returns to the editor either way, and Run learns the outcome from
// whether the confirmation window opens.
kv::Routine EditorPilot::BuyToken(kv::Input& input) {
  input.press_button(kShopBar);
  co_await kv::wait_until([] { return menu_steps::Settled(MenuState::ShopState); });
  input.press_button(kShopTokens);
  co_await kv::wait_realtime(0.3f);
  if (input.press_button(kShopToken)) {
    co_await kv::wait_realtime(0.8f);
    // Too few coupons: the shop says so and the window stays; the editor
    // then refuses the slot with its own warning.
    input.press_button(kShopBuy);
    co_await kv::wait_realtime(1.6f);
    // A refused purchase leaves the window open.
    if (input.press_button(kShopClose)) co_await kv::wait_realtime(0.8f);
  }
  input.press_button(kCreationBar);
  co_await kv::wait_until([] { return menu_steps::Settled(MenuState::SpaceshipCreationState); });
}

kv::Routine EditorPilot::TapCell(kv::Input& input, int index) {
  const SpaceshipCreation* editor = SpaceshipCreation::Instance();
  const Pixel* pixel = editor != nullptr ? editor->PixelAt(index) : nullptr;
  const kv::Image* square = pixel != nullptr ? pixel->image.get() : nullptr;
  if (square == nullptr) co_return;
  glm::vec2 corners[4];
  square->world_corners(corners);
  // The mean of the four corners is the centre of the square: corners (0,0), (0,10), (10,10) and
  // (10,0) give (5,5).
  input.tap(0.25f * (corners[0] + corners[1] + corners[2] + corners[3]));
  // Down, up, and a frame with no touch: the next tap begins a new touch.
  for (int i = 0; i < 3; ++i) co_await kv::next_frame();
}

kv::Routine EditorPilot::Run() {
  using namespace editor_buttons;
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  // Holds no value when the text cannot be parsed; that is tested once the editor is open, and
  // ends the run as "unavailable".
  const auto cells = CreationText::Parse(autoplay->config.creation);
  co_await kv::wait_realtime(0.5f);
  // Waits only after a notice that was really there, so a start without notices loses no time.
  for (const char* answer : menu_steps::kStartNotices)
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
  input.press_button(kCreationBar);
  co_await kv::wait_until([] { return menu_steps::Settled(MenuState::SpaceshipCreationState); });
  SpaceshipCreation* editor = SpaceshipCreation::Instance();
  if (editor == nullptr || !cells) {
    Finish("unavailable");
    co_return;
  }
  // With a slot already open, the token and the purchase are skipped and drawing starts at once.
  if (!editor->canCreate) {
    if (Prefs::GetInt(SpaceshipCreation::kTokens) < 1) co_await BuyToken(input);
    // The remake button is used when it is active, otherwise the make button.
    co_await Press(input, editor->remakeSpaceship && editor->remakeSpaceship->active_self() ? kRemake : kMake);
    if (!Showing(editor->confirmBuy)) {
      Finish(Shown());
      co_return;
    }
    co_await Press(input, kBuyYes);
  }
  // From an empty grid: the middle stays, light.
  co_await Press(input, kDestroy);
  // Clearing first matters because the taps below are counted from a known state; cells left from
  // an earlier drawing would come out wrong.
  co_await Press(input, kDestroyYes);
  co_await Press(input, kDraw, 0.2f);
  for (const CreationText::Cell& cell : *cells) {
    // One tap fills an empty cell light and one more turns it dark. An ordinary cell takes 1 tap
    // for light and 2 for dark; a permanent one, already light, takes 0 or 1.
    const int taps = (CreationText::IsPermanent(cell.index) ? 0 : 1) + (cell.dark ? 1 : 0);
    for (int i = 0; i < taps; ++i) co_await TapCell(input, cell.index);
  }
  co_await Press(input, kFinish);
  if (!Showing(editor->confirmFinish)) {
    Finish(Shown());
    co_return;
  }
  co_await Press(input, kFinishYes);
  // Saved means that the stored text equals the requested one character for character and that the
  // slot has been closed again. A creation text that draws the same picture but is written
  // differently therefore counts as not saved.
  const bool saved = Prefs::GetString(SpaceshipCreation::kCreation) == autoplay->config.creation &&
                     Prefs::GetInt(SpaceshipCreation::kCanCreate) == 0;
  Finish(saved ? "saved" : "not saved: the grid reads " + Prefs::GetString(SpaceshipCreation::kCurrentCreation));
}
