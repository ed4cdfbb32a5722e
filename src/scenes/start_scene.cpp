/*
 * Builds the opening scene: a title screen, a consent dialog drawn above it and the component that
 * moves on to the next scene. The start button, the confirm key and the automatic step in
 * StartScreen::start all call NextScene::LoadNextScene; with askConsent false, the automatic step
 * loads the following scene directly instead. When the consent step closes, the manager's callback
 * calls NextScene::PrivacyPolicy_Accepted. The shared components sit on one "Start" object and
 * must exist before the screen and dialog are built, because the buttons bind to them.
 */
#include "scenes/start_scene.h"

#include "bot/Autoplay.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/input.h"
#include "players/KeyBindings.h"
#include "services/ConsentService.h"
#include "engine/world.h"
#include "scenes/ui/kit.h"
#include "services/ConsentDialog.h"
#include "services/PrivacyPolicyManager.h"
#include "shell/AppOpenData.h"

namespace korvane {

namespace {

constexpr int kScreenLayer = 0;
// The gap leaves room for the layers the kit adds. The screen's parts use 0 and 1, while those of
// the dialog run from 9 for the shade to 15 for the "ON" text.
constexpr int kDialogLayer = 10;

// Passes the start screen as its button does, once, when the scene starts:
// a later start goes straight on, the first one asks for consent. A confirm
// key (Enter, a pad's A) presses the start button while no dialog is open.
class StartScreen : public kv::Component {
 public:
  kv::Ref<NextScene> next;
  bool askConsent = true;

 protected:
  void update() override {
    const kv::Input* input = world().service<kv::Input>();
    if (input == nullptr || !input->confirm_pressed()) return;
    // Without this check, a confirm press meant for the dialog would also ask for the next scene.
    if (kv::ConsentService::Of(world()).dialog_showing()) return;
    if (NextScene* n = next.get()) n->LoadNextScene();
  }

  void start() override {
    if (!askConsent) {
      // Goes by position, so the main scene has to come right after this one in the scene order.
      // The return keeps LoadNextScene from running as well.
      world().load_scene(world().scene_index() + 1);
      return;
    }
    if (NextScene* n = next.get()) n->LoadNextScene();
  }
};

void BuildScreen(kv::World& world, kv::GameObject* root, NextScene* next, PrivacyPolicyOpen* policy) {
  const ui::Kit kit(world, kScreenLayer);
  kit.Box("Background", root, {0, 0}, {kv::kCanvasWidth, kv::kCanvasHeight}, ui::kNavy);
  kit.Caption(root, "KORVANE", 150.0f, ui::kGold, {0, 420});
  kit.Button(root, "Start", {0, -200}, {520, 150}, "START", ui::kRed, ui::Calls(next, &NextScene::LoadNextScene));
  kit.PanelButton("Privacy Policy", root, {0, -420}, {420, 90}, "Privacy Policy", ui::kPanelEdge,
                  ui::Calls(policy, &PrivacyPolicyOpen::OpenPrivacyPolicy));
}

void BuildConsentDialog(kv::World& world, kv::GameObject* root, PrivacyPolicyOpen* policy) {
  const ui::Kit kit(world, kDialogLayer);
  ui::WindowParts<Window> parts = kit.MakeWindow(root, "Consent Dialog");
  kv::GameObject* content = parts.content;
  // Its own layer under the panel, so the panel never draws beneath it.
  kit.On(kDialogLayer - 1)
      .Box("Shade", content, {0, 0}, {kv::kCanvasWidth, kv::kCanvasHeight}, kv::Color::rgb8(0, 0, 0, 170), true);
  kv::GameObject* panel = kit.Node(content, "Panel");
  kit.Panel(panel, {900, 980}, ui::kPanel, "");
  auto* dialog = root->add_component<ConsentDialog>();
  dialog->window = parts.window;
  const ui::Kit text = kit.On(kDialogLayer + 1);
  // Title and description are created empty, and the dialog keeps pointers to both.
  dialog->title = text.Label("Title", panel, {0, 380}, "", 64.0f, ui::kGold);
  kv::Text* description =
      text.Label("Description", panel, {0, 130}, "", 40.0f, ui::kWhite, kv::HAlign::Center, {780, 320});
  description->wrap = true;
  dialog->description = description;

  // A switch that reads ON or OFF, beside what it switches.
  kv::Button* toggle = kit.On(kDialogLayer + 1)
                           .PanelButton("Consent Toggle", panel, {270, -110}, {170, 100}, "", ui::kPanelEdge,
                                        ui::Calls(dialog, &ConsentDialog::Toggle));
  // The button's own caption is empty: the words OFF and ON come from here. The kit is one layer
  // above the button's, which puts the switch over its face.
  dialog->toggleTick = kit.On(kDialogLayer + 2).OnOffTick(&toggle->game_object());
  text.Label("Toggle Caption", panel, {-110, -110}, "Personalised ads", 44.0f, ui::kWhite);
  kv::Button* accept = kit.On(kDialogLayer + 1)
                           .Button(panel, "Consent Accept", {0, -300}, {480, 130}, "ACCEPT", ui::kRed,
                                   ui::Calls(dialog, &ConsentDialog::Accept));
  kv::Button* link = kit.On(kDialogLayer + 1)
                         .PanelButton("Consent Privacy Policy", panel, {0, -430}, {420, 80}, "Privacy Policy",
                                      ui::kPanelEdge, ui::Calls(policy, &PrivacyPolicyOpen::OpenPrivacyPolicy));
  // Listed from top to bottom as they stand on the panel: the toggle at -110, accept at -300, the
  // link at -430.
  parts.window->buttons = {toggle, accept, link};
}

}  // namespace

void BuildStartScene(kv::World& world, bool askConsent) {
  kv::GameObject* start = world.create_object("Start");
  start->add_component<AppOpenData>();
  auto* privacy = start->add_component<PrivacyPolicyManager>();
  auto* next = start->add_component<NextScene>();
  next->privacyPolicyManager = privacy;
  auto* policy = start->add_component<PrivacyPolicyOpen>();
  // Closes the loop: LoadNextScene may have to wait for an answer, and this callback tells the
  // same NextScene that the consent step is over.
  privacy->onConsentClosed = ui::Calls(next, &NextScene::PrivacyPolicy_Accepted);

  BuildScreen(world, start, next, policy);
  BuildConsentDialog(world, start, policy);

  auto* screen = start->add_component<StartScreen>();
  screen->next = next;
  // StartScreen::start reads this once, so it has to be set before the scene starts.
  screen->askConsent = askConsent;
  // Also makes sure an input service exists, without which StartScreen::update returns at once.
  keys::ApplyMenuKeys(kv::Input::ensure(world));
  // Autoplay is optional; a world without that service runs the scene unattended by it.
  if (Autoplay* autoplay = world.service<Autoplay>()) autoplay->AttachStart(world, start);
}

}  // namespace korvane
