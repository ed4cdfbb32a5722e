// korvane: the game. Parses the command line, opens the saved data, loads
// the content, builds the world and runs it in a window or headless.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "app/app_options.h"
#include "app/content_files.h"
#include "backend/BackendTransport.h"
#include "engine/audio_service.h"
#include "engine/device.h"
#include "engine/device_service.h"
#include "engine/drawing_setup.h"
#include "engine/enet_room_client.h"
#include "engine/log.h"
#include "engine/sdl/audio_device.h"
#include "engine/sdl/front_end.h"
#include "engine/settings.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "bot/Autoplay.h"
#include "editor/CreationText.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"
#include "scenes/match_content.h"
#include "services/FreedesktopNotifier.h"
#include "services/StoredNotificationService.h"
#include "shell/Manager.h"
#include "shell/StoredKeys.h"

namespace {

constexpr int kUsageError = 2;

// SIGTERM or SIGINT in a headless run: the frame loop stops after the frame
// it is in, so the store is flushed on the way out. The window has SDL's.
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void on_stop_signal(int) { g_stop_signal = 1; }

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\n", message.c_str());
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kv::app::ParseResult parsed = kv::app::parse_command_line(args);
  if (parsed.exit_code >= 0) {
    std::fprintf(parsed.exit_code == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
    return parsed.exit_code;
  }
  const kv::app::AppOptions& options = parsed.options;
  // Every value is checked before anything is opened or created.
  korvane::SceneChoice choice;
  choice.sandbox = options.sandbox;
  choice.bossPreview = options.boss_preview;
  if (std::string why = korvane::CheckSceneChoice(choice); !why.empty()) return fail(why);
  // From the start, so that a signal while the content loads ends the run
  // at its first frame as well.
  if (options.headless) install_stop_signals();

  kv::Settings settings;
  if (!options.settings_file.empty()) {
    kv::SettingsResult loaded = kv::Settings::load(options.settings_file);
    if (!loaded) return fail(loaded.error);
    settings = loaded.settings;
  }
  // A run given no backend, by flag or settings file, uses none: its requests
  // go nowhere and fail quietly, instead of retrying a default address.
  const bool no_backend =
      options.backend_url.empty() && settings.backend_base_address == kv::Settings{}.backend_base_address;
  if (!options.backend_url.empty()) {
    if (std::string why = kv::Settings::check_base_address(options.backend_url); !why.empty())
      return fail("--backend: " + why);
    // Our server also answers the advert options, so a settings file that
    // leaves that address at its default follows the backend.
    if (settings.ads_options_base_address == kv::Settings{}.ads_options_base_address)
      settings.ads_options_base_address = options.backend_url;
    settings.backend_base_address = options.backend_url;
  }
  if (!options.rooms_address.empty()) {
    if (std::string why = kv::Settings::check_rooms_address(options.rooms_address); !why.empty())
      return fail("--rooms: " + why);
    settings.rooms_address = options.rooms_address;
  }

  kv::DataDirectoryResult data_dir = kv::data_directory(options.data_dir);
  if (!data_dir) return fail(data_dir.error);
  const std::filesystem::path store_file = data_dir.path / kv::Store::kFileName;
  // With frames to play first, the dump comes after the run.
  const bool dump_after_run = options.dump_store && options.frames.has_value();
  if (options.dump_store && !dump_after_run) {
    // Read-only, so a dump beside a running game changes nothing; a player
    // who never played has an empty store, not an error.
    if (!std::filesystem::exists(store_file)) return 0;
    kv::StoreOpenResult readable = kv::Store::open_read_only(store_file);
    if (!readable) return fail(readable.error);
    kv::dump_store(*readable.store, std::cout);
    return 0;
  }
  // A broken installation is reported before the player's data is touched.
  const std::filesystem::path content_dir = korvane::DefaultDataDir();
  if (const std::vector<std::string> missing = kv::app::check_content_files(content_dir); !missing.empty()) {
    for (const std::string& e : missing) std::fprintf(stderr, "korvane: %s\n", e.c_str());
    return kUsageError;
  }
  kv::StoreOpenResult opened = kv::Store::open(store_file);
  if (!opened) return fail(opened.error);

  kv::World world;
  if (options.seed) world.random().set_seed(*options.seed);
  world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
  kv::DeviceIdResult device_id = kv::load_device_id(data_dir.path);
  if (!device_id.error.empty()) return fail(device_id.error);
  auto& device = world.add_service(std::make_unique<kv::DeviceService>(kv::Device(device_id.id)));
  world.add_service(std::make_unique<kv::SettingsService>(settings));
  if (no_backend) BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
  // Sprites, interface animations and input; content errors name their file.
  const std::vector<std::string> content_errors = kv::install_drawing(world, content_dir);
  if (!content_errors.empty()) {
    for (const std::string& e : content_errors) std::fprintf(stderr, "korvane: %s\n", e.c_str());
    return kUsageError;
  }

  // Sound is synthesized at start; only the window plays it on a device.
  if (std::string error = kv::AudioService::install(world, content_dir); !error.empty()) return fail(error);
  if (!options.headless) {
    kv::AudioService& audio = kv::AudioService::Of(world);
    auto speaker = std::make_shared<kv::sdl::AudioDevice>(audio.mixer());
    audio.set_output(speaker, [out = speaker.get()](double seconds) { out->update(seconds); });
  }
  auto rooms_client = std::make_unique<kv::EnetRoomClient>();
  if (!options.rooms_faults.empty()) {
    std::string why;
    rooms_client->set_faults(kv::net::FaultInjector::parse(options.rooms_faults, why));
  }
  RoomConnection::Install(world, std::move(rooms_client));
  // Notifications that fall due while a window runs go to the desktop;
  // a headless run only logs them.
  if (!options.headless)
    world.add_service<kv::NotificationService>(std::make_unique<kv::StoredNotificationService>(
        world, std::make_unique<kv::FreedesktopNotifier>()));
  Manager::RunOnStart(world);

  choice.askConsent = !options.headless || !options.autoplay.empty();
  korvane::RegisterGameScenes(world, choice);
  if (!options.autoplay.empty()) {
    AutoplayConfig autoplay;
    std::string why;
    if (!ParseAutoplay(options.autoplay, options.players, options.difficulty, options.autoplay_skill, &autoplay, &why)) return fail(why);
    // NOTE: without --seed the bot flies ship 1 with the gun, as the
    // campaign benchmarks expect; a seed draws its loadout reproducibly.
    autoplay.pickLoadout = options.seed.has_value();
    autoplay.ship = options.autoplay_ship;
    autoplay.weapon = options.autoplay_weapon;
    autoplay.onlineMode = options.online_mode;
    if (!options.creation.empty() && !CreationText::Parse(options.creation, &why)) return fail("--creation: " + why);
    autoplay.creation = options.creation;
    InstallAutoplay(world, autoplay);
  }

  int status = 0;
  // Content is read as scenes are built; a bad file ends the run naming it.
  try {
    world.load_scene_now(0);
    if (options.headless) {
      const float dt = options.fixed_dt.value_or(1.0f / 60.0f);
      // NOTE: an online run keeps to the wall clock, as its partner and the
      // room service do; any other headless run goes as fast as it can.
      const bool paced = options.autoplay.rfind("online-", 0) == 0;
      auto next_frame = std::chrono::steady_clock::now();
      for (long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (paced) {
          next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(dt));
          std::this_thread::sleep_until(next_frame);
        }
        world.step(dt);
        if (world.quit_requested() || device.device().quit_requested() || g_stop_signal != 0) break;
      }
      if (!options.screenshot.empty()) {
        std::string error;
        if (!kv::sdl::render_offscreen(world, options.screenshot, {}, &error)) {
          kv::log_error("screenshot: {}", error);
          status = 1;
        }
      }
    } else {
      kv::sdl::WindowOptions window;
      window.frames = options.frames.value_or(0);
      window.fixed_dt = options.fixed_dt.value_or(0.0f);
      window.screenshot = options.screenshot;
      window.font_path = settings.font;
      status = kv::sdl::run_window(world, window);
    }
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  // The partner of an online match hears of the quit at once, not at the
  // service's time-out.
  if (RoomConnection* rooms = RoomConnection::In(world)) rooms->Disconnect();
  device.device().run_quit_handlers();
  if (!options.summary.empty()) {
    std::string why;
    if (world.service<Autoplay>() == nullptr) InstallAutoplay(world, AutoplayConfig{"none", 0, false});
    if (!WriteAutoplaySummary(world, options.summary, &why)) {
      kv::log_error("summary: {}", why);
      status = 1;
    }
  }
  if (auto* store = world.service<kv::StoreService>()) {
    store->store().flush();
    if (dump_after_run) StoredKeys::Dump(store->store(), std::cout);
  }
  return status;
}
