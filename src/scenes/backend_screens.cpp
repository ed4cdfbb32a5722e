/*
 * Builds the user interface of the online features in code: a warning banner, connection
 * indicators, an offline notice, reward, name and leaderboard panels, menu buttons and seasonal
 * events. BuildBackendScreens creates the objects through Builder, hides the panels and connects
 * clicks to the manager components; DatabaseManager comes last and is then linked with the screens
 * it serves. Click handlers hold kv::Ref handles and test them, so a click after its target is
 * gone does nothing. Event tasks come from JSON files through LoadEventTasks, which throws
 * ContentError on bad data and thereby stops the build.
 */
#include "scenes/backend_screens.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/DatabaseManager.h"
#include "backend/EventManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/LeaderboardWeeklyManager.h"
#include "backend/PlayerNameSettingManager.h"
#include "backend/WeeklyReward.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/draw_list.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/particle_emitter.h"
#include "engine/routine.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/Window.h"
#include "scenes/match_content.h"

namespace korvane {

namespace {

using kv::Color;
using kv::GameObject;

// Above the menu, below the match windows.
constexpr int kPanelLayer = 40;

const Color kPanel = Color::from_hex("#141033");
const Color kPanelEdge = Color::from_hex("#3a2f7a");
const Color kAccent = Color::from_hex("#7df9ff");
const Color kTicket = Color::from_hex("#ffb347");
const Color kRed = Color::from_hex("#ff4d5e");
const Color kGreen = Color::from_hex("#5dff9a");
const Color kDim = Color::from_hex("#8a84b8");

// Returns an empty string both for a file that cannot be opened and for an empty one; the callers
// here treat either as unreadable content. Binary mode keeps the bytes as they are on disk.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The one-line warning banner: shows a message for two seconds of real time.
class BackendWarning : public kv::Component {
 public:
  kv::Ref<kv::Text> label;

  void Show(const std::string& message) {
    if (kv::Text* t = label.get()) t->text = message;
    game_object().set_active(true);
    // Cancels the timer of an earlier message. With messages at 0 and 1.5 seconds, the old timer
    // would otherwise clear the second one at 2.0 instead of 3.5.
    stop_all_routines();
    start_routine(HideLater());
  }

 private:
  kv::Routine HideLater() {
    co_await kv::wait_realtime(2.0f);
    // Only the text is cleared; the banner object stays active. The label is looked up again
    // because it may have gone during the wait.
    if (kv::Text* t = label.get()) t->text.clear();
  }
};

// False as well when the world has no renderer or the renderer has no atlas, so screens can be
// built in a world that does not draw.
bool HasSprite(kv::World& world, const char* name) {
  const kv::Renderer* r = world.service<kv::Renderer>();
  return r != nullptr && r->sprites() != nullptr && r->sprites()->find(name) != nullptr;
}

// Creates objects in one world at one base layer. The build function makes several of these with
// different layers to stack its panels; the layer affects images and labels, not the bare objects
// that group them.
struct Builder {
  kv::World& world;
  int layer = kPanelLayer;

  // An atlas sprite when the world draws and has it; a plain rectangle otherwise.
  kv::Image* Sprite(kv::Image* image, const char* sprite) {
    if (HasSprite(world, sprite)) image->sprite = sprite;
    return image;
  }

  GameObject* Object(const std::string& name, GameObject* parent, glm::vec2 at = {0, 0}) {
    GameObject* o = world.create_object(name, parent);
    o->transform().set_local_position(at);
    return o;
  }

  // The hit flag makes the box a pointer target. Buttons, the name input and the backs of the name
  // and leaderboard panels set it; decoration leaves it off.
  kv::Image* Box(const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size, Color color,
                 bool hit = false) {
    GameObject* o = Object(name, parent, at);
    kv::Image* image = o->add_component<kv::Image>();
    image->size = size;
    image->color = color;
    image->raycast_target = hit;
    image->sorting_layer = layer;
    return image;
  }

  kv::Text* Label(const std::string& name, GameObject* parent, glm::vec2 at, std::string text, float size,
                  Color color = Color::white(), kv::HAlign align = kv::HAlign::Center, glm::vec2 box = {0, 0}) {
    GameObject* o = Object(name, parent, at);
    kv::Text* t = o->add_component<kv::Text>();
    t->text = std::move(text);
    t->font_size = size;
    t->color = color;
    t->align_h = align;
    t->size = box;
    // One above the boxes of the same builder, so text is drawn over its background. Builders
    // meant to cover each other therefore need layers more than one apart.
    t->sorting_layer = layer + 1;
    return t;
  }

