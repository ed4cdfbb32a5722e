/*
 * Turns the arguments into a CommandLine that tells the caller to exit with a text, probe a server
 * or serve. CLI11 fills local variables that already hold the defaults and checks single values;
 * the code after the parse checks addresses and options that depend on each other, then copies the
 * locals into the probe or server settings. Nothing is printed here and the process is not ended:
 * help and errors travel back in the result.
 */
#include "rooms/rooms_cli.h"

#include <map>

#include <CLI/CLI.hpp>

namespace kv::rooms {
namespace {

// Shared by parse errors and the checks made by hand, so that bad usage gives exit code 2 and the
// same prefix either way.
CommandLine fail(const std::string& why) {
  CommandLine c;
  c.mode = CommandLine::Mode::Exit;
  c.exit_code = 2;
  c.output = "korvane-rooms: " + why;
  return c;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CLI::App app{"korvane-rooms: the real-time room service of Korvane", "korvane-rooms"};
  std::string listen;
  std::size_t max_rooms = 1000;
  std::size_t max_peers = 4000;
  // Taken from ServerConfig, so this default follows the struct. Defaults written as numbers here,
  // such as the peer timeout, overwrite the struct's own, so changing only the struct has no
  // effect on the command line.
  std::size_t max_peers_per_address = ServerConfig{}.max_peers_per_address;
  int peer_timeout_ms = 10000;
  int hello_timeout_ms = 5000;
  double rate = 300.0;
  double burst = 600.0;
  std::string log_level = "info";
  std::string directory, advertise, directory_prefix = DirectoryConfig{}.prefix;
  int directory_ttl_ms = 3000;
  app.add_option("--listen", listen, "address and port to serve on, e.g. 127.0.0.1:5055");
  app.add_option("--max-rooms", max_rooms, "most rooms at once")->check(CLI::Range(1, 1000000));
  // With the 64 spare slots the server adds, 4000 players make 4064 peers, which stays under
  // ENet's limit of 4095 for one host.
  app.add_option("--max-peers", max_peers, "most players connected at once")
      ->check(CLI::Range(1, 4000));
  app.add_option("--max-peers-per-address", max_peers_per_address,
                 "most connections from one IP address")
      ->check(CLI::Range(1, 4000));
  app.add_option("--peer-timeout-ms", peer_timeout_ms, "drop a peer silent for this long")
      ->check(CLI::Range(100, 600000));
  app.add_option("--hello-timeout-ms", hello_timeout_ms, "drop a peer that does not say hello")
      ->check(CLI::Range(100, 600000));
  app.add_option("--message-rate", rate, "messages per second a peer may send")
      ->check(CLI::Range(1.0, 1e6));
  app.add_option("--message-burst", burst, "messages a peer may send at once")
      ->check(CLI::Range(1.0, 1e7));
  app.add_option("--log-level", log_level, "error, warn, info or debug")
      ->check(CLI::IsMember({"error", "warn", "info", "debug"}));

  app.add_option("--directory", directory,
                 "redis://HOST:PORT of the lobby directory shared by several nodes");
  app.add_option("--advertise", advertise, "HOST:PORT where clients reach this node (with --directory)");
  app.add_option("--directory-ttl-ms", directory_ttl_ms,
                 "how long the directory keeps this node's rooms without a refresh")
      ->check(CLI::Range(500, 600000));
  // In a CLI11 check an empty string means the value is accepted, and other text is the error
  // shown.
  app.add_option("--directory-prefix", directory_prefix, "start of every Redis key of the directory")
      ->check([](const std::string& p) { return p.empty() || p.size() > 64 ? "1 to 64 bytes" : ""; });

  CLI::App* probe = app.add_subcommand("probe", "check a running server end to end");
  std::string server;
  int rounds = 200;
  probe->add_option("--server", server, "HOST:PORT of the server")->required();
  probe->add_option("--rounds", rounds, "remote-call round trips to time")
      ->check(CLI::Range(1, 100000));
  // The subcommand has variables of its own, apart from the server options of the same names. The
  // prefix starts from the same default as a node's, so a probe without the option looks where a
  // default node publishes.
  std::string probe_directory, c_probe_prefix = DirectoryConfig{}.prefix;
  probe->add_option("--directory", probe_directory, "redis://HOST:PORT: also check the lobby directory");
  probe->add_option("--directory-prefix", c_probe_prefix, "start of every Redis key of the directory");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first, or asking for help would
    // end as an error with code 2.
    CommandLine c;
    c.mode = CommandLine::Mode::Exit;
    c.output = app.help();
    return c;
  } catch (const CLI::ParseError& e) {
    return fail(e.what());
  }

