// Several korvane-rooms nodes meeting in one lobby through the directory in
// the throw-away Redis of the tests: rooms of every node listed, joins sent
// on to the node that holds the room, dead nodes dropping out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "room_rig.h"

namespace kv::test {
namespace {

redis::Address test_redis() {
  std::ifstream in(KORVANE_TEST_REDIS_URL_FILE);
  std::string url;
  std::getline(in, url);
  const auto address = redis::parse_address(url);
  EXPECT_TRUE(address) << "no Redis: the CTest fixture backend_redis did not start one";
  return address.value_or(redis::Address{"127.0.0.1", 1});
}

std::string unique_prefix() {
  static std::atomic<int> n{0};
  return "rooms-test:" + std::to_string(::getpid()) + ":" + std::to_string(n++) + ":";
}

rooms::ServerConfig node_config(const std::string& prefix, std::chrono::milliseconds ttl = 1500ms) {
  rooms::ServerConfig c;
  rooms::DirectoryConfig d;
  d.redis = test_redis();
  d.prefix = prefix;
  d.advertise = {"127.0.0.1", 0};
  d.ttl = ttl;
  d.interval = 100ms;
  c.directory = d;
  return c;
}

// Players of several nodes, polled together.
struct Nodes {
  std::vector<std::unique_ptr<Player>> players;

  Player& connect(const std::string& nickname, std::uint16_t port) {
    auto p = std::make_unique<Player>();
    p->client = std::make_unique<EnetRoomClient>();
    p->client->set_listener(&p->ear);
    RoomClientSettings s;
    s.port = port;
    s.transform_send_rate = 1e6;
    p->client->connect(nickname, s);
    players.push_back(std::move(p));
    Player& player = *players.back();
    EXPECT_TRUE(pump_until([&] { return player.ear.connected; })) << nickname;
    player->join_lobby();
    EXPECT_TRUE(pump_until([&] { return player.ear.joined_lobby > 0; })) << nickname;
    return player;
  }
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      for (auto& p : players) p->client->poll();
      if (done()) return true;
      std::this_thread::sleep_for(200us);
    }
    return done();
  }
};

bool lists(const Player& p, const std::string& room) {
  const auto rooms = p.client->room_list();
  return std::any_of(rooms.begin(), rooms.end(), [&](const RoomInfo& r) { return r.name == room; });
}