  // The image, the button and its target graphic share one object, with the text in a child named
  // "Caption". The font size follows the height: a button 100 high gets size 45.
  kv::Button* Button(const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size, std::string caption,
                     Color color) {
    kv::Image* image = Sprite(Box(name, parent, at, size, color, true), "button");
    kv::Button* button = image->game_object().add_component<kv::Button>();
    button->target_graphic = image;
    Label("Caption", &image->game_object(), {0, 0}, std::move(caption), size.y * 0.45f);
    return button;
  }

  // Builds an empty leaderboard line and hands its parts to LeaderboardPlayer, which fills them
  // later. The index counts from 0 while the object name counts from 1, so index 0 becomes "Row
  // 1".
  LeaderboardPlayer* Row(GameObject* parent, int index, float y) {
    GameObject* o = Object("Row " + std::to_string(index + 1), parent, {0, y});
    auto* row = o->add_component<LeaderboardPlayer>();
    Box("Back", o, {0, 0}, {900, 96}, kPanelEdge.with_alpha(0.5f));
    kv::Image* outline = Box("Your Outline", o, {0, 0}, {900, 96}, kAccent.with_alpha(0.3f));
    row->yourOutline = &outline->game_object();
    // No row is marked as the player's own until something switches this on.
    outline->game_object().set_active(false);
    row->place_Text = Label("Place", o, {-375, 0}, "", 44, Color::white(), kv::HAlign::Left, {110, 60});
    row->name_Text = Label("Name", o, {-10, 0}, "", 44, Color::white(), kv::HAlign::Left, {440, 60});
    row->tickets_Text = Label("Tickets", o, {320, 0}, "", 44, kTicket, kv::HAlign::Right, {200, 60});
    // One ship for a solo player, two for a pair; the ships take the place
    // colours. Both stay hidden until the row is filled.
    GameObject* solo = Object("Solo", o, {-275, 0});
    row->solo = solo;
    // This list receives the solo ship and, below, the first ship of the pair, so one colour
    // applied to the list suits both layouts. The second ship goes into its own list and can take
    // the partner colour.
    row->partner1_Icons.push_back(Box("Ship", solo, {0, 0}, {36, 36}, Color::white()));
    GameObject* duo = Object("Duo", o, {-275, 0});
    row->duo = duo;
    row->partner1_Icons.push_back(Box("Ship 1", duo, {-14, 10}, {30, 30}, Color::white()));
    row->partner2_Icons.push_back(Box("Ship 2", duo, {14, -10}, {30, 30}, Color::white()));
    solo->set_active(false);
    duo->set_active(false);
    return row;
  }
};

// A template because it needs only the eight colour fields, which the main board and the weekly
// board both have. Both boards thus get the same place colours from one spot.
template <class Screen>
void SetRowColours(Screen* screen) {
  screen->gold = Color::from_hex("#ffd23f");
  screen->goldPartner = Color::from_hex("#ff9f1c");
  screen->silver = Color::from_hex("#dfe6ee");
  screen->silverPartner = Color::from_hex("#9aa7b8");
  screen->bronze = Color::from_hex("#e08a4b");
  screen->bronzePartner = Color::from_hex("#a4552a");
  screen->normal = Color::from_hex("#7df9ff");
  screen->normalPartner = Color::from_hex("#4da6ff");
}

// Gives the offline notice and the weekly reward the same three states. The first argument is the
// state's name, so renaming one here also affects whatever plays it by name.
void AddWindowAnimator(GameObject* window) {
  auto* animator = window->add_component<kv::Animator>();
  animator->add_state("Appear", std::string("window_appear"));
  animator->add_state("Disappear", std::string("window_disappear"));
  animator->add_state("Display", std::string("window_display"));
}

void Toggle(const kv::Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.get()) o->set_active(on);
}

}  // namespace

