#pragma once
// The probe of a running korvane-rooms: two clients meet in a room, create an
// object, call each other, hand the object over and leave again.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/enet_support.h"

namespace kv::rooms {

struct ProbeOptions {
  net::HostPort server;
  int rounds = 200;  // remote-call round trips measured
  std::chrono::milliseconds step_timeout{3000};
  // Set: also checks the lobby directory in Redis, and that the server is
  // listed there under the address probed.
  std::optional<std::string> directory;  // redis://HOST:PORT
  std::string directory_prefix = "korvane-rooms:";
};

struct ProbeResult {
  bool ok = false;
  std::vector<std::string> failed;  // names of the steps that failed
  double rtt_median_us = 0.0;
  double rtt_p99_us = 0.0;
  int round_trips = 0;
  // With a directory: whether Redis answered, its nodes (address to rooms)
  // and what went wrong.
  bool directory_checked = false;
  bool directory_ok = false;
  std::map<std::string, std::size_t> directory_nodes;
  std::string directory_error;

  // One line of JSON: ok, failed, rtt_median_us, rtt_p99_us, round_trips,
  // and with a directory "directory": {ok, nodes, error}.
  std::string json() const;
};

ProbeResult run_probe(const ProbeOptions& options);

}  // namespace kv::rooms
