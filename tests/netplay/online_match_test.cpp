// Two devices in one process, each running the whole main scene, meeting in
// a room of the in-memory room service and playing online matches.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bosses/Boss.h"
#include "core/GameModeManager.h"
#include "core/OnlineModes.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/loopback_room_client.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "modes/BonusLife.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/NetSession.h"
#include "modes/VictoryManager.h"
#include "netplay/OnlineMatch.h"
#include "netplay/Player_Online.h"
#include "netplay/VersusManager_Online.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"

#include "backend/EventManager.h"
#include "core/Prefs.h"
#include "engine/input.h"
#include "players/Boundaries.h"
#include "players/LifeManager.h"
#include "players/PlayerInterfaceManager.h"
#include "weapons/Weapon_VS.h"
#include "engine/image.h"
#include "engine/text.h"
#include "online_pair.h"

namespace {

using namespace online_pair;

TEST(OnlineBossFight, TheStartOnBothDevicesPlacesEachShipWithItsOwner) {
  BossFightPair pair;
  pair.Meet("bossfight");
  // The menu's one-player choice hid Blue's life row on both devices.
  auto blueRow = [](Device& d) { return d.In([] { return PlayerInterfaceManager::Instance()->blueLivesObject.get(); }); };
  for (Device* d : {&pair.host, &pair.joiner}) blueRow(*d)->set_active(false);
  pair.Start(RoomType::BossFight);
  for (Device* d : {&pair.host, &pair.joiner}) {
    const bool isHost = d == &pair.host;
    BossFightManager_Online& fight = Fight(*d);
    SCOPED_TRACE(isHost ? "host" : "joiner");
    EXPECT_TRUE(blueRow(*d)->active_self()) << "both players fly";
    EXPECT_EQ(d->In([] { return GameModeManager::Current(); }), &fight);
    EXPECT_EQ(fight.isHost, isHost);
    ASSERT_TRUE(fight.playerRed && fight.playerBlue);
    EXPECT_EQ(fight.playerRed->IsMine(), isHost);
    EXPECT_EQ(fight.playerBlue->IsMine(), !isHost);
    // Only the own ship takes hits here; the copy waits for reports.
    const Player_Online& copy = isHost ? *fight.playerBlue : *fight.playerRed;
    EXPECT_EQ(copy.opponentTags.tags(), std::vector<std::string>{"Forced"});
    EXPECT_EQ(d->In([] { return OnlineMatch::Instance()->IsFlipped(); }), !isHost);
    const Boundaries* walls = d->In([] { return Boundaries::Instance(); });
    EXPECT_TRUE(walls->isOnline);
    EXPECT_EQ(walls->onlineRed.get(), fight.playerRed.get());
    EXPECT_EQ(walls->onlineBlue.get(), fight.playerBlue.get());
  }
  EXPECT_TRUE(Fight(pair.joiner).blueReadyButton->active_self());
  EXPECT_FALSE(Fight(pair.joiner).redReadyButton->active_self());

  // The owner steers; the copy on the other device glides after it.
  pair.Step(90);
  Player_Online& blue = *Fight(pair.joiner).playerBlue;
  Player_Online& blueCopy = *Fight(pair.host).playerBlue;
  EXPECT_FLOAT_EQ(blue.transform().local_position().y, Player_Online::kEdge) << "arrived at its edge";
  blue.MoveRight(true);
  pair.Step(60);
  blue.MoveRight(false);
  pair.Step(60);
  pair.Settle();
  const float x = blue.transform().local_position().x;
  EXPECT_NE(x, 0.0f);
  EXPECT_NEAR(blueCopy.transform().local_position().x, x, 1.0f);
  EXPECT_NEAR(blueCopy.transform().local_position().y, Player_Online::kEdge, 1.0f);
}

// Each player sees their own ship at the bottom and steers it with the
// bottom player's keys; on the joiner's turned screen "right" is the arena's -x.
TEST(OnlineBossFight, TheBottomPlayersKeysSteerEachDevicesOwnShipAlongTheScreen) {
  BossFightPair pair;
  pair.Begin();
  auto hold = [&](Device& d, kv::Key key) {
    kv::Input* input = d.world.service<kv::Input>();
    input->queue_key_down(key);
    pair.Step(40);
    input->queue_key_up(key);
    pair.Step(40);
  };
  const float redX = Fight(pair.host).playerRed->transform().local_position().x;
  const float blueX = Fight(pair.joiner).playerBlue->transform().local_position().x;
  hold(pair.host, kv::Key::D);
  hold(pair.joiner, kv::Key::Right);
  EXPECT_GT(Fight(pair.host).playerRed->transform().local_position().x, redX + 50.0f);
  EXPECT_LT(Fight(pair.joiner).playerBlue->transform().local_position().x, blueX - 50.0f);
  // J/L belong to Blue on a shared keyboard; online nobody shares one.
  pair.Step(300);  // the ship glides to a stop
  const float before = Fight(pair.joiner).playerBlue->transform().local_position().x;
  hold(pair.joiner, kv::Key::L);
  EXPECT_NEAR(Fight(pair.joiner).playerBlue->transform().local_position().x, before, 1.0f);
}

TEST(OnlineBossFight, OnlyTheHostCreatesTheBossesAndTheBonusLives) {
  BossFightPair pair;
  pair.Begin();
  Boss* hostBoss = Roster(pair.host).currentBosses.front().get();
  Boss* joinerBoss = Roster(pair.joiner).currentBosses.front().get();
  ASSERT_TRUE(hostBoss && joinerBoss);
  EXPECT_TRUE(pair.host.In([&] { return hostBoss->OwnsNetworkView(); }));
  EXPECT_FALSE(pair.joiner.In([&] { return joinerBoss->OwnsNetworkView(); }));
  EXPECT_EQ(hostBoss->View()->ViewID(), joinerBoss->View()->ViewID()) << "one networked boss, two copies";
  EXPECT_EQ(Roster(pair.joiner).currentBosses.size(), 1u);
  // Each copy takes only its own device's shots; the other colour's arrive as reports.
  EXPECT_FALSE(hostBoss->ListsOpponent("Projectile_Player_B"));
  EXPECT_TRUE(hostBoss->ListsOpponent("Projectile_Player_R"));
  EXPECT_FALSE(joinerBoss->ListsOpponent("Projectile_Player_R"));
  EXPECT_TRUE(joinerBoss->ListsOpponent("Projectile_Player_B"));
  EXPECT_FLOAT_EQ(joinerBoss->maxHealth, hostBoss->maxHealth);

  auto lives = [](Device& d) {
    return d.In([] {
      int n = 0;
      for (const auto& ref : BossFightManager_Online::Instance()->currentBonusLives) n += ref ? 1 : 0;
      return n;
    });
  };
  // The joiner's timer running out spawns nothing.
  Fight(pair.joiner).bonusLifeTimer = 0.0f;
  Fight(pair.host).bonusLifeTimer = 100.0f;
  pair.Step(5);
  EXPECT_EQ(lives(pair.host), 0);
  EXPECT_EQ(lives(pair.joiner), 0);
  // The host's does, on both devices at one place.
  Fight(pair.host).bonusLifeTimer = 0.0f;
  pair.Step(5);
  ASSERT_EQ(lives(pair.host), 1);
  ASSERT_EQ(lives(pair.joiner), 1);
  EXPECT_FLOAT_EQ(Fight(pair.host).currentBonusLives.front()->transform().local_position().x,
                  Fight(pair.joiner).currentBonusLives.front()->transform().local_position().x);
}

TEST(OnlineBossFight, ReportedHitsCountOnBothDevicesEvenForAShotAlreadyGone) {
  BossFightPair pair;
  pair.Begin();
  Player_Online& red = *Fight(pair.host).playerRed;
  Player_Online& redCopy = *Fight(pair.joiner).playerRed;
  // The copy's own count-down must not swallow a report.
  redCopy.invincible = true;
  redCopy.invincibleTimer = 2.0f;
  pair.host.In([&] { red.ProjectileHitMe(0, 987654); });  // no such shot on the joiner
  pair.Step(2);
  EXPECT_EQ(Fight(pair.joiner).redLives, 2);
  EXPECT_EQ(Fight(pair.host).redLives, 3) << "the owner counts its hit itself";

  // A hit of Blue's on the boss reported to the host, for a shot the host
  // does not hold, still hurts the host's copy.
  Boss* hostBoss = Roster(pair.host).currentBosses.front().get();
  const float before = hostBoss->health;
  pair.joiner.In([&] { Fight(pair.joiner).playerBlue->ProjectileHitBoss(0, 123456); });
  pair.Step(2);
  EXPECT_LT(hostBoss->health, before);

  // A call for an object gone on the receiver is dropped, not delivered elsewhere.
  Boss* joinerBoss = Roster(pair.joiner).currentBosses.front().get();
  const int dropped = pair.joiner.In([] { return NetSession::Instance()->droppedCalls; });
  pair.joiner.world.destroy(&joinerBoss->game_object());
  pair.Step(1);
  pair.host.In([&] { hostBoss->View()->RPC("Shoot_Other", kv::RpcTarget::Others, std::vector<kv::RpcArg>{0}); });
  pair.Step(2);
  EXPECT_EQ(pair.joiner.In([] { return NetSession::Instance()->droppedCalls; }), dropped + 1);
}

TEST(OnlineBossFight, TheJoinersTurnedArenaSendsEveryShotTowardsTheBosses) {
  BossFightPair pair;
  pair.Begin();
  pair.Step(30);
  for (Device* d : {&pair.host, &pair.joiner}) {
    SCOPED_TRACE(d == &pair.host ? "host" : "joiner");
    int red = 0, blue = 0;
    for (const auto& object : d->world.objects()) {
      const Projectile* shot = object->get_component<Projectile>();
      if (shot == nullptr || shot->projectileOwner == ProjectileOwner::Boss) continue;
      // In the arena's own plane Red fires up and Blue down, however the screen is turned.
      if (shot->projectileOwner == ProjectileOwner::PlayerRed) {
        ++red;
        EXPECT_GT(shot->Up().y, 0.0f);
      } else {
        ++blue;
        EXPECT_LT(shot->Up().y, 0.0f);
      }
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
  }
  const float turn = pair.joiner.In([] { return OnlineMatch::Instance()->playground->transform().local_euler().z; });
  EXPECT_NEAR(std::abs(turn), 180.0f, 1.0f);
}

// A bonus life taken by Red on the host counts on both devices and leaves
// both fields; at full lives nobody takes one and it flies on.
TEST(OnlineBossFight, ABonusLifeTakenByItsShipsOwnerCountsOnBothDevices) {
  BossFightPair pair;
  pair.Begin();
  auto onField = [](Device& d) {
    return d.In([] {
      int n = 0;
      for (const auto& ref : BossFightManager_Online::Instance()->currentBonusLives)
        if (kv::GameObject* o = ref.get()) n += o->get_component<BonusLife>()->isActive ? 1 : 0;
      return n;
    });
  };
  auto spawnAtRed = [&] {
    const float x = Fight(pair.host).playerRed->transform().local_position().x;
    for (Device* d : {&pair.host, &pair.joiner}) d->In([&] { Fight(*d).SpawnBonusLife_Others(x, true); });
  };
  for (Device* d : {&pair.host, &pair.joiner}) Fight(*d).hasBonusLife = false;
  Fight(pair.host).playerRed->opponentTags.clear();  // out of the boss's reach
  spawnAtRed();
  pair.Step(300);
  EXPECT_EQ(Fight(pair.host).redLives, 3);
  EXPECT_EQ(Fight(pair.joiner).redLives, 3);
  EXPECT_EQ(onField(pair.host), 1) << "full lives leave the life on the field";

  for (Device* d : {&pair.host, &pair.joiner}) Fight(*d).redLives = 2;
  spawnAtRed();
  ASSERT_TRUE(pair.StepUntil([&] { return Fight(pair.host).redLives == 3 && Fight(pair.joiner).redLives == 3; }, 8.0f));
  pair.Step(2);
  EXPECT_EQ(onField(pair.host), 0);
  EXPECT_EQ(onField(pair.joiner), 0) << "the report takes the joiner's copy too";
}

TEST(OnlineBossFight, OnlyTheHostRecordsTheMatchAndTheDoubleTicketsEventPaysTwice) {
  BossFightPair pair;
  pair.host.In([] {
    Prefs::SetString("name", "Red");
    Prefs::SetString("online_teammate", "Blue");
    Prefs::SetString("online_mode", "bossfight");
  });
  pair.Begin();
  auto uploads = [](Device& d) {
    std::vector<const FakeBackend::Request*> found;
    for (const auto& r : d.backend->requests)
      if (r->Script() == "u_online_match.php") found.push_back(r.get());
    return found;
  };
  ASSERT_EQ(uploads(pair.host).size(), 1u);
  EXPECT_EQ(uploads(pair.host)[0]->Field("p1"), "Red");
  EXPECT_EQ(uploads(pair.host)[0]->Field("p2"), "Blue");
  EXPECT_EQ(uploads(pair.host)[0]->Field("mode"), "bossfight");
  EXPECT_TRUE(uploads(pair.joiner).empty());

  for (Device* d : {&pair.host, &pair.joiner}) d->In([] { EventManager::Instance()->SetDoubleTicketsOnline(); });
  Roster(pair.host).currentBosses.front()->health = 0.5f;
  ASSERT_TRUE(pair.StepUntil([&] { return Fight(pair.host).levelsWon() == 1 && Fight(pair.joiner).levelsWon() == 1; },
                             30.0f));
  const int reward = Roster(pair.host).bosses.front().ticketReward;
  EXPECT_EQ(Roster(pair.host).ticketsPaid, 2 * reward);
  EXPECT_EQ(Roster(pair.joiner).ticketsPaid, 2 * reward);
}

// The same match to its end: lost as it comes (the ships stand still under
// the boss's fire), and won through all ten levels by ships that cannot fall.
class WholeBossFight : public testing::TestWithParam<int> {};

TEST_P(WholeBossFight, EndsAlikeOnBothDevices) {
  BossFightPair pair;
  pair.Begin();
  const int lives = GetParam();
  for (Device* d : {&pair.host, &pair.joiner}) Fight(*d).redLives = Fight(*d).blueLives = lives;
  // What the lobby asks when the other player leaves: only the host of a
  // running fight plays on alone, and a finished one is left to its end screens.
  auto answers = [](Device& d, bool host) {
    return d.In([&] {
      const OnlineMatch* match = OnlineMatch::Instance();
      return std::pair{match->PlaysOnAlone(host), match->MatchOver()};
    });
  };
  EXPECT_EQ(answers(pair.host, true), std::pair(true, false));
  EXPECT_EQ(answers(pair.joiner, false), std::pair(false, false));
  const bool over =
      pair.StepUntil([&] { return Fight(pair.host).isGameOver && Fight(pair.joiner).isGameOver; }, 1800.0f);
  for (Device* d : {&pair.host, &pair.joiner}) {
    std::string bosses;
    for (const auto& b : Roster(*d).currentBosses)
      if (b) bosses += " " + std::to_string(b->health) + "/" + std::to_string(b->maxHealth);
    if (!over) ADD_FAILURE() << "level " << Fight(*d).currentLevel << " won " << Fight(*d).levelsWon() << " bosses" << bosses;
  }
  ASSERT_TRUE(over);
  EXPECT_EQ(answers(pair.host, true), std::pair(false, true));
  EXPECT_EQ(answers(pair.joiner, false), std::pair(false, true));
  BossFightManager_Online& host = Fight(pair.host);
  BossFightManager_Online& joiner = Fight(pair.joiner);
  EXPECT_EQ(host.won(), joiner.won());
  EXPECT_EQ(host.levelsWon(), joiner.levelsWon());
  EXPECT_EQ(host.redLives, joiner.redLives);
  EXPECT_EQ(host.blueLives, joiner.blueLives);
  EXPECT_EQ(Roster(pair.host).ticketsPaid, Roster(pair.joiner).ticketsPaid);
  if (lives > 3) {
    EXPECT_TRUE(host.won());
    EXPECT_EQ(host.levelsWon(), 10);
    EXPECT_GT(Roster(pair.host).ticketsPaid, 0);
  } else {
    EXPECT_FALSE(host.won());
    EXPECT_TRUE(host.redLives <= 0 || host.blueLives <= 0);
  }
}

INSTANTIATE_TEST_SUITE_P(OnlineBossFight, WholeBossFight, testing::Values(3, 100000));

}  // namespace

namespace {


int Stored(Device& d, const std::string& key) {
  return d.In([&] { return kv::StoreService::Of(d.world).get_int(key); });
}

TEST(OnlineVersus, AMatchOfDefaultWeaponsEndsAlikeOnBothDevices) {
  Pair pair;
  pair.Meet("versus");
  pair.Start(RoomType::Versus);
  for (Device* d : {&pair.host, &pair.joiner}) {
    SCOPED_TRACE(d == &pair.host ? "host" : "joiner");
    VersusManager_Online& versus = Versus(*d);
    EXPECT_EQ(d->In([] { return GameModeManager::Current(); }), &versus);
    EXPECT_TRUE(versus.inSelection);
    // Nobody touched the choice lists: both hands of both ships hold weapon 1.
    for (Player_Online* ship : {versus.playerRed.get(), versus.playerBlue.get()}) {
      ASSERT_NE(ship, nullptr);
      WeaponManager& weapons = *ship->weaponManager;
      ASSERT_TRUE(weapons.selectedVSWeapon_L && weapons.selectedVSWeapon_R);
      EXPECT_EQ(weapons.selectedVSWeapon_L->id, 1);
      EXPECT_EQ(weapons.selectedVSWeapon_R->id, 1);
    }
  }
  pair.ReadyBoth();
  ASSERT_TRUE(pair.StepUntil([&] { return Versus(pair.host).levelStarted && Versus(pair.joiner).levelStarted; }, 5.0f));
  // Only the local player's two weapons are counted.
  EXPECT_EQ(Stored(pair.host, "versus_Gun1"), 2);
  EXPECT_EQ(Stored(pair.joiner, "versus_Gun1"), 2);
  EXPECT_EQ(Stored(pair.host, "online_versus"), 1);

  // Red fires both hands whenever they are ready at a Blue that holds its
  // fire: every hit on Blue is decided on the joiner and reaches the host as
  // a report.
  const bool over = pair.StepUntil(
      [&] {
        pair.host.In([] { GameModeManager::Instance()->VersusShoot_Red(true); });
        pair.host.In([] { GameModeManager::Instance()->VersusShoot_Red(false); });
        return Versus(pair.host).over() && Versus(pair.joiner).over();
      },
      120.0f);
  ASSERT_TRUE(over);
  EXPECT_EQ(Versus(pair.host).redWon(), Versus(pair.joiner).redWon());
  EXPECT_EQ(Versus(pair.host).redLives, Versus(pair.joiner).redLives);
  EXPECT_EQ(Versus(pair.host).blueLives, Versus(pair.joiner).blueLives);
  EXPECT_TRUE(Versus(pair.host).redWon());
  EXPECT_EQ(Versus(pair.host).redLives, 3);
  EXPECT_EQ(Stored(pair.host, "versus_Plays"), 0) << "the local versus counts are not touched";
}

}  // namespace

namespace {

using namespace online_pair;

glm::vec2 ScreenAt(Device& d, const std::string& name) {
  return d.In([&] {
    kv::GameObject* object = d.world.find(name);
    EXPECT_NE(object, nullptr) << name;
    return object != nullptr ? glm::vec2(object->transform().position()) : glm::vec2(0.0f);
  });
}

// Each device shows its own ship at the bottom with its life row and its
// movement buttons under it; the right-hand button moves the ship to the right of the screen
// it is seen on, also on the joiner's turned arena.
// Both ships take their last hit in the same moment, each on its own
// device: the host's count decides, so both devices name one winner.
TEST(OnlineVersus, ADoubleKnockOutEndsAlikeOnBothDevices) {
  Pair pair;
  pair.Meet("versus");
  pair.Start(RoomType::Versus);
  pair.ReadyBoth();
  ASSERT_TRUE(pair.StepUntil([&] { return Versus(pair.host).levelStarted && Versus(pair.joiner).levelStarted; }, 5.0f));
  for (Device* d : {&pair.host, &pair.joiner}) Versus(*d).redLives = Versus(*d).blueLives = 1;
  pair.host.In([&] { Versus(pair.host).playerRed->GetHit(static_cast<BossSpecialAttack*>(nullptr)); });
  pair.joiner.In([&] { Versus(pair.joiner).playerBlue->GetHit(static_cast<BossSpecialAttack*>(nullptr)); });
  ASSERT_TRUE(pair.StepUntil([&] { return Versus(pair.host).over() && Versus(pair.joiner).over(); }, 5.0f));
  EXPECT_FALSE(Versus(pair.host).redWon()) << "the host saw Red fall first";
  EXPECT_EQ(Versus(pair.joiner).redWon(), Versus(pair.host).redWon());
  EXPECT_EQ(Versus(pair.joiner).redLives, 0);
  EXPECT_EQ(Versus(pair.joiner).blueLives, Versus(pair.host).blueLives) << "the host's count is the match's";
  // Each device has one player, whom the winner's screen faces.
  auto shown = [](Device& d) { return Versus(d).blueVictoryManager->game_object().active_in_hierarchy(); };
  EXPECT_TRUE(pair.StepUntil([&] { return shown(pair.host) && shown(pair.joiner); }, 5.0f));
  for (Device* d : {&pair.host, &pair.joiner}) {
    const kv::GameObject& screen = Versus(*d).blueVictoryManager->game_object();
    EXPECT_NEAR(screen.transform().local_euler().z, 0.0f, 1e-3f);
  }
}

TEST(OnlineBossFight, TheMovementButtonsMoveTheLocalShipAlongTheScreen) {
  BossFightPair pair;
  pair.Begin();
  pair.ClearMenus();
  for (Device* d : {&pair.host, &pair.joiner}) {
    const bool isHost = d == &pair.host;
    SCOPED_TRACE(isHost ? "host" : "joiner");
    BossFightManager_Online& fight = Fight(*d);
    Player_Online& ship = isHost ? *fight.playerRed : *fight.playerBlue;
    const std::string side = isHost ? "Online Red" : "Online Blue";
    EXPECT_EQ(d->In([&] { return d->world.find(isHost ? "Online Blue Right" : "Online Red Right"); }), nullptr)
        << "the other colour's buttons stay hidden";
    const glm::vec2 right = ScreenAt(*d, side + " Right");
    const glm::vec2 left = ScreenAt(*d, side + " Left");
    EXPECT_GT(right.x, 0.0f);
    EXPECT_LT(left.x, 0.0f);
    EXPECT_LT(right.y, 0.0f) << "at the bottom of the screen";
    EXPECT_LT(ship.transform().position().y, 0.0f) << "the own ship is at the bottom";
    EXPECT_LT(ScreenAt(*d, isHost ? "Red Lives" : "Blue Lives").y, 0.0f) << "and its life row by it";
    for (bool isRed : {true, false})
      EXPECT_EQ(d->In([&] { return LifeManager::Instance()->GetLives(isRed); }), isRed ? fight.redLives : fight.blueLives);

    kv::Input* input = d->world.service<kv::Input>();
    for (const auto& [at, sign] : {std::pair{right, 1.0f}, std::pair{left, -1.0f}}) {
      const float before = ship.transform().position().x;
      input->queue_touch_down(0, at);
      pair.Step(40);
      input->queue_touch_up(0, at);
      pair.Step(120);  // the ship glides to a stop
      EXPECT_GT((ship.transform().position().x - before) * sign, 50.0f);
    }
  }
}

// Each player readies with its own button; the local player's shoot buttons
// fire its own versus hands and show their cooldown; the life rows, each by its ship, follow the hits on both devices.
TEST(OnlineVersus, TheLocalButtonsReadyAndFireAndTheLifeRowsFollowTheHits) {
  Pair pair;
  pair.Meet("versus");
  pair.Start(RoomType::Versus);
  pair.ClearMenus();
  // Each player readies with its own button, upright at the bottom; the host
  // waits for Blue until the joiner is ready too.
  // Each chooses its own weapons first: a tap on the joiner's left hand
  // moves Blue's left weapon on, on both devices; Blue's right keeps weapon 1.
  const glm::vec2 blueLeftHand = ScreenAt(pair.joiner, "Blue Online Versus Left");
  EXPECT_LT(blueLeftHand.y, 100.0f) << "above the ready button, upright";
  pair.joiner.In([&] { pair.joiner.world.service<kv::Input>()->tap(blueLeftHand); });
  pair.Step(10);
  const int chosen = Versus(pair.joiner).playerBlue->weaponManager->selectedVSWeapon_L->id;
  EXPECT_NE(chosen, 1);
  EXPECT_EQ(Versus(pair.host).playerBlue->weaponManager->selectedVSWeapon_L->id, chosen);
  EXPECT_EQ(Versus(pair.host).playerBlue->weaponManager->selectedVSWeapon_R->id, 1);
  EXPECT_FALSE(Versus(pair.host).blueWeaponPanel->game_object().active_in_hierarchy()) << "the host shows only Red's panel";
  EXPECT_TRUE(Versus(pair.host).redWeaponPanel->game_object().active_in_hierarchy());

  const glm::vec2 hostReady = ScreenAt(pair.host, "Online Ready Red");
  const glm::vec2 joinerReady = ScreenAt(pair.joiner, "Online Ready Blue");
  for (const glm::vec2& at : {hostReady, joinerReady}) EXPECT_LT(at.y, 0.0f);
  EXPECT_FLOAT_EQ(Versus(pair.joiner).blueReadyButton->transform().euler().z, 0.0f);
  pair.host.In([&] { pair.host.world.service<kv::Input>()->tap(hostReady); });
  pair.Step(10);
  EXPECT_TRUE(Versus(pair.host).redReady);
  EXPECT_FALSE(Versus(pair.host).redReadyButton->active_self());
  EXPECT_TRUE(Versus(pair.host).waitingForBlue->active_self());
  EXPECT_LT(ScreenAt(pair.host, "Waiting For Blue").y, 0.0f);
  pair.joiner.In([&] { pair.joiner.world.service<kv::Input>()->tap(joinerReady); });
  ASSERT_TRUE(pair.StepUntil([&] { return Versus(pair.host).levelStarted && Versus(pair.joiner).levelStarted; }, 5.0f));
  EXPECT_FALSE(Versus(pair.host).waitingForBlue->active_self());

  auto livesOf = [](Device& d, bool isRed) { return d.In([&] { return LifeManager::Instance()->GetLives(isRed); }); };
  for (Device* d : {&pair.host, &pair.joiner}) {
    const bool isHost = d == &pair.host;
    SCOPED_TRACE(isHost ? "host" : "joiner");
    EXPECT_EQ(livesOf(*d, true), 3);
    EXPECT_EQ(livesOf(*d, false), 3);
    const float ownRow = ScreenAt(*d, isHost ? "Red Lives" : "Blue Lives").y;
    const float otherRow = ScreenAt(*d, isHost ? "Blue Lives" : "Red Lives").y;
    EXPECT_LT(ownRow, 0.0f);
    EXPECT_GT(otherRow, 0.0f);
    EXPECT_EQ(d->In([&] { return d->world.find(isHost ? "Blue Shoot Left" : "Red Shoot Left"); }), nullptr)
        << "only the local colour's shoot buttons are shown";
  }

  // The joiner's left button fires Blue's left hand and starts its cooldown.
  VersusManager_Online& joinerVersus = Versus(pair.joiner);
  Weapon_VS& blueLeft = *joinerVersus.playerBlue->weaponManager->selectedVSWeapon_L;
  const VersusManager_Online::Cooldown& display = joinerVersus.cooldowns[2];
  ASSERT_TRUE(pair.StepUntil([&] { return display.ready->text == "Shoot!"; }, 5.0f)) << "the hand reloads";
  EXPECT_TRUE(display.text->text.empty());
  const glm::vec2 blueButton = ScreenAt(pair.joiner, "Blue Shoot Left");
  EXPECT_LT(blueButton.y, 0.0f);
  EXPECT_LT(blueButton.x, 0.0f);
  pair.joiner.In([&] { pair.joiner.world.service<kv::Input>()->tap(blueButton); });
  pair.Step(5);
  EXPECT_LT(blueLeft.reloadCounter, 0.2f) << "the hand fired";
  EXPECT_FALSE(display.text->text.empty()) << "the seconds left are shown";
  EXPECT_GT(display.image->fill_amount, 0.5f);
  EXPECT_EQ(display.ready->text, "");

  // Red, on the host, taps its left button whenever it is ready until Blue
  // is hit; the joiner decides the hit and the host hears of it.
  const glm::vec2 redButton = ScreenAt(pair.host, "Red Shoot Left");
  const bool hit = pair.StepUntil(
      [&] {
        pair.host.In([&] { pair.host.world.service<kv::Input>()->tap(redButton); });
        pair.Step();
        return livesOf(pair.host, false) < 3 && livesOf(pair.joiner, false) < 3;
      },
      30.0f);
  ASSERT_TRUE(hit);
  for (Device* d : {&pair.host, &pair.joiner}) {
    // Blue's earlier shot may have caught Red as well: each row shows its
    // colour's count.
    EXPECT_EQ(livesOf(*d, false), Versus(*d).blueLives);
    EXPECT_EQ(livesOf(*d, true), Versus(*d).redLives);
  }
}

}  // namespace
