// The main scene as the game builds it: the subsystems reach each other
// through what the scene's own components provide, and a reload replaces
// every answer instead of stacking one on the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/EventManager.h"
#include "backend/GameEvent_Christmas.h"
#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "core/Adverts.h"
#include "core/BossRoster.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "core/SeasonalEvents.h"
#include "core/SoundPlayer.h"
#include "core/TicketSink.h"
#include "economy/TicketManager.h"
#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/loopback_room_client.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"
#include "scenes/main_scene.h"
#include "services/AdvertisementManager.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "weapons/Projectile.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kSnowballs = "event_christmas2022_snowballs";

// An online match as far as the rest of the scene can tell.
class OnlineMode : public GameMode {
 public:
  bool IsOnline() const override { return true; }
};

struct Game {
  kv::World world;
  kv::World::Scope scope{world};

  Game() {
    kv::install_drawing(world, KORVANE_DATA_DIR);
    korvane::RegisterGameScenes(world, {});
  }
  kv::Store& store() { return kv::StoreService::Of(world); }
  void Open() {
    world.load_scene_now(1);
    world.step(kDt);
  }
  // The menu's way back: the reload happens at the end of the frame.
  void Reload() {
    world.load_scene(1);
    world.step(kDt);
  }
  Boss* SpawnBoss() {
    BossManager* roster = BossManager::Instance();
    roster->SpawnBoss(1);
    return roster->currentBosses.empty() ? nullptr : roster->currentBosses.front().get();
  }
  // What a player's press on this button of the scene does.
  void Press(const char* name) {
    for (const auto& object : world.objects())
      if (object->name() == name)
        if (auto* button = object->get_component<kv::Button>()) {
          button->on_click.invoke();
          return;
        }
    ADD_FAILURE() << "no button " << name;
  }
  Projectile* Shot(ProjectileEffect effect, float damage) {
    kv::GameObject* object = world.instantiate("Projectile Round", nullptr);
    auto* shot = object->get_component<Projectile>();
    shot->projectileEffect = effect;
    shot->damage = damage;
    return shot;
  }
};

// Each interface is answered by the scene's own component of that subsystem,
// after the first start and after many reloads alike.
void ExpectSceneAnswers(const kv::World& world) {
  const std::vector<std::pair<const void*, const void*>> answers = {
      {SoundPlayer::In(world), static_cast<SoundPlayer*>(MusicManager::Instance())},
      {TicketSink::In(world), static_cast<TicketSink*>(TicketManager::Instance())},
      {Adverts::In(world), static_cast<Adverts*>(AdvertisementManager::Instance())},
      {SeasonalEvents::In(world), static_cast<SeasonalEvents*>(EventManager::Instance())},
      {BossRoster::In(world), static_cast<BossRoster*>(BossManager::Instance())},
      {&MatchOptions::Of(world), static_cast<MatchOptions*>(Manager::Instance())},
  };
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_NE(answers[i].second, nullptr) << i;
    EXPECT_EQ(answers[i].first, answers[i].second) << i;
  }
}

TEST(MainSceneServices, TheSceneComponentsAnswerAndTheChristmasEventHearsTheMatch) {
  Game game;
  game.Open();
  ExpectSceneAnswers(game.world);

  EventManager::Instance()->SetChristmas();
  Boss* boss = game.SpawnBoss();
  ASSERT_NE(boss, nullptr);
  boss->GetHit(game.Shot(ProjectileEffect::Normal, 0.01f));
  EXPECT_EQ(game.store().get_int(kSnowballs), 0) << "only a freezing shot is a snowball";
  boss->GetHit(game.Shot(ProjectileEffect::Freeze, 0.01f));
  EXPECT_EQ(game.store().get_int(kSnowballs), 1);

  // The menu's snowfall goes when a match proper begins.
  kv::GameObject* snowfall = GameEvent_Christmas::Instance()->snowfall.get();
  ASSERT_NE(snowfall, nullptr);
  EXPECT_TRUE(snowfall->active_self());
  GameModeManager::Instance()->GameModeBegin();
  EXPECT_FALSE(snowfall->active_self());

  // The event counts only while it runs.
  EventManager::Instance()->currentEvent = nullptr;
  boss->GetHit(game.Shot(ProjectileEffect::Freeze, 0.01f));
  EXPECT_EQ(game.store().get_int(kSnowballs), 1);
}

TEST(MainSceneServices, AShotSoundPlaysWithItsVolumeAndPitch) {
  Game game;
  // A clip of our own, so that the mixer's output shows volume and pitch.
  constexpr int kFrames = 4800;
  constexpr float kLevel = 0.2f;
  kv::SoundBank bank;
  bank.add(kv::AudioClip{"test_shot", std::vector<float>(kFrames, kLevel)});
  kv::AudioService::Of(game.world).set_bank(bank);
  game.Open();

  kv::Mixer& mixer = kv::AudioService::Of(game.world).mixer();
  ASSERT_EQ(mixer.playing_count(), 0);
  Projectile* shot = game.Shot(ProjectileEffect::Normal, 1.0f);
  shot->hasAudioSource = true;
  shot->bossAudio = "test_shot";
  shot->Setup(ProjectileOwner::Boss, ProjectileMovement::Forward, nullptr, 0.0f, kv::Color::white(), true, -999.0f,
              1.0f);
  ASSERT_EQ(mixer.playing_count(), 1);

  std::vector<float> out(static_cast<std::size_t>(2 * kFrames * mixer.channels()));
  mixer.mix(out.data(), 2 * kFrames);
  const int channels = mixer.channels();
  int sounding = 0;
  for (int i = 0; i < 2 * kFrames; ++i)
    if (std::abs(out[static_cast<std::size_t>(i * channels)]) > 1e-4f) ++sounding;
  EXPECT_NEAR(out[0], kLevel * 0.85f, 1e-3f) << "a boss shot plays at volume 0.85";
  EXPECT_NEAR(sounding, kFrames / 1.1f, 2.0f) << "and at pitch 1.1";
}

