/*
 * Starts an online match on both devices from one shared seed. The host draws the seed, reseeds
 * its own generator, sends the number to the other player and begins; the other device takes it
 * from a remote call, reseeds with it and begins. SetPair has to come first, because the sender
 * check, the send target and the mode to start all come from the pair it stores.
 */
#include "lobby/RoomManager_Online.h"

#include <array>

#include "core/ColliderManager.h"
#include "core/EarthShake.h"
#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "online/RoomConnection.h"
#include "players/Boundaries.h"

namespace {

constexpr const char* kStartGameOther = "StartGame_Other";
constexpr float kMatchWallWidth = 30.0f;

}  // namespace

void RoomManager_Online::awake() {
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->AddListener(this);
}

void RoomManager_Online::on_destroy() {
  // Undoes the registration made in awake, so the connection is not left with a pointer to a
  // destroyed manager.
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->RemoveListener(this);
}

void RoomManager_Online::SetPair(const kv::RoomPlayer& host, const kv::RoomPlayer& other, RoomType type) {
  hostPlayer = host;
  otherPlayer = other;
  roomType = type;
}

void RoomManager_Online::on_remote_call(const kv::RemoteCall& call) {
  if (call.view_id != kViewId || call.method != kStartGameOther) return;
  // Only the room's host starts the match, and only once.
  if (started_ || call.sender != hostPlayer.id || call.args.size() != 1) return;
  // get_if gives null unless the argument holds exactly this type, which is why the host casts the
  // seed to int32 before sending.
  const auto* seed = std::get_if<std::int32_t>(&call.args[0]);
  if (seed == nullptr) return;
  StartGame_Other(*seed);
}

void RoomManager_Online::StartGame_Host() {
  if (started_) return;
  started_ = true;
  if (GameModeManager* modes = GameModeManager::InstanceIn(world())) modes->GameModeBegin();
  kv::log_info("I AM HOST");
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->StartMusic();
  const int seed = world().random().range(0, 100);
  // The drawn number restarts the generator it came from: if 42 is drawn, both devices go on from
  // seed 42, however many draws each made before.
  world().random().set_seed(static_cast<std::uint64_t>(seed));
  if (RoomConnection* rooms = RoomConnection::In(world())) {
    const std::array<kv::RpcArg, 1> args{static_cast<std::int32_t>(seed)};
    rooms->client().remote_call(kViewId, kStartGameOther, kv::RpcTarget::Player, args, otherPlayer.id);
  }
  BeginOnline(true);
}

void RoomManager_Online::StartGame_Other(int seed) {
  if (started_) return;
  started_ = true;
  if (GameModeManager* modes = GameModeManager::InstanceIn(world())) modes->GameModeBegin();
  kv::log_info("I AM OTHER");
  // Half a turn about the screen's centre, so that Blue's ship sits at the bottom here.
  // Set outright, as the online match does, so that the two never turn it back.
  if (kv::GameObject* ground = playground.get()) {
    ground->transform().set_local_angle(180.0f);
    if (auto* shake = ground->get_component<EarthShake>()) shake->restAngle = 180.0f;
  }
  isFlipped = true;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->StartMusic();
  // Seeding comes after GameModeBegin and StartMusic, as on the host, so draws made in those calls
  // cannot shift the shared sequence.
  world().random().set_seed(static_cast<std::uint64_t>(seed));
  BeginOnline(false);
}

// NOTE: both devices seed their generators before the mode starts, so the
// mode's own draws come out the same on both.
void RoomManager_Online::BeginOnline(bool isHost) {
  world().time().time_scale = 1.0f;
  // Emptied before the mode starts; clearing later would also drop colliders added during that
  // start.
  if (ColliderManager* colliders = ColliderManager::InstanceIn(world())) colliders->entityColliders.clear();
  if (OnlineModes* modes = OnlineModes::In(world())) modes->StartOnlineMode(roomType, isHost);
  if (GameModeManager* modes = GameModeManager::InstanceIn(world())) modes->isHost = isHost;
  if (kv::Button* pause = pauseButton.get()) pause->game_object().set_active(true);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->SetMusicPitch(1.0f);
  if (ColliderManager* colliders = ColliderManager::InstanceIn(world())) colliders->wallWidth = kMatchWallWidth;
  if (Boundaries* walls = Boundaries::InstanceIn(world())) walls->isOnline = true;
}
