/*
 * Checks a running room server by playing a whole session with two clients, from connecting to
 * leaving, and reports which steps failed and how long remote calls took. Each client reports to
 * its own Ear, and Probe alternates between starting an action and polling both clients until the
 * Ears or the clients show the expected effect. Everything runs on one thread, and the order of
 * steps matters because later ones use the room and the object made earlier. run_probe() adds an
 * optional check that the server is listed in the Redis directory.
 */
#include "rooms/probe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/enet_room_client.h"
#include "rooms/room_directory.h"

namespace kv::rooms {
namespace {

using Clock = std::chrono::steady_clock;

// Records what one probe client hears.
struct Ear final : RoomListener {
  // The flags are set and never cleared, so each can stand for one event in a probe's life. The
  // lists only grow unless the probe clears them, as it does with calls.
  bool connected = false;
  bool joined_lobby = false;
  bool created = false;
  bool joined_room = false;
  bool left_room = false;
  std::optional<DisconnectCause> disconnected;
  // Collects every update, not the current list, so an entry may be about a room that was removed;
  // readers must check removed_from_list.
  std::vector<RoomInfo> rooms_seen;
  std::vector<RoomPlayer> entered, left;
  std::vector<NetObject> objects;
  std::vector<RemoteCall> calls;
  std::vector<std::pair<ViewId, PlayerId>> ownership;
  std::vector<std::string> errors;
  // While set, it takes each call instead of the calls list, which lets a client answer from
  // inside the callback.
  std::function<void(const RemoteCall&)> on_call;

  void on_connected() override { connected = true; }
  void on_disconnected(DisconnectCause cause, const std::string&) override { disconnected = cause; }
  void on_error(const std::string& text) override { errors.push_back(text); }
  void on_joined_lobby() override { joined_lobby = true; }
  void on_room_list_update(const std::vector<RoomInfo>& changed) override {
    rooms_seen.insert(rooms_seen.end(), changed.begin(), changed.end());
  }
  void on_created_room() override { created = true; }
  void on_joined_room() override { joined_room = true; }
  void on_left_room() override { left_room = true; }
  void on_player_entered(const RoomPlayer& p) override { entered.push_back(p); }
  void on_player_left(const RoomPlayer& p) override { left.push_back(p); }
  void on_object_created(const NetObject& o) override { objects.push_back(o); }
  void on_ownership_changed(ViewId id, PlayerId owner) override { ownership.emplace_back(id, owner); }
  void on_remote_call(const RemoteCall& call) override {
    if (on_call) on_call(call);
    else calls.push_back(call);
  }
};

class Probe {
 public:
  explicit Probe(const ProbeOptions& options) : options_(options) {
    a_.set_listener(&ear_a_);
    b_.set_listener(&ear_b_);
  }

