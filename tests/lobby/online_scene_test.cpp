// Online play as the main scene builds it: the ONLINE entries open the
// online screens, a room in the service shows as an entry whose press
// joins it, and leaving brings back the menu screen it came from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/BackendTransport.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/loopback_room_client.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"
#include "lobby/RoomListElement_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"
#include "lobby_fixture.h"
#include "scenes/main_scene.h"
#include "shop/RedeemCode.h"

namespace {

using Screen = Launcher_Online::OnlineScreen;

// Runs the main scene against an in-process room hub, so other clients made on the same hub can
// offer rooms to this menu.
struct OnlineMenu {
  // Declared before the world, so it is destroyed after it: the room client that the world is
  // given in the constructor is built on this hub.
  kv::LoopbackRoomHub hub;
  kv::World world;
  kv::World::Scope scope{world};

  // The transport, the room connection and the stored values are all in place before the scene
  // loads, so the scene's objects find them on waking. With `bossFights` at 0 the play count is
  // left unset rather than stored as zero.
  explicit OnlineMenu(int bossFights = 0) {
    EXPECT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    RoomConnection::Install(world, std::make_unique<kv::LoopbackRoomClient>(hub));
    kv::Store& store = kv::StoreService::Of(world);
    store.set_int("Update_1.0", 1);
    store.set_string("name", "Alice");
    if (bossFights > 0) store.set_int("bossFight_Plays", bossFights);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
    Step(2);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(1.0f / 60.0f);
  }
  // Runs 30 frames after the press, half a second of game time. A failed assertion returns from
  // this helper only, so the calling test carries on.
  void Press(const char* button) {
    ASSERT_TRUE(kv::Input::ensure(world).press_button(button)) << button;
    Step(30);
  }
  // False both for a name the world does not find and for an object hidden by itself or a parent,
  // so a false result alone does not prove that the object exists.
  bool Shown(const char* name) {
    const kv::GameObject* o = world.find(name);
    return o != nullptr && o->active_in_hierarchy();
  }
  Launcher_Online& launcher() { return *Launcher_Online::Instance(); }
};

TEST(OnlineScene, TheBossFightEntryListsARoomAndItsPressJoinsIt) {
  OnlineMenu menu;
  lobby_test::RoomMaker zed(menu.hub);
  ASSERT_TRUE(zed.Make("Zed", "bossfight", "1000"));
  menu.Press(korvane::buttons::kOnlineBossFight);
  EXPECT_FALSE(menu.Shown("Boss Fight Menu"));
  // With the 30 frames inside Press, the lobby has had 60 frames, one second, to connect and list
  // the room.
  menu.Step(30);
  ASSERT_EQ(menu.launcher().CurrentScreen(), Screen::Lobby);
  EXPECT_TRUE(menu.Shown("Online Lobby"));
  const std::vector<RoomListElement_Online*> entries = menu.launcher().bossFightList->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0]->game_object().active_in_hierarchy());
  EXPECT_EQ(entries[0]->roomNameText->text, "Zed's Room");

  // The player count waits for its redeem code.
  EXPECT_FALSE(menu.launcher().playerCountText->game_object().active_self());
  // Takes the first redeem code in the world, passing over empty slots in the object list.
  const RedeemCode* code = nullptr;
  for (const auto& o : menu.world.objects())
    if (o && code == nullptr) code = o->get_component<RedeemCode>();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->onlinePlayerCount.get(), &menu.launcher().playerCountText->game_object());

  menu.Press(korvane::buttons::kOnlineWarningOk);
  menu.Press(korvane::buttons::kRoomEntry);
  menu.Step(10);
  EXPECT_EQ(menu.launcher().CurrentScreen(), Screen::Room);
  const kv::CurrentRoom* room = RoomConnection::In(menu.world)->client().current_room();
  ASSERT_NE(room, nullptr);
  // The room itself carries the bare name; "'s Room" belongs only to the entry's text.
  EXPECT_EQ(room->name, "Zed");
}

TEST(OnlineScene, TheArenaEntryOpensBothKindsAndBackReturnsToTheArena) {
  // Five plays, the count that opens versus.
  OnlineMenu menu(5);
  menu.Press(korvane::buttons::kBarArena);
  menu.Step(60);
  menu.Press(korvane::buttons::kOnlineArena);
  EXPECT_FALSE(menu.Shown("Arena Menu"));
  menu.Step(30);
  ASSERT_EQ(menu.launcher().CurrentScreen(), Screen::Lobby);
  EXPECT_TRUE(menu.launcher().bothList->Shown());
  menu.Press(korvane::buttons::kOnlineWarningOk);
  menu.Press(korvane::buttons::kOnlineBack);
  EXPECT_FALSE(menu.Shown("Online Screens"));
  // Both entries lead to the same online screens, so the way back must follow where the player
  // came from: the arena here, with the boss fight menu still hidden.
  EXPECT_TRUE(menu.Shown("Arena Menu"));
  EXPECT_FALSE(menu.Shown("Boss Fight Menu"));
  EXPECT_FALSE(RoomConnection::In(menu.world)->client().is_connected());
}

}  // namespace
