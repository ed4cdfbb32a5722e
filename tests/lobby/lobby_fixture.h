/*
 * Wires the lobby components to a hand-built object tree and drives them frame by frame. A Device
 * registers BuildScene as scene 1 and loads it, so a reload builds the tree anew and refreshes the
 * device's Scene pointers. Tests act on a device through Do or Open, which enter the scope of its
 * world, and let time pass with Step or StepUntil, which also carry messages between devices.
 * RoomMaker is a peer without a world, so its client has to be polled by hand.
 */
#pragma once
// Devices for the lobby's tests: each a world with the online screens, the
// lobby, the room manager and a stand-in for the online modes, on one
// loopback hub, so that two or three devices meet in one process.

#include <memory>
#include <string>
#include <vector>

#include "core/OnlineModes.h"
#include "core/Services.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "engine/game_object.h"
#include "engine/loopback_room_client.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"
#include "lobby/LobbyManager_Online.h"
#include "lobby/PlayerListManager_Online.h"
#include "lobby/RoomListElement_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "lobby/RoomManager_Online.h"
#include "online/RoomConnection.h"

namespace lobby_test {

// One frame at 60 per second; tests turn seconds into frames by dividing, so 4.5 s become about
// 270 steps.
inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr const char* kEntry = "Test Room Entry";
inline constexpr const char* kNoRooms = "Test No Rooms";

// What the online modes were asked to do.
class FakeModes : public kv::Component, public OnlineModes {
 public:
  struct Start {
    RoomType type;
    bool isHost;
  };
  std::vector<Start> starts;
  bool playsOnAlone = false;
  bool matchOver = false;

  // Nothing is started; the call is noted, so a test can check how often and in which role a
  // device was told to begin.
  void StartOnlineMode(RoomType type, bool isHost) override { starts.push_back({type, isHost}); }
  // The flag counts for the host alone: a joiner answers false even with playsOnAlone set.
  bool PlaysOnAlone(bool isHost) const override { return isHost && playsOnAlone; }
  bool MatchOver() const override { return matchOver; }

 protected:
  // Registered from awake until on_destroy, so the interface is not left pointing at a component
  // of a scene that has been unloaded.
  void awake() override { Services::Provide<OnlineModes>(*this, *this); }
  void on_destroy() override { Services::Withdraw<OnlineModes>(*this, *this); }
};

// These pointers own nothing; the objects belong to the world. A scene reload replaces them, and
// the Device then stores a fresh Scene, so do not keep copies across a reload.
struct Scene {
  Launcher_Online* launcher = nullptr;
  LobbyManager_Online* lobby = nullptr;
  RoomManager_Online* rooms = nullptr;
  PlayerListManager_Online* names = nullptr;
  FakeModes* modes = nullptr;
  Warning* warning = nullptr;
  RoomListManager_Online* bossFight = nullptr;
  RoomListManager_Online* versus = nullptr;
  RoomListManager_Online* both = nullptr;
  kv::GameObject* playground = nullptr;
};

inline kv::GameObject* Hidden(kv::World& world, const std::string& name, kv::GameObject* parent) {
  kv::GameObject* object = world.create_object(name, parent);
  // This turns off the object itself; objects below it keep their own flag but count as inactive
  // in the hierarchy.
  object->set_active(false);
  return object;
}

inline void RegisterTemplates(kv::World& world) {
  world.register_template(kEntry, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object("Room Entry", parent);
    auto* entry = object->add_component<RoomListElement_Online>();
    entry->roomNameText = w.create_object("Name", object)->add_component<kv::Text>();
    entry->bossFightIcon = w.create_object("Boss Fight Icon", object);
    entry->versusIcon = w.create_object("Versus Icon", object);
    return object;
  });
  world.register_template(kNoRooms, [](kv::World& w, kv::GameObject* parent) { return w.create_object("No Rooms", parent); });
}