  // Failures of connect, create and join end the run, since nothing after them could work. Other
  // failures are recorded by step() and the run goes on, so one report can name several.
  ProbeResult run() {
    RoomClientSettings settings;
    settings.host = options_.server.host;
    settings.port = options_.server.port;
    settings.connect_timeout = options_.step_timeout;
    // The second client is not started if the first could not be, and the wait is then skipped
    // too.
    const bool started = a_.connect("probe-a", settings) && b_.connect("probe-b", settings);
    if (!step("connect", started && wait([&] { return ear_a_.connected && ear_b_.connected; }))) {
      return finish();
    }
    a_.join_lobby();
    b_.join_lobby();
    step("lobby", wait([&] { return ear_a_.joined_lobby && ear_b_.joined_lobby; }));

    // Process id and clock keep probes running at the same time out of each other's rooms: process
    // 4321 with a clock ending in 987654 gives "probe-4321-987654".
    const std::string room = "probe-" + std::to_string(::getpid()) + "-" +
                             std::to_string(Clock::now().time_since_epoch().count() % 1000000);
    RoomOptions room_options;
    room_options.custom_properties = {{"roomtype", "bossfight"}, {"version", "1000"}};
    // Names the properties to show in the lobby; the lobby_list step looks for roomtype in what
    // the second client hears.
    room_options.lobby_properties = {"roomtype", "version"};
    if (!step("create", a_.create_room(room, room_options) &&
                            wait([&] { return ear_a_.created && ear_a_.joined_room; }))) {
      return finish();
    }
    // Has to come before the join, while the second client is still in the lobby and knows the
    // room only from the list.
    step("lobby_list", wait([&] {
           return std::any_of(ear_b_.rooms_seen.begin(), ear_b_.rooms_seen.end(),
                              [&](const RoomInfo& r) {
                                return r.name == room && !r.removed_from_list &&
                                       r.custom_properties.count("roomtype") == 1;
                              });
         }));
    // Passes only when both sides agree: the newcomer has joined and the first client has heard
    // somebody enter.
    if (!step("join", b_.join_room(room) && wait([&] {
                        return ear_b_.joined_room && !ear_a_.entered.empty();
                      }))) {
      return finish();
    }

    // A view id of 0 counts as failure. The second client must report an object with this same id,
    // which all later steps use.
    const ViewId view = a_.instantiate("PlayerManager", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    step("instantiate", view != 0 && wait([&] {
                          return std::any_of(ear_b_.objects.begin(), ear_b_.objects.end(),
                                             [&](const NetObject& o) { return o.view_id == view; });
                        }));

    measure_round_trips(view);
    calls_to_all(view);

    const PlayerId b_id = b_.local_player().id;
    // Both clients must agree on the new owner. Seeing it on one side only would not show that the
    // change reached the other.
    step("transfer", a_.transfer_ownership(view, b_id) && wait([&] {
                       return b_.is_mine(view) && !a_.is_mine(view) && a_.owner(view) == b_id;
                     }));
    // The new owner moves the object and the former owner must see it. The comparison is exact,
    // and a float holds both 12 and -650 without rounding.
    const glm::vec3 moved(12.0f, -650.0f, 0.0f);
    step("state", b_.set_transform(view, moved, glm::quat(1, 0, 0, 0)) && wait([&] {
                    auto o = a_.find_object(view);
                    return o && o->position == moved;
                  }));

    // Besides hearing the departure, the remaining client must list one player in the room,
    // itself.
    step("leave", b_.leave_room() && wait([&] {
                    return ear_b_.left_room && !ear_a_.left.empty() && a_.current_room() &&
                           a_.current_room()->players.size() == 1;
                  }));
    step("leave_last", a_.leave_room() && wait([&] { return ear_a_.left_room; }));
    a_.disconnect();
    b_.disconnect();
    // One goodbye arrives before the other: waiting ends with both.
    step("disconnect", wait([&] { return ear_a_.disconnected && ear_b_.disconnected; }, false, false));
    return finish();
  }

 private:
  // With two clients in the room, Others means just the opposite one, so a call sent by A cannot
  // land in A's own list and be taken for the answer. With zero rounds the step passes without any
  // timing.
  void measure_round_trips(ViewId view) {
    // B answers every call at once; A times each call until the answer is back.
    ear_b_.on_call = [&](const RemoteCall& call) {
      b_.remote_call(call.view_id, "Shoot_Other", RpcTarget::Others, call.args);
    };
    bool ok = true;
    auto next_send = Clock::now();
    for (int i = 0; i < options_.rounds && ok; ++i) {
      // Stay well inside the server's default message rate (300 per second).
      while (Clock::now() < next_send) {
        // Polling while pausing keeps both connections served between rounds.
        a_.poll();
        b_.poll();
      }
      // One send per 4 ms is at most 250 per second for each client.
      next_send = Clock::now() + std::chrono::milliseconds(4);
      // Cleared right before sending, so the first entry afterwards belongs to this round.
      ear_a_.calls.clear();
      const RpcArg arg = std::int32_t{i};
      const auto sent = Clock::now();
      // The busy wait leaves out the 200 microsecond sleep, which would otherwise show up in the
      // measured time.
      ok = a_.remote_call(view, "Shoot_Other", RpcTarget::Others, {&arg, 1}) &&
           wait([&] { return !ear_a_.calls.empty(); }, true);
      if (!ok) break;
      const auto back = Clock::now();
      const RemoteCall& answer = ear_a_.calls.front();
      // The round number travels out and back, so an answer to another round is not accepted. The
      // argument count is checked before the first argument is read.
      ok = answer.method == "Shoot_Other" && answer.sender == b_.local_player().id &&
           answer.args.size() == 1 && std::get<std::int32_t>(answer.args[0]) == i;
      rtts_.push_back(std::chrono::duration<double, std::micro>(back - sent).count());
    }
    // Later calls to B must land in its list again, since calls_to_all() compares the two lists.
    ear_b_.on_call = nullptr;
    step("calls_both_ways", ok);
  }

  void calls_to_all(ViewId view) {
    // Both send to All at once; both must see all calls, in one order.
    ear_a_.calls.clear();
    ear_b_.calls.clear();
    // All includes the sender, so each client should hear 40 calls: 0 to 19 from A and 1000 to
    // 1019 from B.
    constexpr int kEach = 20;
    bool sent = true;
    for (int i = 0; i < kEach; ++i) {
      const RpcArg arg_a = std::int32_t{i};
      const RpcArg arg_b = std::int32_t{1000 + i};
      // &= keeps sending after a failed call, where && would skip it.
      sent &= a_.remote_call(view, "Shoot_Other", RpcTarget::All, {&arg_a, 1});
      sent &= b_.remote_call(view, "Shoot_Other", RpcTarget::All, {&arg_b, 1});
    }
    const bool arrived = sent && wait([&] {
      return ear_a_.calls.size() == 2 * kEach && ear_b_.calls.size() == 2 * kEach;
    });
    bool same_order = arrived;
    // The two lists are compared entry by entry. The server may interleave the senders in any way,
    // as long as both clients hear the same sequence.
    for (std::size_t i = 0; same_order && i < ear_a_.calls.size(); ++i) {
      same_order = ear_a_.calls[i].sender == ear_b_.calls[i].sender &&
                   ear_a_.calls[i].args == ear_b_.calls[i].args;
    }
    step("calls_to_all", same_order);
  }

  // Polls both clients until done(), the step's time is up or, unless the
  // step is the disconnect itself, a client has lost the server.
  bool wait(const std::function<bool()>& done, bool busy = false, bool stop_on_disconnect = true) {
    // Each wait gets the full step_timeout from its own start, so a run can last many times that
    // long.
    const auto deadline = Clock::now() + options_.step_timeout;
    while (Clock::now() < deadline) {
      a_.poll();
      b_.poll();
      if (done()) return true;
      if (stop_on_disconnect && (ear_a_.disconnected || ear_b_.disconnected)) return done();
      // A short sleep keeps the loop from using a whole core where timing does not matter.
      if (!busy) ::usleep(200);
    }
    return false;
  }

  // Hands the result back so that run() can stop on the steps the rest depends on.
  bool step(const std::string& name, bool ok) {
    if (!ok) failed_.push_back(name);
    return ok;
  }

  // Can be called after any step; without samples the timing fields keep their defaults.
  ProbeResult finish() {
    ProbeResult r;
    r.failed = failed_;
    r.ok = failed_.empty();
    r.round_trips = static_cast<int>(rtts_.size());
    if (!rtts_.empty()) {
      std::sort(rtts_.begin(), rtts_.end());
      // With an even count this is the upper of the two middle values: of 4 samples, the third.
      r.rtt_median_us = rtts_[rtts_.size() / 2];
      // With 200 samples this is index 198, the second largest; with 100 or fewer it is the
      // largest.
      r.rtt_p99_us = rtts_[std::min(rtts_.size() - 1, rtts_.size() * 99 / 100)];
    }
    return r;
  }

  ProbeOptions options_;
  EnetRoomClient a_, b_;
  Ear ear_a_, ear_b_;
  std::vector<std::string> failed_;
  std::vector<double> rtts_;
};

}  // namespace

std::string ProbeResult::json() const {
  nlohmann::json j;
  j["ok"] = ok;
  j["failed"] = failed;
  // Rounds to one decimal: 123.46 becomes 1234.6, then 1235, then 123.5.
  j["rtt_median_us"] = std::round(rtt_median_us * 10.0) / 10.0;
  j["rtt_p99_us"] = std::round(rtt_p99_us * 10.0) / 10.0;
  j["round_trips"] = round_trips;
  // The directory part appears only when the check was asked for, so its absence does not mean
  // failure.
  if (directory_checked) {
    j["directory"] = {{"ok", directory_ok}, {"nodes", directory_nodes}};
    if (!directory_error.empty()) j["directory"]["error"] = directory_error;
  }
  return j.dump();
}

// The room session runs first and its result is kept; a directory failure is added to it and turns
// ok to false even if every room step passed.
ProbeResult run_probe(const ProbeOptions& options) {
  ProbeResult r = Probe(options).run();
  if (!options.directory) return r;
  r.directory_checked = true;
  const auto address = redis::parse_address(*options.directory);
  // Must match the directory's entry as text, so the same server listed under another host name is
  // not found.
  const std::string self = options.server.host + ":" + std::to_string(options.server.port);
  try {
    // Thrown inside the try so that a malformed address is reported in directory_error, just like
    // an unreachable Redis.
    if (!address) throw std::runtime_error("not a redis://HOST:PORT address");
    // The pool connects on first use, so connection errors come out of read_nodes(). One
    // connection is enough for this single reader.
    redis::Pool redis(*address, 1, std::chrono::milliseconds(1000));
    r.directory_nodes = RoomDirectory::read_nodes(redis, options.directory_prefix);
    r.directory_ok = r.directory_nodes.contains(self);
    if (!r.directory_ok) r.directory_error = self + " is not in the directory";
  } catch (const std::exception& e) {
    r.directory_error = e.what();
  }
  if (!r.directory_ok) {
    r.failed.push_back("directory");
    r.ok = false;
  }
  return r;
}

}  // namespace kv::rooms