// Reads an event's tasks in file order, or throws ContentError at the first problem; no partial
// list is returned. Messages name the file and the JSON path, for example "$.tasks[1].amount:
// expected an integer from 1 to 1000000". Unknown fields are ignored.
std::vector<EventTask> LoadEventTasks(const std::filesystem::path& file) {
  const std::string name = file.string();
  const auto fail = [&](const std::string& path, const std::string& what) -> ContentError {
    return ContentError(name + ": " + path + ": expected " + what);
  };
  const std::string text = ReadFile(file);
  if (text.empty()) throw ContentError(name + ": cannot be read");
  // The last argument turns parse exceptions off: broken JSON yields a discarded value, which the
  // next line reports as a ContentError like the other failures.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) throw fail("$", "a JSON document");
  // The order of the tests matters: on a const JSON object, operator[] must not be used with a key
  // that is absent, so contains comes first.
  if (!json.is_object() || !json.contains("tasks") || !json["tasks"].is_array())
    throw fail("$.tasks", "an array of tasks");
  const nlohmann::json& list = json["tasks"];
  if (list.size() < 3) throw fail("$.tasks", "at least three tasks");
  std::vector<EventTask> tasks;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = "$.tasks[" + std::to_string(i) + "]";
    const nlohmann::json& t = list[i];
    if (!t.is_object()) throw fail(at, "an object");
    if (!t.contains("task") || !t["task"].is_string()) throw fail(at + ".task", "a text");
    // The type is tested before get, which would throw the library's own exception on a value that
    // is not a string. An empty key is refused because the task would have no name to be stored
    // under.
    if (!t.contains("key") || !t["key"].is_string() || t["key"].get<std::string>().empty())
      throw fail(at + ".key", "a stored key");
    EventTask task;
    task.task = t["task"].get<std::string>();
    task.taskPlayerPref = t["key"].get<std::string>();
    // The amount is optional; without it the task keeps the default from EventTask.
    if (t.contains("amount")) {
      // The range is tested as long long before narrowing to int, so 3000000000 is refused rather
      // than wrapped. A value written as 5.0 is refused too, since JSON reads it as a
      // floating-point number.
      if (!t["amount"].is_number_integer() || t["amount"].get<long long>() < 1 ||
          t["amount"].get<long long>() > 1000000)
        throw fail(at + ".amount", "an integer from 1 to 1000000");
      task.taskAmount = t["amount"].get<int>();
    }
    // True for the final entry only: in a list of three that is index 2. Reordering the file moves
    // the mark with it.
    task.isLast = i + 1 == list.size();
    tasks.push_back(std::move(task));
  }
  return tasks;
}