inline Scene BuildScene(kv::World& world) {
  Scene s;
  kv::GameObject* root = world.create_object("Online");
  s.warning = root->add_component<Warning>();
  s.warning->warningText = world.create_object("Warning Text", root)->add_component<kv::Text>();
  s.launcher = root->add_component<Launcher_Online>();
  s.lobby = root->add_component<LobbyManager_Online>();
  s.rooms = root->add_component<RoomManager_Online>();
  s.names = root->add_component<PlayerListManager_Online>();
  s.modes = root->add_component<FakeModes>();
  s.playground = world.create_object("Playground");
  s.rooms->playground = s.playground;

  Launcher_Online& l = *s.launcher;
  // The root of the screens starts off, so whatever hangs below it is inactive until the root is
  // shown, even where its own flag is on.
  kv::GameObject* screens = Hidden(world, "Screens", nullptr);
  l.screens = screens;
  kv::GameObject* on = world.create_object("On Screen", screens);
  l.onScreen = on;
  l.loadingScreen = Hidden(world, "Loading", on);
  l.lobbyScreen = Hidden(world, "Lobby", on);
  l.roomScreen = Hidden(world, "Room", on);
  l.gameScreen = Hidden(world, "Game", screens);
  l.loadingStatusText = world.create_object("Status", l.loadingScreen.get())->add_component<kv::Text>();
  l.longLoading = Hidden(world, "Long Loading", l.loadingScreen.get());
  l.lostHint = Hidden(world, "Lost Hint", l.loadingScreen.get());
  l.longWaiting = Hidden(world, "Long Waiting", l.roomScreen.get());
  l.roundTripText = world.create_object("Round Trip", l.roomScreen.get())->add_component<kv::Text>();
  l.playerCountText = world.create_object("Players", l.lobbyScreen.get())->add_component<kv::Text>();
  kv::GameObject* playerList = Hidden(world, "Player List", screens);
  l.playerList = playerList;
  s.names->player1Text = world.create_object("Player 1", playerList)->add_component<kv::Text>();
  s.names->player2Text = world.create_object("Player 2", playerList)->add_component<kv::Text>();
  kv::GameObject* windowObject = world.create_object("Warning Window", screens);
  auto* window = windowObject->add_component<Window>();
  window->content = Hidden(world, "Content", windowObject);
  l.warningWindow = window;

  // Uses l.lobbyScreen and s.launcher, so both must be set before the first call.
  auto list = [&](const std::string& name) {
    kv::GameObject* object = world.create_object(name, l.lobbyScreen.get());
    auto* manager = object->add_component<RoomListManager_Online>();
    manager->launcher = s.launcher;
    manager->content = Hidden(world, name + " Content", object);
    manager->listParent = world.create_object(name + " Entries", manager->content.get());
    manager->entryTemplate = kEntry;
    return manager;
  };
  s.bossFight = list("Boss Fight List");
  s.versus = list("Versus List");
  s.both = list("Both List");
  l.bossFightList = s.bossFight;
  l.versusList = s.versus;
  l.bothList = s.both;
  LobbyManager_Online& lobby = *s.lobby;
  // The lobby and the launcher are given the same three lists, so a change made through one is
  // seen by the other.
  lobby.bossFightList = s.bossFight;
  lobby.versusList = s.versus;
  lobby.bothList = s.both;
  lobby.bossFightTick = Hidden(world, "Boss Fight Tick", l.lobbyScreen.get());
  lobby.versusTick = Hidden(world, "Versus Tick", l.lobbyScreen.get());
  lobby.versusLock = world.create_object("Versus Lock", l.lobbyScreen.get());
  lobby.versusToggle = Hidden(world, "Versus Toggle", l.lobbyScreen.get());
  lobby.createRoomLock = world.create_object("Create Lock", l.lobbyScreen.get());
  lobby.noRoomsTemplate = kNoRooms;
  return s;
}

// One device: its own world, store and connection to the hub.
struct Device {
  kv::World world;
  Scene scene;

  // Connection, templates and name are in place before the scene is loaded, so its components can
  // find them from the start. An empty name leaves the key unset. The registered function holds
  // this, so a Device must stay where it was built.
  Device(kv::LoopbackRoomHub& hub, const std::string& name) {
    kv::World::Scope scope(world);
    RoomConnection::Install(world, std::make_unique<kv::LoopbackRoomClient>(hub));
    RegisterTemplates(world);
    if (!name.empty()) store().set_string("name", name);
    world.register_scene(1, [this](kv::World& w) { scene = BuildScene(w); });
    world.load_scene_now(1);
  }
  kv::Store& store() { return kv::StoreService::Of(world); }
  kv::RoomClient& client() { return RoomConnection::In(world)->client(); }
  Launcher_Online& launcher() const { return *scene.launcher; }
  LobbyManager_Online& lobby() const { return *scene.lobby; }
  template <class F>
  void Do(F&& f) {
    // Several worlds live in one process, so a call from a test must run in the scope of the
    // device it is meant for.
    kv::World::Scope scope(world);
    f();
  }
  void Open(bool isBossfight = true) {
    Do([&] { launcher().OpenOnline(isBossfight); });
  }
  std::vector<std::string> Rooms(const RoomListManager_Online* list) const {
    std::vector<std::string> names;
    for (const kv::RoomInfo& info : list->RoomInfos()) names.push_back(info.name);
    return names;
  }
};

// A bare client that puts a room into the lobby, as another device would.
struct RoomMaker : kv::RoomListener {
  kv::LoopbackRoomClient client;
  // Set by the callback and not cleared again, so use one RoomMaker for one room.
  bool created = false;
  explicit RoomMaker(kv::LoopbackRoomHub& hub) : client(hub) { client.set_listener(this); }
  void on_created_room() override { created = true; }
  // Connects, then creates, polling up to 20 times for each. The name serves as both player and
  // room name. Returns false if no room came of it.
  bool Make(const std::string& name, const std::string& type, const std::string& version) {
    client.connect(name, {});
    for (int i = 0; i < 20 && !client.is_connected(); ++i) client.poll();
    kv::RoomOptions options;
    options.custom_properties = {{"roomtype", type}, {"version", version}};
    // Both keys are named as lobby properties too, since the lists judge a room by them before
    // anyone joins it.
    options.lobby_properties = {"roomtype", "version"};
    client.create_room(name, options);
    for (int i = 0; i < 20 && !created; ++i) client.poll();
    return created;
  }
};

// Steps every device, one frame each in turn.
inline void Step(const std::vector<Device*>& devices, int frames) {
  // Frames outside, devices inside: the devices stay within one frame of each other, so an answer
  // from one does not wait until the other has run through its whole share.
  for (int i = 0; i < frames; ++i)
    for (Device* d : devices) d->world.step(kDt);
}

template <class Pred>
bool StepUntil(const std::vector<Device*>& devices, Pred pred, int frames = 600) {
  // The condition is tested before each frame, so one already met costs no step, and once more
  // after the last. The default of 600 frames is 10 s of game time.
  for (int i = 0; i < frames; ++i) {
    if (pred()) return true;
    Step(devices, 1);
  }
  return pred();
}

inline bool Active(const kv::Ref<kv::GameObject>& object) {
  // An empty reference counts as not active, and so does an object that is on below a parent that
  // is off.
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_in_hierarchy();
}

}  // namespace lobby_test