TEST(RoomNodes, ARoomOfOneNodeIsListedJoinedAndPlayedThroughAnother) {
  const std::string prefix = unique_prefix();
  ServerThread node1(node_config(prefix)), node2(node_config(prefix));
  ASSERT_TRUE(node1.ok() && node2.ok());
  Nodes nodes;
  Player& anna = nodes.connect("Anna", node1.port());
  Player& bob = nodes.connect("Bob", node2.port());
  // The lobby's players-online count is the whole service's.
  EXPECT_TRUE(nodes.pump_until([&] { return anna->players_online() == 2 && bob->players_online() == 2; }))
      << anna->players_online() << " " << bob->players_online();

  RoomOptions options;
  options.custom_properties = {{"roomtype", "0"}, {"version", "1000"}, {"seed", "7"}};
  options.lobby_properties = {"roomtype", "version"};
  ASSERT_TRUE(anna->create_room("Anna's room", options));
  ASSERT_TRUE(nodes.pump_until([&] { return anna.ear.joined_room && lists(bob, "Anna's room"); }));
  const auto seen = bob.ear.last_update("Anna's room");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->player_count, 1);
  EXPECT_EQ(seen->custom_properties, (RoomProperties{{"roomtype", "0"}, {"version", "1000"}}));
  // A name held on another node is taken on this one too.
  Player& carl = nodes.connect("Carl", node2.port());
  ASSERT_TRUE(nodes.pump_until([&] { return lists(carl, "Anna's room"); }));
  carl->create_room("Anna's room", options);
  ASSERT_TRUE(nodes.pump_until([&] { return !carl.ear.create_failed.empty(); }));
  EXPECT_EQ(carl.ear.create_failed[0].first, static_cast<int>(RoomError::NameTaken));

  // Bob's join goes to node 1; the game sees the join and nothing else.
  ASSERT_TRUE(bob->join_room("Anna's room"));
  ASSERT_TRUE(nodes.pump_until([&] { return bob.ear.joined_room && !anna.ear.entered.empty(); }));
  EXPECT_EQ(bob.ear.order, (std::vector<std::string>{"connected", "joined_lobby", "joined_room"}));
  EXPECT_TRUE(bob->is_connected());
  ASSERT_NE(bob->current_room(), nullptr);
  EXPECT_EQ(bob->current_room()->custom_properties.at("seed"), "7");
  ASSERT_EQ(bob->current_room()->players.size(), 2u);
  EXPECT_EQ(bob->current_room()->players[0].nickname, "Anna");
  EXPECT_EQ(anna.ear.entered[0].nickname, "Bob");

  // The room protocol across the hop: an object, calls both ways, a transform.
  const ViewId view = anna->instantiate("PlayerManager", glm::vec3(1, 2, 0), glm::quat(1, 0, 0, 0));
  ASSERT_NE(view, 0);
  ASSERT_TRUE(nodes.pump_until([&] { return !bob.ear.created_objects.empty(); }));
  EXPECT_EQ(bob.ear.created_objects[0].view_id, view);
  const RpcArg arg = std::int32_t{5};
  ASSERT_TRUE(bob->remote_call(view, "Shoot_Other", RpcTarget::Others, {&arg, 1}));
  ASSERT_TRUE(nodes.pump_until([&] { return !anna.ear.calls.empty(); }));
  EXPECT_EQ(anna.ear.calls[0].sender, bob->local_player().id);
  ASSERT_TRUE(anna->remote_call(view, "Shoot_Other", RpcTarget::Others, {&arg, 1}));
  ASSERT_TRUE(nodes.pump_until([&] { return !bob.ear.calls.empty(); }));
  ASSERT_TRUE(anna->set_transform(view, glm::vec3(3, 4, 0), glm::quat(1, 0, 0, 0)));
  ASSERT_TRUE(nodes.pump_until([&] {
    const auto o = bob->find_object(view);
    return o && o->position == glm::vec3(3, 4, 0);
  }));

  // The full room is listed as such on node 2, and a third player is refused there.
  ASSERT_TRUE(nodes.pump_until([&] {
    const auto u = carl.ear.last_update("Anna's room");
    return u && u->player_count == 2;
  }));
  carl->join_room("Anna's room");
  ASSERT_TRUE(nodes.pump_until([&] { return !carl.ear.join_failed.empty(); }));
  EXPECT_EQ(carl.ear.join_failed[0].first, static_cast<int>(RoomError::RoomFull));

  // Leaving puts Bob back in a lobby, on the node he is on now.
  ASSERT_TRUE(bob->leave_room());
  ASSERT_TRUE(nodes.pump_until([&] { return bob.ear.left_room == 1 && bob.ear.joined_lobby == 2; }));
  EXPECT_FALSE(bob.ear.disconnected);
}