// Expects a live canvas and a data directory holding offensive_words.txt and the two event files.
// These are read between the construction steps, so a ContentError can be thrown after part of the
// objects have been created in the world.
BackendScreens BuildBackendScreens(kv::World& world, GameObject* canvas, const std::filesystem::path& data_dir,
                                   const BackendPlacement& placement) {
  // Layers are relative: the menu controls sit at menuLayer, every panel and
  // window from panelLayer up.
  const int panelLayer = placement.panelLayer;
  // Without a menu object, the indicators and the two menu buttons hang directly on the canvas.
  GameObject* menuParent = placement.menu != nullptr ? placement.menu : canvas;
  // The base of the layer ladder: panels sit here, the tab hiders 3 higher, the winners panel 5,
  // the offline and reward windows 10 and the warning banner 20. New panels need a step that keeps
  // this order.
  Builder b{world, panelLayer};
  BackendScreens out;

  // ---- warning banner (Red orientation: the bottom half, read from below)
  GameObject* warningObject = b.Object("Backend Warning", canvas, {0, -420});
  auto* warning = warningObject->add_component<BackendWarning>();
  {
    // High enough for a warning to stay readable over the reward and offline windows.
    Builder top{world, panelLayer + 20};
    warning->label = top.Label("Text", warningObject, {0, 0}, "", 52, kRed);
  }
  kv::Ref<BackendWarning> warningRef(warning);

  // ---- connection indicators and the player's name (top left of the menu)
  // The indicators belong to the menu: under every panel.
  Builder menuLayer{world, placement.menuLayer};
  // The shared panel builder can make these grouping objects because they draw nothing; the
  // visible dots and labels come from menuLayer.
  GameObject* indicators = b.Object("Backend Indicators", menuParent, {-330, 880});
  out.indicators = indicators;
  // Connection holds the name (shown once there is one, or once online);
  // NoConnection the red dot of an unnamed offline player; OnlyName the
  // offline note and Name_Connection the green online note.
  GameObject* connection = b.Object("Connection", indicators);
  // Empty at first; DatabaseManager receives this label at the end of the build and can write the
  // name into it.
  kv::Text* playerName = menuLayer.Label("Player Name", connection, {40, 0}, "", 48, Color::white(), kv::HAlign::Left,
                                         {380, 60});
  GameObject* noConnection = b.Object("NoConnection", indicators);
  menuLayer.Box("Dot", noConnection, {-180, 0}, {28, 28}, kRed);
  GameObject* onlyName = b.Object("OnlyName", indicators);
  menuLayer.Label("Offline", onlyName, {40, -50}, "offline", 34, kDim, kv::HAlign::Left, {380, 40});
  GameObject* nameConnection = b.Object("Name_Connection", indicators);
  menuLayer.Box("Dot", nameConnection, {-180, 0}, {28, 28}, kGreen);
  menuLayer.Label("Online", nameConnection, {40, -50}, "online", 34, kGreen, kv::HAlign::Left, {380, 40});

  // ---- the offline notice, shown once per installation
  GameObject* offline = b.Object("Offline Notification", canvas, {0, 0});
  Window* offlineWindow = nullptr;
  {
    Builder top{world, panelLayer + 10};
    top.Box("Back", offline, {0, 0}, {860, 420}, kPanel);
    top.Label("Text", offline, {0, 60}, "You seem to be offline.\nThe game works without the internet;\nleaderboards wait for a connection.", 40, Color::white(), kv::HAlign::Center, {800, 240});
    kv::Button* ok = top.Button("OK", offline, {0, -130}, {260, 100}, "OK", kPanelEdge);
    offlineWindow = offline->add_component<Window>();
    // The window's content is the object that carries the component, so hiding the content hides
    // the whole notice.
    offlineWindow->content = offline;
    offlineWindow->buttons.push_back(ok);
    kv::Ref<Window> offlineRef(offlineWindow);
    // The handler goes through Window::Disappear rather than switching the object off, leaving the
    // closing to the window itself.
    ok->on_click += [offlineRef] {
      if (Window* w = offlineRef.get()) w->Disappear();
    };
  }
  AddWindowAnimator(offline);
  // Hidden until needed; DatabaseManager gets the window pointer below, which is how the notice
  // can be opened later.
  offline->set_active(false);

  // ---- the weekly reward window
  GameObject* rewardWindow = b.Object("Weekly Reward", canvas, {0, 0});
  auto* weeklyReward = rewardWindow->add_component<WeeklyReward>();
  {
    Builder top{world, panelLayer + 10};
    top.Box("Back", rewardWindow, {0, 0}, {860, 560}, kPanel);
    top.Label("Title", rewardWindow, {0, 200}, "Weekly reward!", 72, kAccent);
    top.Label("Text", rewardWindow, {0, 110}, "You were among last week's best.", 40, Color::white());
    GameObject* ticket = top.Object("Ticket Reward", rewardWindow, {0, 0});
    kv::Image* icon = top.Sprite(top.Box("Ticket", ticket, {-120, 0}, {96, 96}, kTicket), "ticket");
    // With the sprite found, a white tint shows its own colours; without it the box keeps the
    // ticket colour as a plain rectangle.
    if (!icon->sprite.empty()) icon->color = Color::white();
    weeklyReward->ticketReward = ticket;
    weeklyReward->ticketAmountText = top.Label("Amount", ticket, {60, 0}, "0", 80, kTicket, kv::HAlign::Left, {240, 90});
    kv::Button* claim = top.Button("Claim", rewardWindow, {0, -190}, {360, 120}, "CLAIM", kPanelEdge);
    kv::Ref<WeeklyReward> rewardRef(weeklyReward);
    // A click only forwards to ClaimRewards; the amount and the closing of the window are left to
    // WeeklyReward.
    claim->on_click += [rewardRef] {
      if (WeeklyReward* r = rewardRef.get()) r->ClaimRewards();
    };
    weeklyReward->buttons.push_back(claim);
  }
  AddWindowAnimator(rewardWindow);
  rewardWindow->set_active(false);
  out.weeklyReward = weeklyReward;

  // ---- the name panel
  GameObject* namePanel = b.Object("Name Panel", canvas, {0, 0});
  auto* names = namePanel->add_component<PlayerNameSettingManager>();
  names->badwords = ReadFile(data_dir / "offensive_words.txt");
  // An absent or empty word list stops the build, so the name panel cannot come up without its
  // list of words.
  if (names->badwords.empty()) throw ContentError((data_dir / "offensive_words.txt").string() + ": cannot be read");
  b.Box("Back", namePanel, {0, 0}, {960, 900}, kPanel, true);
  b.Label("Title", namePanel, {0, 360}, "Your name", 72, kAccent);
  names->displayedPlayername = b.Label("Current", namePanel, {0, 270}, "", 52, Color::white());
  // Two alternative contents in the same area: the input form, and a note that the name was
  // already changed this week. The note starts hidden, and PlayerNameSettingManager holds both
  // groups so that it can swap them.
  GameObject* normalGroup = b.Object("Normal Group", namePanel);
  GameObject* changedGroup = b.Object("Changed Name Group", namePanel);
  b.Label("Text", changedGroup, {0, 60}, "You changed your name this week.\nA new name can be chosen after the weekly reset.", 40, kDim, kv::HAlign::Center, {860, 200});
  changedGroup->set_active(false);
  names->normalGroup = normalGroup;
  names->changedNameGroup = changedGroup;
  {
    kv::Image* field = b.Box("Input", normalGroup, {0, 150}, {760, 110}, kPanelEdge, true);
    auto* input = field->game_object().add_component<kv::InputField>();
    input->text_component = b.Label("Text", &field->game_object(), {0, 0}, "", 56);
    input->placeholder_component = b.Label("Placeholder", &field->game_object(), {0, 0}, "type a name", 56, kDim);
    input->content_type = kv::ContentType::Standard;
    // Longer than the 15 letters the alerts allow, so a name of 16 to 20 can be typed and the "Too
    // Long" message has a case to appear in.
    input->character_limit = 20;
    names->inputfield = input;
    kv::Ref<PlayerNameSettingManager> namesRef(names);
    // The text argument is ignored because the manager has the input field itself, set just above.
    // EnteredName runs on each change, before Accept is pressed.
    input->on_value_changed += [namesRef](const std::string&) {
      if (PlayerNameSettingManager* n = namesRef.get()) n->EnteredName();
    };
    // Pairs each message with the address of the manager's field that will refer to it, so one
    // loop can create the labels and fill the fields. The addresses point into the names component
    // and are used only within this block.
    struct Alert {
      kv::Ref<GameObject>* field;
      const char* name;
      const char* text;
      Color color;
    } alerts[] = {
        {&names->tooShort, "Too Short", "At least 5 letters", kRed},
        {&names->tooLong, "Too Long", "At most 15 letters", kRed},
        {&names->notAllowed, "Not Allowed", "This name is not allowed", kRed},
        {&names->available, "Available", "Available!", kGreen},
        {&names->alreadyInUse, "Already In Use", "Already in use", kRed},
        {&names->acceptDenied, "Accept Denied", "Letters A-Z and digits, 5 to 15", kDim},
    };
    // The labels share one position, so showing two at once would overprint them; they all start
    // hidden.
    for (const Alert& a : alerts) {
      kv::Text* label = b.Label(a.name, normalGroup, {0, 40}, a.text, 44, a.color);
      *a.field = &label->game_object();
      label->game_object().set_active(false);
    }
    names->acceptButton = b.Button("Accept", normalGroup, {0, -120}, {360, 120}, "ACCEPT", kPanelEdge);
    names->acceptButton->on_click += [namesRef] {
      if (PlayerNameSettingManager* n = namesRef.get()) n->Accept();
    };
  }
  kv::Ref<GameObject> namePanelRef(namePanel);
  b.Button("Close", namePanel, {0, -360}, {300, 100}, "CLOSE", kPanelEdge)->on_click += [namePanelRef] {
    Toggle(namePanelRef, false);
  };
  namePanel->set_active(false);
  out.names = names;
  out.namePanel = namePanel;

  // ---- the leaderboard screen
  GameObject* screenObject = b.Object("Leaderboard Screen", canvas, {0, 0});
  auto* leaderboard = screenObject->add_component<LeaderboardManager>();
  SetRowColours(leaderboard);
  b.Box("Back", screenObject, {0, 0}, {1080, 1920}, kPanel.with_alpha(0.97f), true);
  b.Label("Title", screenObject, {0, 790}, "Leaderboard", 72, kAccent);
  kv::Ref<LeaderboardManager> boardRef(leaderboard);
  // The field names say daily, but the second tab is the weekly board: its caption and its
  // OpenWeekly handler show it.
  leaderboard->allTimeButton = b.Button("All Time", screenObject, {-240, 680}, {440, 100}, "ALL TIME", kPanelEdge);
  leaderboard->dailyButton = b.Button("Weekly", screenObject, {240, 680}, {440, 100}, "WEEKLY", kPanelEdge);
  leaderboard->allTimeButton->on_click += [boardRef] {
    if (LeaderboardManager* l = boardRef.get()) l->OpenAllTime();
  };
  leaderboard->dailyButton->on_click += [boardRef] {
    if (LeaderboardManager* l = boardRef.get()) l->OpenWeekly();
  };
  {
    // The hiders match the tab buttons in place and size and lie 3 layers up, which puts them over
    // the captions too. Both start off, leaving it to LeaderboardManager to dim a tab.
    Builder top{world, panelLayer + 3};
    leaderboard->allTimeHider = &top.Box("All Time Hider", screenObject, {-240, 680}, {440, 100}, kPanel.with_alpha(0.6f))->game_object();
    leaderboard->dailyHider = &top.Box("Weekly Hider", screenObject, {240, 680}, {440, 100}, kPanel.with_alpha(0.6f))->game_object();
    leaderboard->allTimeHider->set_active(false);
    leaderboard->dailyHider->set_active(false);
  }
  GameObject* rows = b.Object("Rows", screenObject, {0, 0});
  // Rows are 96 high and 104 apart, leaving a gap of 8: the first is at 560, the second at 456.
  // They are created in place order, and the manager is given only their parent.
  for (int i = 0; i < LeaderboardManager::kMaxRows; ++i) b.Row(rows, i, 560.0f - 104.0f * static_cast<float>(i));
  leaderboard->listParent = rows;
  leaderboard->refreshingObject = &b.Label("Refreshing", screenObject, {0, 300}, "Loading...", 52, kDim)->game_object();
  GameObject* own = b.Object("Own Place", screenObject, {0, -620});
  b.Label("Caption", own, {-390, 50}, "You", 36, kDim, kv::HAlign::Left, {200, 40});
  leaderboard->place_Text = b.Label("Place", own, {-390, 0}, "", 52, Color::white(), kv::HAlign::Left, {200, 60});
  leaderboard->ticketIcon = &b.Sprite(b.Box("Ticket Icon", own, {130, 0}, {64, 64}, kTicket), "ticket")->game_object();
  // Box has just added the Image to this object, so the component is used without a null test.
  if (!leaderboard->ticketIcon->get_component<kv::Image>()->sprite.empty())
    leaderboard->ticketIcon->get_component<kv::Image>()->color = Color::white();
  leaderboard->weeklyCollectedTickets_Text = b.Label("Tickets", own, {300, 0}, "0", 52, kTicket, kv::HAlign::Right, {200, 60});
  leaderboard->refreshButton = b.Button("Refresh", screenObject, {-240, -770}, {380, 100}, "REFRESH", kPanelEdge);
  leaderboard->refreshButton->on_click += [boardRef] {
    if (LeaderboardManager* l = boardRef.get()) l->RefreshLeaderboard();
  };
  kv::Ref<GameObject> screenRef(screenObject);

  // The weekly winners panel sits over the lower part of the weekly board.
  GameObject* winners = b.Object("Weekly Winners", screenObject, {0, -330});
  auto* weekly = winners->add_component<LeaderboardWeeklyManager>();
  SetRowColours(weekly);
  {
    Builder top{world, panelLayer + 5};
    // A separate child rather than the winners object itself: dailyStats can be switched off while
    // the object carrying the weekly component stays active.
    GameObject* stats = top.Object("Weekly Panel", winners);
    top.Box("Back", stats, {0, 0}, {960, 420}, kPanel);
    top.Label("Title", stats, {0, 170}, "Last week's winners", 48, kAccent);
    GameObject* winnerRows = top.Object("Winner Rows", stats, {0, 0});
    // Three rows at 80, -24 and -128; the lowest ends at -176, inside the back, which reaches down
    // to -210.
    for (int i = 0; i < 3; ++i) top.Row(winnerRows, i, 80.0f - 104.0f * static_cast<float>(i));
    weekly->listParent = winnerRows;
    weekly->dailyStats = stats;
    stats->set_active(false);
  }
  leaderboard->leaderboardWeeklyManager = weekly;

  b.Button("Close", screenObject, {240, -770}, {380, 100}, "CLOSE", kPanelEdge)->on_click += [screenRef] {
    Toggle(screenRef, false);
  };
  screenObject->set_active(false);
  out.leaderboard = leaderboard;
  out.leaderboardScreen = screenObject;

  // ---- the two menu buttons
  {
    // Uses the menu's layer, so an open panel covers these buttons.
    Builder menu{world, placement.menuLayer};
    out.openLeaderboard = menu.Button("Leaderboard Button", menuParent, {320, 880}, {380, 96}, "LEADERBOARD", kPanelEdge);
    // Relies on Button naming its text child "Caption"; renaming it there would break this
    // unchecked lookup. The size replaces the 43.2 that a height of 96 would give.
    out.openLeaderboard->game_object().find_child("Caption")->get_component<kv::Text>()->font_size = 36;
    // The screen is switched on first because the manager sits on that object; its opening view is
    // the all-time board.
    out.openLeaderboard->on_click += [screenRef, boardRef] {
      Toggle(screenRef, true);
      if (LeaderboardManager* l = boardRef.get()) l->InvokeAllTime();
    };
    out.openNames = menu.Button("Name Button", menuParent, {320, 770}, {380, 96}, "NAME", kPanelEdge);
    kv::Ref<PlayerNameSettingManager> namesRef(names);
    // Same order as above: the panel becomes active before its manager is asked to show the
    // settings.
    out.openNames->on_click += [namePanelRef, namesRef] {
      Toggle(namePanelRef, true);
      if (PlayerNameSettingManager* n = namesRef.get()) n->ShowSettings();
    };
  }

  // ---- the seasonal events
  GameObject* eventsRoot = b.Object("Events", canvas, {0, 0});
  // Takes the list by reference because it stores each new label and panel in its task. Pass the
  // event's own list after it has been assigned, since filling a temporary copy would leave the
  // event without its panels. The panels share one position and start hidden, so they are meant to
  // be seen one at a time.
  const auto taskPanels = [&](std::vector<EventTask>& tasks, GameObject* parent) {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      GameObject* panel = b.Object("Task " + std::to_string(i + 1), parent, {0, -700});
      b.Box("Back", panel, {0, 0}, {900, 100}, kPanel.with_alpha(0.85f));
      tasks[i].task_Text = b.Label("Text", panel, {0, 0}, "", 44, Color::white());
      tasks[i].taskObject = panel;
      panel->set_active(false);
    }
  };
  {
    GameObject* o = b.Object("Halloween Event", eventsRoot);
    auto* halloween = o->add_component<GameEvent_Halloween>();
    halloween->eventTasks = LoadEventTasks(data_dir / "events" / "halloween.json");
    // A negative layer puts the picture behind the default menu and panel layers.
    Builder back{world, -30};
    // The background hangs on the canvas, not on the event object, so hiding the event does not
    // hide it; the event keeps its own reference to switch it.
    GameObject* background = &back.Box("Halloween Background", canvas, {0, 0}, {1080, 1920}, Color::from_hex("#2a0f3d"))->game_object();
    halloween->background = background;
    // Holds the banner, the task panels and the completion text. Because eventObject refers to
    // this child, the decoration can be switched off while the object with the event component
    // stays active.
    GameObject* decor = b.Object("Halloween Decor", o);
    b.Label("Banner", decor, {0, 640}, "HALLOWEEN EVENT", 64, Color::from_hex("#ff8c1a"));
    taskPanels(halloween->eventTasks, decor);
    halloween->allCompleted = &b.Label("All Completed", decor, {0, -700}, "Event completed! Ship and background unlocked", 40, kGreen)->game_object();
    halloween->eventObject = decor;
    // The bat and the ghost are siblings of the decoration, so the event handles them separately
    // from eventObject.
    halloween->bat = &b.Box("Bat", o, {-380, 560}, {80, 40}, Color::from_hex("#1a0a24"))->game_object();
    halloween->ghost = &b.Box("Ghost", o, {380, 520}, {70, 90}, Color::from_hex("#e8e4ff"))->game_object();
  }
  {
    GameObject* o = b.Object("Christmas Event", eventsRoot);
    auto* christmas = o->add_component<GameEvent_Christmas>();
    // Kept in a local list until the key below has been checked. Reading the first entry needs no
    // size test because the loader refuses fewer than three tasks.
    auto tasks = LoadEventTasks(data_dir / "events" / "christmas.json");
    // NOTE: snowball hits are counted under this fixed key by the game.
    if (tasks[0].taskPlayerPref != "event_christmas2022_snowballs")
      throw ContentError((data_dir / "events" / "christmas.json").string() +
                         ": $.tasks[0].key: expected \"event_christmas2022_snowballs\"");
    christmas->eventTasks = std::move(tasks);
    Builder back{world, -30};
    christmas->background = &back.Box("Christmas Background", canvas, {0, 0}, {1080, 1920}, Color::from_hex("#0d2340"))->game_object();
    GameObject* decor = b.Object("Christmas Decor", o);
    b.Label("Banner", decor, {0, 640}, "CHRISTMAS EVENT", 64, Color::from_hex("#d7f3ff"));
    // Runs after the move, so the panels are stored in the list the event really uses.
    taskPanels(christmas->eventTasks, decor);
    christmas->allCompleted = &b.Label("All Completed", decor, {0, -700}, "Event completed! Ship and background unlocked", 40, kGreen)->game_object();
    christmas->eventObject = decor;
    // Outside the decoration, so the badge does not depend on eventObject being shown.
    christmas->rewardsFor2021Completionist = &b.Label("Badge 2021", o, {0, 580}, "2021 completionist", 34, kTicket)->game_object();
    // Starts 20 units above the top edge of the background, which is 1920 high and centred, so its
    // top lies at 960.
    GameObject* snow = b.Object("Snowfall", o, {0, 980});
    auto* emitter = snow->add_component<kv::ParticleEmitter>();
    // Six flakes every 0.4 seconds make 15 a second; with lifetimes of 8 to 12 seconds, roughly
    // 150 are in the air at once. Raising the rate or the lifetime raises that number in
    // proportion.
    emitter->burst_count = 6;
    emitter->burst_interval = 0.4f;
    emitter->looping = true;
    emitter->play_on_awake = true;
    // Snow keeps falling while the game's time is slowed or stopped.
    emitter->unscaled_time = true;
    emitter->speed_min = 60;
    emitter->speed_max = 140;
    emitter->lifetime_min = 8;
    emitter->lifetime_max = 12;
    emitter->size_start = 10;
    emitter->size_end = 10;
    emitter->gravity = {0, -20};
    emitter->color_start = Color::white();
    emitter->color_end = Color::white().with_alpha(0.2f);
    // Between the event background at -30 and the default layers above, so the snow falls in front
    // of the picture but behind the controls.
    emitter->sorting_layer = -20;
    christmas->snowfall = snow;
  }
  {
    GameObject* o = b.Object("Double Tickets Event", eventsRoot);
    auto* doubleTickets = o->add_component<GameEvent_DoubleTicketsOnline>();
    GameObject* banner = &b.Label("Banner", o, {0, 640}, "DOUBLE TICKETS ONLINE!", 56, kTicket)->game_object();
    banner->set_active(false);
    // This event keeps a list of objects where the other two keep a single one; the banner is its
    // only entry here.
    doubleTickets->eventObject.push_back(banner);
  }
  // Added once the three events beneath it have been built and filled, so it finds them complete.
  out.events = eventsRoot->add_component<EventManager>();

  // ---- the client, last, so that every screen it reports to exists
  GameObject* dbObject = b.Object("Database Manager", canvas);
  auto* db = dbObject->add_component<DatabaseManager>();
  // The four indicator groups are handed over separately, so that DatabaseManager can show the
  // combination that fits the connection and the name.
  db->Connection = connection;
  db->NoConnection = noConnection;
  db->OnlyName = onlyName;
  db->Name_Connection = nameConnection;
  db->playerName_Text = playerName;
  db->playerNameSettingManager = names;
  db->weeklyReward = weeklyReward;
  db->offlineNotification = offlineWindow;
  // BackendWarning is private to this source file, so the client gets a callback taking a message
  // instead of the banner type.
  db->warning = [warningRef](const std::string& message) {
    if (BackendWarning* w = warningRef.get()) w->Show(message);
  };
  // The return links can only be set now that the client exists. Until this point the name panel
  // and both boards have no client, so their handlers should not be triggered during the build.
  names->databaseManager = db;
  leaderboard->databaseManager = db;
  weekly->databaseManager = db;
  out.database = db;
  return out;
}

}  // namespace korvane
