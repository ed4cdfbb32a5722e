#pragma once
// The command line of korvane-rooms:
//   korvane-rooms --listen ADDR:PORT [--max-rooms N] [--max-peers N]
//                 [--max-peers-per-address N]
//                 [--peer-timeout-ms N] [--hello-timeout-ms N]
//                 [--message-rate N] [--message-burst N]
//                 [--log-level error|warn|info|debug]
//                 [--directory redis://HOST:PORT --advertise HOST:PORT
//                  [--directory-ttl-ms N] [--directory-prefix P]]
//   korvane-rooms probe --server HOST:PORT [--rounds N]
//                       [--directory redis://HOST:PORT [--directory-prefix P]]

#include <string>

#include "rooms/probe.h"
#include "rooms/room_server.h"

namespace kv::rooms {

struct CommandLine {
  enum class Mode { Serve, Probe, Exit } mode = Mode::Serve;
  ServerConfig server;
  ProbeOptions probe;
  int exit_code = 0;    // for Mode::Exit
  std::string output;   // help text or the one-line error, for Mode::Exit
};

CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace kv::rooms