TEST(RoomNodes, ADeadNodesRoomsLeaveTheOtherLobbiesWithinTheirTimeToLive) {
  const std::string prefix = unique_prefix();
  const redis::Address redis = test_redis();
  // Node 1 is a process of its own, so it can die without a word.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 2);
    const std::string directory = "redis://" + redis.describe();
    const std::string prefix_env = prefix;
    ::execl(KORVANE_ROOMS_BIN, KORVANE_ROOMS_BIN, "--listen", "127.0.0.1:0", "--directory", directory.c_str(),
            "--advertise", "127.0.0.1:0", "--directory-ttl-ms", "1500", "--directory-prefix", prefix_env.c_str(),
            nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string log;
  std::uint16_t port = 0;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (port == 0 && std::chrono::steady_clock::now() < until) {
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    log.append(buf, static_cast<std::size_t>(n));
    if (const auto at = log.find("listening on 127.0.0.1:"); at != std::string::npos) {
      port = static_cast<std::uint16_t>(std::stoi(log.substr(at + 23)));
    }
  }
  ASSERT_NE(port, 0) << log;

  ServerThread node2(node_config(prefix));
  ASSERT_TRUE(node2.ok());
  Nodes nodes;
  Player& anna = nodes.connect("Anna", port);
  Player& bob = nodes.connect("Bob", node2.port());
  ASSERT_TRUE(anna->create_room("Doomed", {}));
  ASSERT_TRUE(nodes.pump_until([&] { return lists(bob, "Doomed"); }));

  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(out[0]);
  const auto killed = std::chrono::steady_clock::now();
  // Sent on to the dead node before its rooms expire: the join fails and the
  // game hears it has lost the service, with no hang.
  auto late = std::make_unique<Player>();
  late->client = std::make_unique<EnetRoomClient>();
  late->client->set_listener(&late->ear);
  RoomClientSettings s;
  s.port = node2.port();
  s.connect_timeout = 300ms;
  ASSERT_TRUE(late->client->connect("Late", s));
  ASSERT_TRUE(nodes.pump_until([&] {
    late->client->poll();
    return late->ear.connected;
  }));
  ASSERT_TRUE(late->client->join_room("Doomed"));
  ASSERT_TRUE(nodes.pump_until([&] {
    late->client->poll();
    return late->ear.disconnected.has_value();
  }));
  ASSERT_EQ(late->ear.join_failed.size(), 1u);
  EXPECT_EQ(*late->ear.disconnected, DisconnectCause::ConnectFailed);
  ASSERT_TRUE(nodes.pump_until([&] { return !lists(bob, "Doomed"); }, 5s));
  const auto gone_after = std::chrono::steady_clock::now() - killed;
  // The time-to-live, and a refresh of node 2's view of the directory.
  EXPECT_LT(gone_after, 1500ms + 500ms);
  const auto last = bob.ear.last_update("Doomed");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->removed_from_list);
}

TEST(RoomNodes, TheProbeChecksTheDirectoryToo) {
  const std::string prefix = unique_prefix();
  ServerThread node(node_config(prefix));
  ASSERT_TRUE(node.ok());
  auto probe = [&](const std::string& directory) {
    const std::string cmd = std::string(KORVANE_ROOMS_BIN) + " probe --rounds 5 --server 127.0.0.1:" +
                            std::to_string(node.port()) + " --directory " + directory + " --directory-prefix " +
                            prefix;
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? ::pclose(p) : -1;
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  const auto [ok_status, ok_line] = probe("redis://" + test_redis().describe());
  EXPECT_EQ(ok_status, 0) << ok_line;
  // The probe's own room may still be listed: the count is left open.
  EXPECT_NE(ok_line.find(R"("directory":{"nodes":{"127.0.0.1:)" + std::to_string(node.port()) + R"(":)"),
            std::string::npos)
      << ok_line;
  EXPECT_NE(ok_line.find(R"(},"ok":true})"), std::string::npos) << ok_line;
  // A Redis that does not answer fails the probe and says why.
  const auto [bad_status, bad_line] = probe("redis://127.0.0.1:1");
  EXPECT_EQ(bad_status, 1) << bad_line;
  EXPECT_NE(bad_line.find(R"("failed":["directory"])"), std::string::npos) << bad_line;
  EXPECT_NE(bad_line.find("cannot reach Redis"), std::string::npos) << bad_line;
}

TEST(RoomNodes, ANodeWithoutItsDirectoryDoesNotStart) {
  rooms::ServerConfig c = node_config(unique_prefix());
  c.directory->redis = {"127.0.0.1", 1};
  ServerThread node(c);
  EXPECT_FALSE(node.ok());
  EXPECT_NE(node.server().error().find("room directory"), std::string::npos) << node.server().error();
}

}  // namespace
}  // namespace kv::test