TEST(MainSceneServices, OneShotsTakeTheGameSpeedsPitchAndTheExplosionTheMusics) {
  struct Case {
    int level;
    float oneShotPitch;
  };
  for (const Case& c : {Case{1, 1.0f}, Case{2, 1.4f}, Case{3, 2.6f}}) {
    SCOPED_TRACE(c.level);
    Game game;
    game.store().set_int("Modifier_GameSpeed", c.level);
    game.Open();
    const MusicManager* music = MusicManager::Instance();
    for (const auto* source : {&music->bossHitSound, &music->upgradeSound, &music->gameoverSound,
                               &music->barrierSound, &music->playerHitSound})
      EXPECT_FLOAT_EQ((*source)->pitch, c.oneShotPitch) << (*source)->game_object().name();
    EXPECT_FLOAT_EQ(music->explosionSound->pitch, 1.0f) << "slow motion sets it with the music";
  }
}

TEST(MainSceneServices, LeavingAnOnlineMatchDisconnectsTheRoomServiceFirst) {
  kv::LoopbackRoomHub hub;
  Game game;
  RoomConnection& rooms = RoomConnection::Install(game.world, std::make_unique<kv::LoopbackRoomClient>(hub));
  game.Open();
  // A connection that is still closing refuses a new one for a few frames.
  auto connect = [&] {
    for (int i = 0; i < 10 && !rooms.client().connect("Red", {}); ++i) game.world.step(kDt);
    for (int i = 0; i < 10 && !rooms.client().is_connected(); ++i) game.world.step(kDt);
    ASSERT_TRUE(rooms.client().is_connected());
  };
  // Each scene of the loop is a new main scene, so the mode is made anew.
  auto playOnline = [&] {
    GameModeManager::Instance()->currentGameMode =
        game.world.create_object("Online Mode")->add_component<OnlineMode>();
  };

  connect();
  GameModeManager::Instance()->currentGameMode = BossFightManager::Instance();
  game.Press(korvane::buttons::kExitToMenu);
  EXPECT_TRUE(rooms.client().is_connected()) << "an offline match leaves the room service alone";
  // The menu comes back at the end of this frame; the backend's start in the
  // next one disconnects in any case.
  game.world.step(kDt);
  game.world.step(kDt);
  EXPECT_FALSE(rooms.client().is_connected());

  connect();
  playOnline();
  game.Press(korvane::buttons::kExitToMenu);
  EXPECT_FALSE(rooms.client().is_connected()) << "before the menu scene loads";
  game.world.step(kDt);
  game.world.step(kDt);

  connect();
  playOnline();
  game.Press(korvane::buttons::kVictoryMenu);
  EXPECT_FALSE(rooms.client().is_connected());
}

// The lobby and the online match listen to the one client side by side.
TEST(MainSceneServices, TheRoomConnectionHandsEachCallbackToEveryListener) {
  struct Ear : kv::RoomListener {
    std::vector<std::string> heard;
    RoomConnection* leaveOn = nullptr;
    void on_connected() override {
      heard.push_back("connected");
      if (leaveOn != nullptr) leaveOn->RemoveListener(this);
    }
    void on_joined_lobby() override { heard.push_back("lobby"); }
  };
  kv::LoopbackRoomHub hub;
  kv::World world;
  RoomConnection& rooms = RoomConnection::Install(world, std::make_unique<kv::LoopbackRoomClient>(hub));
  Ear lobby, match, leaver;
  leaver.leaveOn = &rooms;
  rooms.AddListener(&leaver);
  rooms.AddListener(&lobby);
  rooms.AddListener(&lobby);
  rooms.AddListener(&match);
  ASSERT_TRUE(rooms.client().connect("Red", {}));
  for (int i = 0; i < 10 && !rooms.client().is_connected(); ++i) world.step(kDt);
  ASSERT_TRUE(rooms.client().join_lobby());
  for (int i = 0; i < 10 && lobby.heard.size() < 2; ++i) world.step(kDt);

  const std::vector<std::string> both{"connected", "lobby"};
  EXPECT_EQ(lobby.heard, both) << "added twice, heard once";
  EXPECT_EQ(match.heard, both) << "the listener after one that left mid-callback is still reached";
  EXPECT_EQ(leaver.heard, std::vector<std::string>{"connected"});
}

TEST(MainSceneServices, ReloadingTheSceneReplacesEveryAnswer) {
  Game game;
  game.Open();
  for (int i = 0; i < 64; ++i) game.Reload();
  ExpectSceneAnswers(game.world);

  // Each report arrives once, at the one live implementer.
  EventManager::Instance()->SetChristmas();
  GameModeManager::Instance()->currentGameMode = BossFightManager::Instance();
  Boss* boss = game.SpawnBoss();
  ASSERT_NE(boss, nullptr);
  const int tickets = game.store().get_int("tickets");
  boss->GetHit(game.Shot(ProjectileEffect::Freeze, 0.25f));
  EXPECT_EQ(game.store().get_int(kSnowballs), 1);
  EXPECT_FLOAT_EQ(BossFightManager::Instance()->damageDone, 0.25f);
  BossManager::Instance()->ReceiveTickets(5);
  EXPECT_EQ(game.store().get_int("tickets"), tickets + 5);
}

}  // namespace