  CommandLine c;
  // Server options given before the subcommand are still parsed and range-checked, but the probe
  // does not use them.
  if (probe->parsed()) {
    auto where = net::parse_host_port(server);
    if (!where) return fail("--server: expected HOST:PORT, got \"" + server + "\"");
    c.mode = CommandLine::Mode::Probe;
    c.probe.server = *where;
    c.probe.rounds = rounds;
    if (!probe_directory.empty()) {
      // Parsed only to reject a bad address early; the probe options keep the text itself. Without
      // a directory the optional stays unset and the prefix is not passed on.
      if (!redis::parse_address(probe_directory)) return fail("--directory: expected redis://HOST:PORT");
      c.probe.directory = probe_directory;
      c.probe.directory_prefix = c_probe_prefix;
    }
    return c;
  }
  // Checked by hand because marking the option as required in CLI11 would demand it for the probe
  // as well.
  if (listen.empty()) return fail("--listen ADDR:PORT is required");
  auto where = net::parse_host_port(listen, true);
  if (!where) return fail("--listen: expected ADDR:PORT, got \"" + listen + "\"");
  static const std::map<std::string, net::LogLevel> kLevels{
      {"error", net::LogLevel::Error}, {"warn", net::LogLevel::Warn},
      {"info", net::LogLevel::Info}, {"debug", net::LogLevel::Debug}};
  c.server.listen = *where;
  c.server.authority.max_rooms = max_rooms;
  c.server.authority.max_players = max_peers;
  c.server.authority.message_rate = rate;
  c.server.authority.message_burst = burst;
  c.server.authority.hello_timeout = std::chrono::milliseconds(hello_timeout_ms);
  c.server.peer_timeout = std::chrono::milliseconds(peer_timeout_ms);
  c.server.max_peers_per_address = max_peers_per_address;
  // at() cannot throw here: the option check admits just the four names in the map, and the
  // default is one of them. A new level has to be added to both.
  c.server.log_level = kLevels.at(log_level);
  // True when exactly one of the two is given: a directory needs an address to list, and an
  // address needs a directory to be listed in.
  if (directory.empty() != advertise.empty()) return fail("--directory and --advertise go together");
  if (!directory.empty()) {
    DirectoryConfig d;
    const auto redis = redis::parse_address(directory);
    if (!redis) return fail("--directory: expected redis://HOST:PORT, got \"" + directory + "\"");
    const auto where = net::parse_host_port(advertise, true);
    if (!where) return fail("--advertise: expected HOST:PORT, got \"" + advertise + "\"");
    d.redis = *redis;
    d.advertise = *where;
    // The refresh interval follows from this: the default 3000 ms would give 750 and is capped at
    // 500, while the lowest allowed value, 500 ms, gives 125.
    d.ttl = std::chrono::milliseconds(directory_ttl_ms);
    d.prefix = directory_prefix;
    // Refreshed well within its time-to-live, so one late refresh loses nothing.
    d.interval = std::min(std::chrono::milliseconds(500), d.ttl / 4);
    c.server.directory = d;
  }
  return c;
}

}  // namespace kv::rooms
