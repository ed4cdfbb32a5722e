/*
 * Builds the panel where the player types and accepts a name. BuildNamePanel creates the manager
 * and loads the word list, then makes two groups: one with the input field, alerts and Accept
 * button, and one with the message for a name already changed this week. Typing calls EnteredName
 * and the button calls Accept, while the manager reaches the labels and groups through the fields
 * filled here. The panel and its alerts start hidden.
 */
#include "backend/PlayerNameSettingManager.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/world.h"
#include "name_rules.h"
#include "scenes/backend/backend_parts.h"
#include "scenes/match_content.h"

namespace korvane::backend_screens {

namespace {

// What the panel says of the name being typed; one shows at a time.
struct Alert {
  // A pointer to member, so the loop in BuildNameField can store each label in the right manager
  // field without a line per alert.
  kv::Ref<kv::GameObject> PlayerNameSettingManager::*field;
  const char* name;
  const char* text;
  kv::Color color;
};
// The lengths in these texts are plain literals, while the input's limit comes from
// NameRules::max_length, so a change to the name rules has to be repeated here by hand.
const Alert kAlerts[] = {
    {&PlayerNameSettingManager::tooShort, "Too Short", "At least 5 letters", ui::kRed},
    {&PlayerNameSettingManager::tooLong, "Too Long", "At most 15 letters", ui::kRed},
    {&PlayerNameSettingManager::notAllowed, "Not Allowed", "This name is not allowed", ui::kRed},
    {&PlayerNameSettingManager::available, "Available", "Available!", ui::kGreen},
    {&PlayerNameSettingManager::alreadyInUse, "Already In Use", "Already in use", ui::kRed},
    {&PlayerNameSettingManager::acceptDenied, "Accept Denied", "Letters A-Z and digits, 5 to 15", ui::kDim},
};

void BuildNameField(const ui::Kit& ui, kv::GameObject* group, PlayerNameSettingManager* names) {
  kv::Image* field = ui.Box("Input", group, {0, 150}, {760, 110}, ui::kPanelEdge, true);
  auto* input = field->game_object().add_component<kv::InputField>();
  input->text_component = ui.Label("Text", &field->game_object(), {0, 0}, "", 56);
  input->placeholder_component = ui.Label("Placeholder", &field->game_object(), {0, 0}, "type a name", 56, ui::kDim);
  input->content_type = kv::ContentType::Standard;
  input->character_limit = static_cast<int>(kv::NameRules::max_length);
  names->inputfield = input;
  const std::function<void()> entered = ui::Calls(names, &PlayerNameSettingManager::EnteredName);
  // EnteredName takes no argument, so the new text is dropped here. The function object is
  // captured by value because the local one is gone once this builder returns.
  input->on_value_changed += [entered](const std::string&) { entered(); };
  for (const Alert& a : kAlerts) {
    // The labels are all placed at the same spot, which is why no more than one may be active at a
    // time.
    kv::Text* label = ui.Label(a.name, group, {0, 40}, a.text, 44, a.color);
    names->*a.field = &label->game_object();
    label->game_object().set_active(false);
  }
  names->acceptButton = ui.PanelButton("Accept", group, {0, -120}, {360, 120}, "ACCEPT", ui::kPanelEdge,
                                       ui::Calls(names, &PlayerNameSettingManager::Accept));
}

}  // namespace

PlayerNameSettingManager* BuildNamePanel(const ui::Kit& ui, kv::GameObject* canvas,
                                         const std::filesystem::path& data_dir) {
  kv::GameObject* namePanel = ui.Node(canvas, "Name Panel", {0, 0});
  auto* names = namePanel->add_component<PlayerNameSettingManager>();
  // ReadFile gives an empty string both for a file that cannot be opened and for an empty one, so
  // either stops the build with a ContentError instead of leaving the name check without its
  // words.
  names->badwords = ReadFile(data_dir / "offensive_words.txt");
  if (names->badwords.empty()) throw ContentError((data_dir / "offensive_words.txt").string() + ": cannot be read");
  ui.Dimmer(namePanel);
  ui.Box("Back", namePanel, {0, 0}, {960, 900}, ui::kPanel, true);
  ui.Label("Title", namePanel, {0, 360}, "Your name", 72, ui::kBlueLight);
  names->displayedPlayername = ui.Label("Current", namePanel, {0, 270}, "", 52, ui::kWhite);
  kv::GameObject* normalGroup = ui.Node(namePanel, "Normal Group");
  kv::GameObject* changedGroup = ui.Node(namePanel, "Changed Name Group");
  // Wrapped in the panel: as one line it ran off the window's edges.
  kv::Text* changed = ui.Label("Text", changedGroup, {0, 60},
                               "You changed your name this week. A new name can be chosen after the weekly reset.",
                               40, ui::kDim, kv::HAlign::Center, {820, 240});
  changed->wrap = true;
  // The panel starts with the normal group showing; the two groups overlap, so one should be
  // hidden whenever the other is visible.
  changedGroup->set_active(false);
  names->normalGroup = normalGroup;
  names->changedNameGroup = changedGroup;
  BuildNameField(ui, normalGroup, names);
  // The child name "Close" is what BuildBackendScreens searches for to fill nameClose.
  ui.PanelButton("Close", namePanel, {0, -360}, {300, 100}, "CLOSE", ui::kPanelEdge, ui::Shows(namePanel, false));
  namePanel->set_active(false);
  return names;
}

}  // namespace korvane::backend_screens
