/*
 * Sets up a bot run on the world, chooses the pilot component for its mode and reports the outcome
 * as one line of JSON. ParseAutoplay checks the option values and fills a config; InstallAutoplay
 * must come next, since it stores that config in the world's Autoplay service along with the
 * starting tickets and wall clock. Attach then reads the mode from the service for each scene, and
 * Summary subtracts the stored starting values from the current ones. Once the run is marked
 * finished, no further pilot is attached.
 */
#include "bot/Autoplay.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "bot/AutoPilot.h"
#include "bot/BrickPilot.h"
#include "bot/EditorPilot.h"
#include "bot/OnlinePilot.h"
#include "bot/ShopPilot.h"
#include "bot/VersusPilot.h"
#include "economy/TicketManager.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/store_service.h"

namespace {

// Without a store service the balance counts as 0, at install and in the summary alike.
int Tickets(const kv::World& world) {
  auto* store = world.service<kv::StoreService>();
  return store == nullptr ? 0 : store->store().get_int(TicketManager::kTickets);
}

// Presses the consent dialog's accept button when it shows: the bot accepts
// as a player would.
class ConsentPilot : public kv::Component {
 protected:
  // The result of the press is ignored, so a frame without the button is simply followed by
  // another try in the next one.
  void update() override { kv::Input::ensure(world()).press_button("Consent Accept"); }
};

}  // namespace

Autoplay& InstallAutoplay(kv::World& world, const AutoplayConfig& config) {
  // A second call reuses the service already in the world, so references handed out earlier stay
  // valid.
  Autoplay* autoplay = world.service<Autoplay>();
  if (autoplay == nullptr) autoplay = &world.add_service(std::make_unique<Autoplay>());
  autoplay->config = config;
  // A copy draws the seed, so the world's own stream does not move.
  kv::Random copy = world.random();
  const std::uint64_t high = copy.next_u32();
  // The first draw fills the upper 32 bits and the second the lower: draws of 1 and 2 give
  // 0x100000002 before the XOR. The first one sits in its own statement, so the order is fixed and
  // the same world seed gives the same bot.
  autoplay->random.set_seed((high << 32 | copy.next_u32()) ^ 0x6e6f76696365ull);
  autoplay->startTickets = Tickets(world);
  autoplay->wallStart = std::chrono::steady_clock::now();
  return *autoplay;
}

void Autoplay::Attach(kv::World& world, kv::GameObject* parent) {
  // A scene that loads after the run has ended gets no new pilot.
  if (finished) return;
  kv::GameObject* pilot = world.create_object("Auto Pilot", parent);
  // Modes without a branch of their own, bossfight, endless and daily, fall through to AutoPilot.
  if (config.mode == "versus") pilot->add_component<VersusPilot>();
  else if (config.mode == "shop") pilot->add_component<ShopPilot>();
  else if (config.mode == "brickbreaker") pilot->add_component<BrickPilot>();
  else if (config.mode == "online-host" || config.mode == "online-join") pilot->add_component<OnlinePilot>();
  else if (config.mode == "editor") pilot->add_component<EditorPilot>();
  else pilot->add_component<AutoPilot>();
}

void Autoplay::AttachStart(kv::World& world, kv::GameObject* parent) {
  if (finished) return;
  world.create_object("Consent Pilot", parent)->add_component<ConsentPilot>();
}

std::string Autoplay::Summary(const kv::World& world) const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // tickets_gained is the balance now less the balance at install, so it is negative when the run
  // spent more than it earned.
  nlohmann::json j = {
      {"mode", config.mode},
      {"skill", config.novice ? "novice" : "expert"},
      {"result", result},
      {"levels_won", levelsWon},
      {"tickets_gained", Tickets(world) - startTickets},
      {"lives_lost", livesLost},
      {"frames", world.time().frame_count},
      {"game_seconds", world.time().time},
      {"wall_seconds", wall},
  };
  if (config.mode == "shop") {
    j["bought"] = bought;
    j["coupons_spent"] = couponsSpent;
    j["daily_ticket"] = dailyTicket;
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test: "online-host" gives 0, "versus" gives npos.
  if (config.mode.rfind("online-", 0) == 0) {
    j["online_mode"] = config.onlineMode;
    j["round_trip_ms"] = roundTripMs;
    if (config.onlineMode == "bossfight") j["first_level_wall_seconds"] = firstLevelWallSeconds;
  }
  return j.dump();
}

bool WriteAutoplaySummary(kv::World& world, const std::string& path, std::string* error) {
  const Autoplay* autoplay = world.service<Autoplay>();
  if (autoplay == nullptr) {
    if (error != nullptr) *error = "no autoplay run";
    return false;
  }
  const std::string text = autoplay->Summary(world) + "\n";
  if (path == "-") {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return true;
  }
  // Binary mode keeps the newline a single byte on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open shows here as well, since writing to a stream that never opened sets its error
  // state.
  if (!out) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ParseAutoplay(const std::string& mode, int players, const std::string& difficulty, const std::string& skill,
                   AutoplayConfig* out, std::string* error) {
  // Always returns false, so each check can report and leave in one statement; a null error drops
  // the reason.
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (mode != "bossfight" && mode != "endless" && mode != "daily" && mode != "versus" && mode != "shop" &&
      mode != "brickbreaker" && mode != "online-host" && mode != "online-join" && mode != "editor")
    return fail(
        "--autoplay: expected bossfight, endless, daily, versus, shop, brickbreaker, online-host, online-join or editor, not \"" +
        mode + "\"");
  if (players != 1 && players != 2) return fail("--players: expected 1 or 2, got " + std::to_string(players));
  if (difficulty != "normal" && difficulty != "hard")
    return fail("--difficulty: expected normal or hard, got \"" + difficulty + "\"");
  if (skill != "expert" && skill != "novice")
    return fail("--autoplay-skill: expected expert or novice, got \"" + skill + "\"");
  // Written only after all checks have passed, so a refused call leaves the config as it was. The
  // other fields, such as ship or creation, are never touched here.
  out->mode = mode;
  out->players = players;
  out->hard = difficulty == "hard";
  out->novice = skill == "novice";
  return true;
}
