// korvane-rooms: serves rooms, or probes a running server.

#include <csignal>
#include <cstdio>

#include "rooms/probe.h"
#include "rooms/room_server.h"
#include "rooms/rooms_cli.h"

namespace {

// Null except while run() is being served, so a signal outside that span finds nothing to stop. A
// handler gets no user argument, hence the global.
kv::rooms::RoomServer* g_server = nullptr;

extern "C" void on_signal(int) {
  if (g_server) g_server->request_stop();
}

}  // namespace

int main(int argc, char** argv) {
  const kv::rooms::CommandLine cli = kv::rooms::parse_command_line(argc, argv);
  switch (cli.mode) {
    case kv::rooms::CommandLine::Mode::Exit:
      // Help carries exit code 0 and goes to stdout; a command-line error carries 2 and goes to
      // stderr.
      std::fprintf(cli.exit_code == 0 ? stdout : stderr, "%s\n", cli.output.c_str());
      return cli.exit_code;
    case kv::rooms::CommandLine::Mode::Probe: {
      const kv::rooms::ProbeResult result = kv::rooms::run_probe(cli.probe);
      std::printf("%s\n", result.json().c_str());
      return result.ok ? 0 : 1;
    }
    case kv::rooms::CommandLine::Mode::Serve: break;
  }

  kv::rooms::RoomServer server(cli.server);
  if (!server.start()) {
    std::fprintf(stderr, "korvane-rooms: %s\n", server.error().c_str());
    return 1;
  }
  // Set before the handlers are installed, so the first signal they catch already reaches the
  // server.
  g_server = &server;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  server.run();
  g_server = nullptr;
  return 0;
}
