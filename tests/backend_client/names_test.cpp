/*
 * Tests the name panel: the local rules on length, characters and reserved or offensive words, the
 * server check for a free name, and which group shows once a name was changed. A name is put into
 * the input field and EnteredName is called by hand; it either raises one alert or sends a request
 * to g_checkname.php. Accept becomes usable only after the server answers "0" for the text still
 * in the field.
 */
#include "client_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Gives an empty string when the file cannot be opened; the word list test checks for an empty
// list before using it.
std::string ReadWords() {
  std::ifstream in(std::string(KORVANE_DATA_DIR) + "/offensive_words.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class NamePanel : public ClientFixture {
 protected:
  void SetUp() override {
    Build();
    names->badwords = ReadWords();
    input = Object("Input")->add_component<kv::InputField>();
    names->inputfield = input;
    names->tooShort = Object("TooShort");
    names->tooLong = Object("TooLong");
    names->notAllowed = Object("NotAllowed");
    names->acceptDenied = Object("AcceptDenied");
    kv::GameObject* accept = Object("Accept");
    accept->add_component<kv::Image>();
    names->acceptButton = accept->add_component<kv::Button>();
    GoOnline();
  }

  // The one alert shown after typing `name`, or "" when a check was sent.
  std::string Verdict(const std::string& name) {
    // Earlier names have sent checks too, so only a rise in the count shows that this name passed
    // the local rules.
    const int checks = backend.Count("g_checkname.php");
    // Set without notifying, so that the check runs only through the explicit EnteredName call.
    input->set_text_without_notify(name);
    names->EnteredName();
    std::string shown;
    const std::pair<kv::Ref<kv::GameObject>, const char*> alerts[] = {
        {names->tooShort, "tooShort"}, {names->tooLong, "tooLong"}, {names->notAllowed, "notAllowed"}};
    // Labels are joined, so two alerts at once give a text like "tooShortnotAllowed" that matches
    // no expected verdict.
    for (const auto& [alert, label] : alerts)
      if (alert->active_self()) shown += label;
    if (backend.Count("g_checkname.php") > checks) {
      EXPECT_TRUE(shown.empty());
      // Leave the panel idle for the next name.
      backend.Reply("g_checkname.php", "1");
      // Delivers the answer. While a check is still running the next name would send no request,
      // and its verdict would be wrong.
      Step();
      return "";
    }
    EXPECT_FALSE(names->acceptButton->interactable);
    return shown;
  }

  kv::InputField* input = nullptr;
};

// Covers both sides of the length limits: 4 characters are too short, 5 and 15 pass, 16 are too
// long. Reserved words are found anywhere in the name and in any case.
TEST_F(NamePanel, LocalRules) {
  struct Case {
    const char* name;
    const char* verdict;
  } cases[] = {
      {"Abcd", "tooShort"},
      {"Abcde", ""},
      {"A23456789012345", ""},
      {"A234567890123456", "tooLong"},
      {"Ab cde", "notAllowed"},
      {"Ab\xc3\xa9" "cd", "notAllowed"},  // an accented letter
      {"xxAdminxx", "notAllowed"},
      {"myeditor9", "notAllowed"},
      {"GUEST123", "notAllowed"},
      {"NoNameFred", "notAllowed"},
      {"anonymous1", "notAllowed"},
      {"Nonesuch", "notAllowed"},  // contains the reserved "None"
      {"Pilot42", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Verdict(c.name), c.verdict) << c.name;
}

TEST_F(NamePanel, OffensiveWordsFromTheDataFile) {
  const std::vector<std::string> words = kv::NameRules::parse_word_list(names->badwords);
  ASSERT_FALSE(words.empty());
  // Any listed word, hidden inside other letters and in another case, is refused.
  const std::string word = words.front();
  std::string name = "Zz" + kv::to_lower_ascii(word) + "9";
  // Keeps a very short word from failing on length: one letter gives "Zz", the letter and "9",
  // only 4 characters.
  if (name.size() < 5) name += "zzz";
  // A word of up to 12 characters fits the limit of 15; a longer one would be refused as too long
  // and prove nothing about the list.
  ASSERT_LE(name.size(), 15u);
  EXPECT_EQ(Verdict(name), "notAllowed") << name;
}

TEST_F(NamePanel, TypingDuringACheckSendsNoSecondRequest) {
  input->set_text_without_notify("Pilot42");
  names->EnteredName();
  EXPECT_TRUE(names->checkingName);
  input->set_text_without_notify("Pil");
  names->EnteredName();
  EXPECT_TRUE(names->tooShort->active_self());  // still checked locally
  input->set_text_without_notify("Pilot43");
  names->EnteredName();
  EXPECT_EQ(backend.Count("g_checkname.php"), 1);
  // The answer was for "Pilot42"; the shown "Pilot43" is checked next, and
  // only its own answer makes it acceptable.
  backend.Reply("g_checkname.php", "0");
  // Delivers the answer for the old text, which must not release the new one, and starts the check
  // of "Pilot43".
  Step();
  EXPECT_EQ(names->nameAvailable, "");
  EXPECT_FALSE(names->acceptButton->interactable);
  ASSERT_EQ(backend.Count("g_checkname.php"), 2);
  EXPECT_EQ(backend.Pending("g_checkname.php")->Field("name"), "Pilot43");
  backend.Reply("g_checkname.php", "0");
  Step();
  EXPECT_EQ(names->nameAvailable, "Pilot43");
  EXPECT_TRUE(names->acceptButton->interactable);

  // A text that became too short meanwhile stays refused.
  input->set_text_without_notify("Pilot44");
  names->EnteredName();
  // EnteredName is not called here, so the panel has to read the field again when the answer
  // comes.
  input->set_text_without_notify("Pil");
  backend.Reply("g_checkname.php", "0");
  Step();
  EXPECT_TRUE(names->tooShort->active_self());
  EXPECT_EQ(names->nameAvailable, "");
  EXPECT_EQ(backend.Count("g_checkname.php"), 3);
}

TEST_F(NamePanel, ShowSettingsAndTheWeeklyAllowance) {
  input->set_text_without_notify("Half");
  // Called with no label assigned for the current name, which must be tolerated.
  names->ShowSettings();
  EXPECT_EQ(input->text(), "");
  EXPECT_FALSE(names->acceptButton->interactable);
  kv::Text* shown = Object("Shown")->add_component<kv::Text>();
  names->displayedPlayername = shown;
  names->ShowSettings();
  EXPECT_EQ(shown->text, "Ada");
  // Accept does nothing without an available name.
  names->Accept();
  EXPECT_FALSE(Prefs::HasKey("change_name"));
}

// A stored 0 means the change is used up. Both 1 and a missing key, written here as -1, show the
// normal group.
TEST(NamePanelStart, ChangedThisWeekShowsTheChangedGroup) {
  for (int stored : {0, 1, -1}) {
    kv::World world;
    kv::World::Scope scope(world);
    // Stored before the panel exists, since it picks its group when it starts.
    if (stored >= 0) Prefs::SetInt("change_name", stored);
    auto* panel = world.create_object("Names")->add_component<PlayerNameSettingManager>();
    panel->normalGroup = world.create_object("Normal");
    panel->changedNameGroup = world.create_object("Changed");
    world.step(0.1f);
    EXPECT_EQ(panel->changedNameGroup->active_self(), stored == 0) << stored;
    EXPECT_EQ(panel->normalGroup->active_self(), stored != 0) << stored;
  }
}
