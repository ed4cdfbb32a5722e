/*
 * Builds the online half of the main scene: one launcher object with its managers, and one tree of
 * screens for loading, lobby, room and player names. BuildOnline registers the list entries'
 * templates, builds the screens, storing their parts in the launcher and the managers, and then
 * adds an ONLINE button to the menu screens. The order matters, because an entry copies the
 * loading screen's pointer from the launcher, and the BACK buttons are made before the entries
 * they must close. All of it starts hidden, and a press on an entry opens it through that entry
 * and the launcher.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/Window.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/text.h"
#include "engine/world.h"
#include "lobby/BossFightLobby_Online.h"
#include "lobby/Launcher_Online.h"
#include "lobby/LobbyManager_Online.h"
#include "lobby/OpenOnlineMode.h"
#include "lobby/PlayerListManager_Online.h"
#include "lobby/RoomListElement_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "lobby/RoomManager_Online.h"
#include "scenes/main/main_parts.h"
#include "shell/MenuManager.h"
#include "shop/RedeemCode.h"

namespace korvane::main_scene {

namespace {

// The same key registers the template and is handed to each list in BuildList, so both ends must
// keep using this constant.
constexpr const char* kEntryTemplate = "Room Entry";
constexpr const char* kNoRoomsTemplate = "Online No Rooms";
constexpr glm::vec2 kEntrySize = {820.0f, 120.0f};
// An entry leaves 20 units free on either side. With the spacing and top padding set in BuildList,
// six entries fill the height exactly: 20 + 6 * 120 + 5 * 16 = 820.
constexpr glm::vec2 kListSize = {860.0f, 820.0f};
constexpr float kListY = 40.0f;

// A room of a list: the owner's name and the kind's icon; a press joins.
void RegisterEntryTemplates(kv::World& world) {
  // The function runs anew for each copy, with the world and parent of that moment, so it captures
  // nothing and builds its own kit.
  world.register_template(kEntryTemplate, [](kv::World& w, kv::GameObject* parent) {
    const ui::Kit ui(w, kMenuPanelLayer + 2);
    kv::Button* button = ui.PanelButton(kEntryTemplate, parent, {0.0f, 0.0f}, kEntrySize, "",
                                        ui::kPanelEdge, nullptr);
    kv::GameObject* object = &button->game_object();
    auto* entry = object->add_component<RoomListElement_Online>();
    const ui::Kit top = ui.On(kMenuPanelLayer + 3);
    entry->roomNameText =
        top.Label("Room Name", object, {0.0f, 0.0f}, "", 44.0f, ui::kWhite, kv::HAlign::Left, {560.0f, 80.0f});
    // Both icons are built at the same spot and both start active, so the entry's component needs
    // references to the two in order to leave just one showing.
    entry->bossFightIcon =
        &top.Icon("Boss Fight Icon", object, {-345.0f, 0.0f}, {76.0f, 76.0f}, ui::kRed, "bar_bossfight")->game_object();
    entry->versusIcon =
        &top.Icon("Versus Icon", object, {-345.0f, 0.0f}, {76.0f, 76.0f}, ui::kBlue, "bar_arena")->game_object();
    top.Caption(object, "JOIN", 36.0f, ui::kGold, {330.0f, 0.0f});
    // The listener holds a Ref and asks it at each press, so a press that comes when the entry is
    // gone does nothing.
    kv::Ref<RoomListElement_Online> ref = entry;
    button->on_click.add_listener([ref] {
      if (RoomListElement_Online* e = ref.get()) e->Join();
    });
    // The button's own object is the root of the entry: the click, the component and the texts all
    // go away together when it is removed.
    return object;
  });
  world.register_template(kNoRoomsTemplate, [](kv::World& w, kv::GameObject* parent) {
    // The notice has the size and layers of a room entry, so it can take a row's place in a list
    // without changing the layout.
    const ui::Kit ui(w, kMenuPanelLayer + 2);
    kv::GameObject* object = ui.Node(parent, "No Rooms");
    ui.Panel(object, kEntrySize, ui::kPanel.with_alpha(0.6f), "");
    ui.On(kMenuPanelLayer + 3).Caption(object, "No open rooms yet: create one!", 38.0f, ui::kDim);
    return object;
  });
}

// Makes one list, still empty. The manager sits on the outer object, which stays active, and only
// Content is switched off, so hiding the rows does not deactivate the manager's own object.
RoomListManager_Online* BuildList(const ui::Kit& ui, kv::GameObject* parent, const std::string& name,
                                  Launcher_Online* launcher) {
  kv::GameObject* object = ui.Node(parent, name, {0.0f, kListY});
  auto* list = object->add_component<RoomListManager_Online>();
  list->launcher = launcher;
  kv::GameObject* content = ui.Node(object, "Content");
  kv::GameObject* entries = ui.Node(content, "Entries");
  // Entries are stacked downwards from the top edge, so a short list leaves its free space at the
  // bottom.
  auto* row = entries->add_component<kv::LayoutRow>();
  row->direction = kv::LayoutDirection::Vertical;
  row->size = kListSize;
  row->spacing = 16.0f;
  row->padding_top = 20.0f;
  row->align_v = kv::VAlign::Top;
  list->content = content;
  // New entries belong under this node, which carries the layout; Content is just the switch above
  // it.
  list->listParent = entries;
  list->entryTemplate = kEntryTemplate;
  content->set_active(false);
  return list;
}

// A filter's face: the button and its tick.
kv::GameObject* Filter(const ui::Kit& ui, kv::GameObject* parent, const char* name, glm::vec2 at, const char* caption,
                       kv::Color color, std::function<void()> action, kv::Button** out = nullptr) {
  // The action is moved into the button, so it must not be used again in this function.
  kv::Button* button = ui.Button(parent, name, at, {400.0f, 110.0f}, caption, color, std::move(action));
  // The button is handed out only on request: VERSUS needs it to be swapped with its lock, BOSS
  // FIGHT does not.
  if (out != nullptr) *out = button;
  // What is returned is the tick, not the button, because the lobby manager shows a filter's state
  // by it. It lies two layers up, over the button's face.
  return ui.On(ui.layer() + 2).Tick(&button->game_object());
}

// Has to run before BuildEntry, which reads launcher->loadingScreen. The launcher also gets the
// status text and both hints, so it can change them while it connects.
void BuildLoading(const ui::Kit& ui, kv::GameObject* on, Launcher_Online* launcher, std::function<void()> back) {
  kv::GameObject* screen = ui.Node(on, "Online Loading");
  const ui::Kit text = ui.On(ui.layer() + 1);
  text.Caption(screen, "ONLINE", 120.0f, ui::kGold, {0.0f, 500.0f});
  launcher->loadingStatusText = text.Caption(screen, "Connecting to Server..", 54.0f, ui::kWhite, {0.0f, 120.0f});
  // This hint and the lost hint below share one position, so they are meant to be shown one at a
  // time. Each is hidden by itself, and so stays hidden when the whole screen is switched on.
  kv::GameObject* hint = ui.Node(screen, "Long Loading", {0.0f, -40.0f});
  text.Label("Hint", hint, {0.0f, 0.0f}, "This takes long. Is the room service running, and is the address right?",
             36.0f, ui::kBlueLight, kv::HAlign::Center, {760.0f, 120.0f})
      ->wrap = true;
  hint->set_active(false);
  launcher->longLoading = hint;
  kv::GameObject* lost = ui.Node(screen, "Lost Hint", {0.0f, -40.0f});
  text.Label("Hint", lost, {0.0f, 0.0f}, "Press BACK, then ONLINE to try again when the server is back.", 40.0f,
             ui::kBlueLight, kv::HAlign::Center, {760.0f, 120.0f})
      ->wrap = true;
  lost->set_active(false);
  launcher->lostHint = lost;
  // The lobby has a button of the same name with a copy of the same action, so going back works
  // alike from both screens.
  ui.On(ui.layer() + 1).Button(screen, buttons::kOnlineBack, {0.0f, -520.0f}, {420.0f, 120.0f}, "BACK", ui::kBlue,
                               back);
  screen->set_active(false);
  launcher->loadingScreen = screen;
}

// Two components share this screen: the launcher gets the player count, the lists and the screen
// itself, while the lobby manager gets the filters, the locks and the create buttons' actions.
void BuildLobby(const ui::Kit& ui, kv::GameObject* on, Launcher_Online* launcher, LobbyManager_Online* lobby,
                std::function<void()> back) {
  kv::GameObject* screen = ui.Node(on, "Online Lobby");
  const ui::Kit text = ui.On(ui.layer() + 1);
  const ui::Kit buttonsKit = ui.On(ui.layer() + 1);
  text.Caption(screen, "LOBBY", 110.0f, ui::kGold, {0.0f, 780.0f});
  launcher->playerCountText = text.Caption(screen, "Players: 0", 34.0f, ui::kDim, {0.0f, 690.0f});
  // Shown only by its redeem code (wired in BuildOnline).
  launcher->playerCountText->game_object().set_active(false);
  lobby->bossFightTick = Filter(buttonsKit, screen, buttons::kFilterBossFight, {-220.0f, 580.0f}, "BOSS FIGHT",
                                ui::kRed, ui::Calls(lobby, &LobbyManager_Online::Toggle_BossFight));
  // Filled by Filter through its last argument, and so valid only after the call below.
  kv::Button* versusFilter = nullptr;
  lobby->versusTick = Filter(buttonsKit, screen, buttons::kFilterVersus, {220.0f, 580.0f}, "VERSUS", ui::kBlue,
                             ui::Calls(lobby, &LobbyManager_Online::Toggle_Versus), &versusFilter);
  lobby->versusToggle = &versusFilter->game_object();
  // The lock has the filter's exact place and size. The filter starts hidden and the lock visible,
  // so the lobby begins in the locked state until the manager swaps the two.
  kv::GameObject* versusLock = ui.Node(screen, "Versus Lock", {220.0f, 580.0f});
  ui.On(ui.layer() + 3).Panel(versusLock, {400.0f, 110.0f}, ui::kNavy.with_alpha(0.85f), "button");
  ui.On(ui.layer() + 4).Caption(versusLock, "VERSUS LOCKED", 30.0f, ui::kDim);
  lobby->versusLock = versusLock;
  versusFilter->game_object().set_active(false);

  // The background is a node of its own, shared by the three lists, so it stays in place while
  // their contents are switched.
  ui.Panel(ui.Node(screen, "List Back", {0.0f, kListY}), kListSize, ui::kPanel, "");
  // All three lists lie on top of each other with hidden contents; showing two at once would draw
  // their rows over one another.
  lobby->bossFightList = BuildList(ui, screen, "Boss Fight List", launcher);
  lobby->versusList = BuildList(ui, screen, "Versus List", launcher);
  lobby->bothList = BuildList(ui, screen, "Both List", launcher);
  // The launcher refers to the same three lists as the lobby manager, not to copies, so these
  // lines must follow the BuildList calls.
  launcher->bossFightList = lobby->bossFightList;
  launcher->versusList = lobby->versusList;
  launcher->bothList = lobby->bothList;
  lobby->noRoomsTemplate = kNoRoomsTemplate;

  buttonsKit.Button(screen, buttons::kCreateBossFightRoom, {-245.0f, -480.0f}, {470.0f, 100.0f}, "CREATE BOSS FIGHT",
                    ui::kRed, ui::Calls(lobby, &LobbyManager_Online::CreateRoomBossFight));
  buttonsKit.Button(screen, buttons::kCreateVersusRoom, {245.0f, -480.0f}, {470.0f, 100.0f}, "CREATE VERSUS",
                    ui::kBlue, ui::Calls(lobby, &LobbyManager_Online::CreateRoomVersus));
  // Over the button, which still takes the press and tells what unlocks it.
  kv::GameObject* createLock = ui.Node(screen, "Create Versus Lock", {245.0f, -480.0f});
  // The veil lies two layers above the create button and its caption three. Its raycast_target is
  // not set here, unlike that of the backdrop in BuildOnline.
  ui.On(ui.layer() + 3).Panel(createLock, {470.0f, 100.0f}, ui::kNavy.with_alpha(0.75f), "button");
  ui.On(ui.layer() + 4).Caption(createLock, "LOCKED", 34.0f, ui::kDim);
  lobby->createRoomLock = createLock;
  buttonsKit.Button(screen, buttons::kOnlineBack, {0.0f, -660.0f}, {420.0f, 110.0f}, "BACK", ui::kPanelEdge, back);
  screen->set_active(false);
  launcher->lobbyScreen = screen;
}

// Takes no back action: LEAVE is tied to the launcher's CloseRoom, whereas BACK on the other two
// screens runs the closing of online play as a whole.
void BuildRoom(const ui::Kit& ui, kv::GameObject* on, Launcher_Online* launcher) {
  kv::GameObject* screen = ui.Node(on, "Online Room");
  const ui::Kit text = ui.On(ui.layer() + 1);
  text.Caption(screen, "ROOM", 110.0f, ui::kGold, {0.0f, 560.0f});
  launcher->waitingText =
      &text.Caption(screen, "Waiting for a second player..", 50.0f, ui::kWhite, {0.0f, 300.0f})->game_object();
  kv::GameObject* hint = ui.Node(screen, "Long Waiting", {0.0f, 160.0f});
  text.Label("Hint", hint, {0.0f, 0.0f}, "Nobody yet? The other player joins your room from the lobby's list.",
             36.0f, ui::kBlueLight, kv::HAlign::Center, {760.0f, 120.0f})
      ->wrap = true;
  hint->set_active(false);
  launcher->longWaiting = hint;
  launcher->roundTripText = text.Caption(screen, "Round trip: -", 36.0f, ui::kDim, {0.0f, 20.0f});
  ui.On(ui.layer() + 1).Button(screen, buttons::kLeaveRoom, {0.0f, -520.0f}, {420.0f, 120.0f}, "LEAVE", ui::kBlue,
                               ui::Calls(launcher, &Launcher_Online::CloseRoom));
  screen->set_active(false);
  launcher->roomScreen = screen;
}

// The two names: the local player's at the bottom, the partner's at the
// top; the joiner's panel is turned, so its own name is at its bottom too.
void BuildPlayerList(const ui::Kit& ui, kv::GameObject* screens, Launcher_Online* launcher,
                     PlayerListManager_Online* names) {
  kv::GameObject* panel = ui.Node(screens, "Online Player List");
  const ui::Kit text = ui.On(ui.layer() + 1);
  names->player1Text = text.Caption(panel, "", 34.0f, ui::kRedLight, {-360.0f, -780.0f});
  // Half a turn of the panel swaps (-360, -780) with (360, 780), so each name lands where the
  // other was. This text is already turned by 180 degrees, and the panel's turn makes it 360,
  // which is upright for the joiner.
  names->player2Text = text.Caption(ui.Node(panel, "Top", {360.0f, 780.0f}, 180.0f), "", 34.0f, ui::kBlueLight);
  panel->set_active(false);
  launcher->playerList = panel;
}

Window* BuildFirstVisitWindow(const ui::Kit& ui, kv::GameObject* screens) {
  // The window must cover whichever online screen is open: the lobby's own parts are placed on
  // layers +1 to +4, well below +8.
  const ui::Kit panel = ui.On(kMenuPanelLayer + 8);
  const ui::WindowParts<Window> window = panel.MakeWindow(screens, "Online Warning Window");
  panel.Dimmer(window.content);
  panel.Panel(window.content, {840.0f, 640.0f}, ui::kPanel, "");
  panel.Caption(window.content, "PLAYING ONLINE", 66.0f, ui::kGold, {0.0f, 220.0f});
  panel.Label("Warning Text", window.content, {0.0f, 40.0f},
              "The room's creator plays Red, the one who joins plays Blue, and each sees their own ship at the "
              "bottom. If one leaves, the match ends, unless a boss fight has begun: its creator fights on.",
              36.0f, ui::kBlueLight, kv::HAlign::Center, {740.0f, 240.0f})
      ->wrap = true;
  window.window->buttons.emplace_back(panel.On(kMenuPanelLayer + 9)
                                          .Button(window.content, buttons::kOnlineWarningOk, {0.0f, -200.0f},
                                                  {320.0f, 110.0f}, "OK", ui::kBlue,
                                                  ui::Calls(window.window, &Window::Disappear)));
  return window.window;
}

// An entry into online play on a menu screen: the visible button checks
// the name, then presses the hidden one that opens the online screens.
void BuildEntry(const ui::Kit& ui, kv::GameObject* menu, const char* name, glm::vec2 at, glm::vec2 size,
                Launcher_Online* launcher, kv::GameObject* screens, bool isBossfight,
                std::vector<BossFightLobby_Online*>& entries) {
  // The holder is a child of the menu and has no picture; it carries the entry's components and
  // the hidden button.
  kv::GameObject* holder = ui.Node(menu, std::string(name) + " Entry");
  auto* lobby = holder->add_component<BossFightLobby_Online>();
  lobby->screens = screens;
  // The pointer is copied now, so a loading screen built later would not reach this entry.
  lobby->loadingScreen = launcher->loadingScreen;
  lobby->menuScreen = menu;
  auto* open = holder->add_component<OpenOnlineMode>();
  auto* action = holder->add_component<kv::Button>();
  kv::Ref<BossFightLobby_Online> lobbyRef = lobby;
  kv::Ref<Launcher_Online> launcherRef = launcher;
  // The entry runs before the launcher, and both are looked up at press time. isBossfight is
  // stored by value: true for the main menu's entry, false for the arena's.
  action->on_click.add_listener([lobbyRef, launcherRef, isBossfight] {
    if (BossFightLobby_Online* l = lobbyRef.get()) l->OpenOnline();
    if (Launcher_Online* l = launcherRef.get()) l->OpenOnline(isBossfight);
  });
  // The visible button below never opens the screens itself; OpenOnlineMode gets this hidden
  // button to press once the name has passed.
  open->onlineButton = action;
  ui.On(ui.layer() + 1).Button(menu, name, at, size, "ONLINE", ui::kGreen, ui::Calls(open, &OpenOnlineMode::OpenOnline));
  // Hands the entry back to BuildOnline, which must know them all to be able to close the right
  // one.
  entries.push_back(lobby);
}

}  // namespace

Launcher_Online* BuildOnline(const ui::Kit& ui, MainScene& scene) {
  kv::World& world = ui.world();
  RegisterEntryTemplates(world);
  const ui::Kit screensKit = ui.On(kMenuPanelLayer);
  // The launcher's object is a sibling of the screens, not their child, so hiding the screens
  // leaves the launcher and the three managers active.
  kv::GameObject* object = screensKit.Node(scene.match.canvas, "Online Launcher");
  auto* launcher = object->add_component<Launcher_Online>();
  auto* lobby = object->add_component<LobbyManager_Online>();
  auto* rooms = object->add_component<RoomManager_Online>();
  auto* names = object->add_component<PlayerListManager_Online>();
  rooms->pauseButton = scene.pauseButton;
  rooms->playground = scene.match.playground;

  kv::GameObject* screens = screensKit.Node(scene.match.canvas, "Online Screens");
  // Holds the loading, lobby and room screens. The game screen, the names and the warning are its
  // siblings, so they can be shown while this one is off.
  kv::GameObject* on = screensKit.Node(screens, "Online On Screen");
  // As a raycast target the backdrop takes presses that miss the online buttons, which would
  // otherwise reach the menu behind it.
  screensKit.Panel(on, {kv::kCanvasWidth, kv::kCanvasHeight}, ui::kNavy.with_alpha(0.97f), "")->raycast_target = true;
  launcher->screens = screens;
  launcher->onScreen = on;
  std::vector<BossFightLobby_Online*> entries;
  kv::Ref<Launcher_Online> launcherRef = launcher;
  // Leaving goes through every entry: the one that opened brings its menu back.
  auto close = std::make_shared<std::vector<kv::Ref<BossFightLobby_Online>>>();
  // The buttons get copies of this function while the vector is still empty. Since the copies
  // share one vector, they see the entries added further down; a vector captured by value would
  // stay empty for good.
  std::function<void()> closeOnline = [launcherRef, close] {
    if (Launcher_Online* l = launcherRef.get()) l->CloseOnline();
    for (const kv::Ref<BossFightLobby_Online>& entry : *close)
      if (BossFightLobby_Online* e = entry.get()) e->CloseOnline();
  };
  BuildLoading(screensKit, on, launcher, closeOnline);
  BuildLobby(screensKit, on, launcher, lobby, closeOnline);
  BuildRoom(screensKit, on, launcher);
  kv::GameObject* game = screensKit.Node(screens, "Online Game");
  game->set_active(false);
  launcher->gameScreen = game;
  BuildPlayerList(screensKit, screens, launcher, names);
  launcher->warningWindow = BuildFirstVisitWindow(screensKit, screens);
  // A canvas-wide screen centred here reaches from 1.5 to 2.5 canvas widths, while the visible
  // part ends at 0.5, so it is entirely out of sight.
  launcher->sidePoint = {2 * kv::kCanvasWidth, 0.0f, 0.0f};
  // Hides the whole tree with one switch. The children keep their own flags, so opening it again
  // still needs one of the inner screens to be switched on.
  screens->set_active(false);

  BuildEntry(ui, scene.menu, buttons::kOnlineBossFight, {360.0f, -520.0f}, {340.0f, 110.0f}, launcher, screens, true,
             entries);
  // The menu state serves as the index into the screens. A scene without an arena screen simply
  // gets no second entry.
  kv::GameObject* arena = scene.screens[static_cast<std::size_t>(MenuState::ArenaState)];
  if (arena != nullptr)
    BuildEntry(ui, arena, buttons::kOnlineArena, {0.0f, -170.0f}, {520.0f, 110.0f}, launcher, screens, false,
               entries);
  // From here on the BACK buttons can reach the entries. The local vector ends with this function,
  // but the shared one lives on in their actions.
  for (BossFightLobby_Online* entry : entries) close->emplace_back(entry);
  // The redeem code gets the text's object rather than the text, as it has to switch on what
  // BuildLobby left hidden.
  if (scene.redeemCode != nullptr) scene.redeemCode->onlinePlayerCount = &launcher->playerCountText->game_object();
  // The carousel takes no keys while online play is open.
  if (scene.menus != nullptr) scene.menus->overlays.emplace_back(screens);
  return launcher;
}

}  // namespace korvane::main_scene
