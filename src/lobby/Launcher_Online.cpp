/*
 * Takes the player from opening online play to a paired match, driven by callbacks from the room
 * service. OpenOnline leads through Connect, on_connected and on_joined_lobby to the lobby. From
 * there a host goes through CreateRoom and on_created_room and waits for on_player_entered, while
 * a guest goes through JoinRoom and on_joined_room. OpenScreen switches the screens and resets the
 * counters and hints that update drives. online_ gates the callbacks that move the player on, and
 * leaving_ keeps the loss of the partner from being handled twice.
 */
#include "lobby/Launcher_Online.h"

#include <array>

#include "core/Adverts.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "engine/device_service.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/world.h"
#include "lobby/LobbyManager_Online.h"
#include "lobby/PlayerListManager_Online.h"
#include "lobby/RoomListElement_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "lobby/RoomManager_Online.h"
#include "online/RoomConnection.h"

namespace {

constexpr const char* kName = "name";
constexpr const char* kConnecting = "Connecting to Server..";
constexpr const char* kOtherLeft = "The other Player has disconnected.";
constexpr const char* kServerLost = "The connection to the server was lost.";
constexpr const char* kRoomGone = "Room does not exist!";
// A room property that only this device sets: its echo from the service
// times the round trip.
constexpr const char* kPingKey = "ping";
// Seconds between two pings while the answers arrive in time.
constexpr float kPingEvery = 1.0f;
// Seconds after which an unanswered ping is dropped and a new one sent.
constexpr float kPingGiveUp = 5.0f;

// A missing key reads as an empty string, so callers cannot tell it from a property that is set
// but empty.
std::string Property(const kv::RoomProperties& properties, const std::string& key) {
  auto it = properties.find(key);
  return it == properties.end() ? std::string() : it->second;
}

// Everything but the exact text "bossfight" counts as versus, a room without the property
// included.
RoomType TypeOf(const kv::RoomProperties& properties) {
  return Property(properties, "roomtype") == "bossfight" ? RoomType::BossFight : RoomType::Versus;
}

// What the player reads when the service is gone, by its cause.
const char* LostMessage(kv::DisconnectCause cause) {
  // A cause without a case of its own falls to the general text, so the function returns a string
  // for every value.
  switch (cause) {
    case kv::DisconnectCause::ConnectFailed:
    case kv::DisconnectCause::HelloTimeout: return "The server does not answer.";
    case kv::DisconnectCause::ProtocolVersion: return "Server version differs.";
    case kv::DisconnectCause::ServerFull:
    case kv::DisconnectCause::TooManyFromAddress: return "The server is full.";
    default: return "Server connection lost.";
  }
}

// CreateRoom publishes this text as the "roomtype" property and TypeOf reads it back on the other
// device, so the spelling has to stay the same in both.
const char* OnlineModeKey(RoomType type) { return type == RoomType::BossFight ? "bossfight" : "versus"; }

}  // namespace

// From here on the service's callbacks arrive even while online play is closed, which is why so
// many of them test online_ first.
void Launcher_Online::awake() {
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->AddListener(this);
  Services::Provide<OnlineScreens>(*this, *this);
}

// Undoes both registrations made in awake, so that no callback or lookup reaches a launcher that
// is gone.
void Launcher_Online::on_destroy() {
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->RemoveListener(this);
  Services::Withdraw<OnlineScreens>(*this, *this);
}

// Null when the world holds no RoomConnection; callers have to test the result before using it.
kv::RoomClient* Launcher_Online::Client() const {
  RoomConnection* rooms = RoomConnection::In(world());
  return rooms == nullptr ? nullptr : &rooms->client();
}

void Launcher_Online::SetStatus(const std::string& text) {
  if (kv::Text* status = loadingStatusText.get()) status->set_text(text);
}

void Launcher_Online::OpenOnline(bool isBossfight) {
  if (LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world())) {
    if (isBossfight) lobby->OpenBossFight();
    else lobby->OpenVersus();
  }
  // Set before Connect, because Connect calls on_connected directly when the client is still
  // connected, and that returns at once while online_ is false.
  online_ = true;
  leaving_ = false;
  serviceLost_ = false;
  kv::set_active(screens, true);
  kv::set_active(onScreen, true);
  OpenScreen(OnlineScreen::Loading);
  isLoading = true;
  timeoutCounter = 0.0f;
  // The loading and waiting counters in update add delta_time, so a slowed or stopped game would
  // delay their hints.
  world().time().time_scale = 1.0f;
  Connect();
}

void Launcher_Online::Connect() {
  SetStatus(kConnecting);
  kv::log_info(kConnecting);
  kv::RoomClient* client = Client();
  if (client == nullptr) return;
  // A client that is already connected has no new connection to report, so the callback is run by
  // hand to carry on to the lobby.
  if (client->is_connected()) {
    on_connected();
    return;
  }
  const std::string& address = kv::SettingsService::Of(world()).rooms_address;
  const std::optional<kv::RoomClientSettings> settings = kv::RoomClientSettings::parse(address);
  // With an address that does not parse nothing is sent, and the loading screen stays up with the
  // address in its status text.
  if (!settings) {
    kv::log_error("ERROR bad room service address {}", address);
    SetStatus("No room service at " + address);
    return;
  }
  client->connect(Prefs::GetString(kName), *settings);
}

// Runs as a callback of the service and also straight from Connect.
void Launcher_Online::on_connected() {
  if (!online_) return;
  kv::log_info("Joined Server");
  kv::set_active(lobbyScreen, true);
  isLoading = false;
  SetStatus("Joined Server..");
  if (kv::RoomClient* client = Client()) {
    // A client still in the lobby need not join again; calling the handler directly opens the
    // lobby screen without another request.
    if (client->in_lobby()) on_joined_lobby();
    else client->join_lobby();
  }
  // NOTE: the service has no scene synchronisation to switch on; both
  // devices build the same scene themselves.
}

void Launcher_Online::on_joined_lobby() {
  if (!online_) return;
  kv::log_info("Joined Lobby");
  OpenScreen(OnlineScreen::Lobby);
  RefreshLobby();
  // The warning window appears on the first visit to the lobby; the stored key keeps it away on
  // later ones.
  if (!Prefs::HasKey("Online_Warning")) {
    Prefs::SetInt("Online_Warning", 1);
    if (Window* window = warningWindow.get()) window->Appear();
  }
  joinedLobby = true;
}

// Also puts counters, hints and the status text back to their starting state. A caller that wants
// its own status, the lost hint or the player list on the room screen has to set it after this
// call, as on_disconnected and on_joined_room do. isLoading and isWaiting are left to the callers.
void Launcher_Online::OpenScreen(OnlineScreen screen) {
  current_ = screen;
  kv::set_active(loadingScreen, screen == OnlineScreen::Loading);
  kv::set_active(roomScreen, screen == OnlineScreen::Room);
  kv::set_active(gameScreen, screen == OnlineScreen::Game);
  // Cleared first and set again for the lobby alone, so that update refreshes the room lists on no
  // other screen.
  joinedLobby = false;
  if (screen == OnlineScreen::Game) {
    kv::set_active(playerList, true);
    kv::set_active(onScreen, false);
  } else {
    kv::set_active(playerList, false);
    if (screen == OnlineScreen::Lobby) joinedLobby = true;
  }
  // The lobby is moved between middlePoint and sidePoint rather than switched off, so it stays
  // active while another screen is open. on_connected switches it on; on_disconnected and
  // CloseOnline switch it off.
  if (kv::GameObject* lobby = lobbyScreen.get())
    lobby->transform().set_local_position(screen == OnlineScreen::Lobby ? middlePoint : sidePoint);
  roomCounter = 0.0f;
  timeoutCounter = 0.0f;
  SetStatus(kConnecting);
  kv::set_active(longLoading, false);
  kv::set_active(lostHint, false);
  kv::set_active(longWaiting, false);
  kv::set_active(waitingText, true);
}

// Merges the reported rooms into the lists. A room already listed is replaced, even when it was
// removed, and the RefreshLists at the end drops it if it can no longer be joined. A new room has
// to pass the version test first.
void Launcher_Online::on_room_list_update(const std::vector<kv::RoomInfo>& changed) {
  if (!online_) return;
  RoomListManager_Online* bossFight = bossFightList.get();
  RoomListManager_Online* versus = versusList.get();
  RoomListManager_Online* both = bothList.get();
  LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world());
  const bool named = Prefs::HasKey(kName);
  const std::string local = Prefs::GetString(kName);
  for (const kv::RoomInfo& room : changed) {
    // CreateRoom names a room after its player, so a room with the local name is taken as this
    // device's own. Without a stored name nothing is added.
    if (!named || room.name == local) continue;
    const bool listed = (bossFight != nullptr && bossFight->Contains(room.name)) ||
                        (versus != nullptr && versus->Contains(room.name));
    if (listed) {
      // The combined list holds its own entry for the room, so it has to be updated along with the
      // list of the room's type.
      for (RoomListManager_Online* list : {bossFight, versus, both})
        if (list != nullptr) list->ReplaceRoom(room);
      continue;
    }
    if (room.removed_from_list) continue;
    const RoomType type = TypeOf(room.custom_properties);
    // With multiplayerVersion "1000", a room of version "1200" is added, while "2000" or a room
    // without a version is skipped.
    const std::string version = Property(room.custom_properties, "version");
    kv::log_info("Version is: {}", version);
    // Only the first character tells protocol generations apart.
    if (version.empty() || multiplayerVersion.empty() || version[0] != multiplayerVersion[0]) continue;
    // Takes the no-rooms entries away before the first real room goes into the lists.
    if (lobby != nullptr) lobby->RoomFound();
    if (RoomListManager_Online* own = type == RoomType::BossFight ? bossFight : versus) own->AddRoom(room, type);
    if (both != nullptr) both->AddRoom(room, type);
  }
  RefreshLists();
}

// Rebuilds all three lists from the rooms in the two typed ones. With two boss fight rooms, one of
// them no longer joinable, and no versus room, the boss fight list and the combined list end with
// one room each.
void Launcher_Online::RefreshLists() {
  RoomListManager_Online* bossFight = bossFightList.get();
  RoomListManager_Online* versus = versusList.get();
  RoomListManager_Online* both = bothList.get();
  // Copied before the lists are cleared below, since the rebuild reads the rooms from these
  // vectors.
  const std::vector<kv::RoomInfo> bossFightRooms = bossFight != nullptr ? bossFight->RoomInfos() : std::vector<kv::RoomInfo>{};
  const std::vector<kv::RoomInfo> versusRooms = versus != nullptr ? versus->RoomInfos() : std::vector<kv::RoomInfo>{};
  // Nothing to drop. Leaving here also keeps the refresh that update repeats from restarting the
  // no-rooms wait each time.
  if (bossFightRooms.empty() && versusRooms.empty()) return;
  for (RoomListManager_Online* list : {bossFight, versus, both})
    if (list != nullptr) list->Clear();
  LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world());
  bool kept = false;
  // The combined list is filled from both calls, so it shows the boss fight rooms first and the
  // versus rooms after them, if AddRoom appends.
  auto readd = [&](const std::vector<kv::RoomInfo>& rooms, RoomListManager_Online* own, RoomType type) {
    for (const kv::RoomInfo& room : rooms) {
      if (!RoomListElement_Online::Joinable(room)) continue;
      if (own != nullptr) own->AddRoom(room, type);
      if (both != nullptr) both->AddRoom(room, type);
      if (lobby != nullptr) lobby->RoomFound();
      kept = true;
    }
  };
  readd(bossFightRooms, bossFight, RoomType::BossFight);
  readd(versusRooms, versus, RoomType::Versus);
  // NOTE: the last room gone leaves the lists empty; the no-rooms entries
  // come back after the usual wait instead of leaving a blank list.
  if (!kept && lobby != nullptr) lobby->WaitingForRooms();
}

void Launcher_Online::RefreshLobby() {
  if (kv::Text* count = playerCountText.get())
    if (kv::RoomClient* client = Client()) count->set_text("Players: " + std::to_string(client->players_online()));
  RefreshLists();
  if (LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world())) lobby->WaitingForRooms();
}

// Asks for a room named after the player; the loading screen covers the time until on_created_room
// or on_create_room_failed answers. Without a stored name nothing happens.
void Launcher_Online::CreateRoom(RoomType type) {
  kv::log_info("Creating Room");
  if (!Prefs::HasKey(kName)) return;
  kv::RoomClient* client = Client();
  if (client == nullptr) return;
  creatingRoom = true;
  kv::RoomOptions options;
  options.max_players = 2;
  options.custom_properties = {{"roomtype", OnlineModeKey(type)}, {"version", multiplayerVersion}};
  // Custom properties named here are visible in the lobby too. on_room_list_update needs both: the
  // type to pick a list and the version to accept the room.
  options.lobby_properties = {"roomtype", "version"};
  client->create_room(Prefs::GetString(kName), options);
  OpenScreen(OnlineScreen::Loading);
}

void Launcher_Online::on_created_room() {
  if (!online_) return;
  kv::log_info("Created Room");
  creatingRoom = false;
  // Sets the names upright again in case an earlier JoinRoom turned them.
  if (kv::GameObject* names = playerList.get()) names->transform().set_local_scale(glm::vec3(1.0f));
  for (const kv::Ref<RoomListManager_Online>& list : {bossFightList, versusList, bothList})
    if (RoomListManager_Online* l = list.get()) l->Clear();
  isHost = true;
  OpenScreen(OnlineScreen::Room);
  // Starts the count towards the long-waiting hint; OpenScreen has just set roomCounter to zero.
  isWaiting = true;
}

void Launcher_Online::on_create_room_failed(int code, const std::string& message) {
  kv::log_error("ERROR - Not created Room {} {}", code, message);
  creatingRoom = false;
  // Written after the loading screen that CreateRoom opened, so it replaces the connecting text
  // there.
  if (online_) SetStatus("The room could not be created: " + message);
}

// The entry may be older than the room's real state, so a refusal is still possible and ends in
// on_join_room_failed.
void Launcher_Online::JoinRoom(const kv::RoomInfo& info) {
  kv::log_info("Join Room");
  if (info.removed_from_list || !Prefs::HasKey(kName)) return;
  kv::RoomClient* client = Client();
  if (client == nullptr) return;
  client->join_room(info.name);
  // Negative x and y give a half turn: a name at (3, 1) lands at (-3, -1). The guest sees the list
  // from the opposite side to the host.
  if (kv::GameObject* names = playerList.get()) names->transform().set_local_scale(glm::vec3(-1.0f, -1.0f, 1.0f));
  OpenScreen(OnlineScreen::Loading);
}

void Launcher_Online::on_joined_room() {
  if (!online_) return;
  kv::log_info("Joined Room");
  OpenScreen(OnlineScreen::Room);
  const kv::RoomClient* client = Client();
  const kv::CurrentRoom* room = client != nullptr ? client->current_room() : nullptr;
  // A room with one player has no partner yet, so the room screen and its waiting text are all
  // there is to show. What follows is for the guest, who arrives second.
  if (room == nullptr || room->players.size() <= 1) return;
  const kv::RoomPlayer& host = room->players[0];
  const kv::RoomPlayer& other = room->players[1];
  kv::set_active(playerList, true);
  kv::set_active(waitingText, false);
  if (PlayerListManager_Online* names = PlayerListManager_Online::InstanceIn(world())) names->SetPlayers(host, other);
  // NOTE: the partner of this device is the host.
  Prefs::SetString("online_teammate", host.nickname);
  const RoomType type = TypeOf(room->custom_properties);
  Prefs::SetString("online_mode", OnlineModeKey(type));
  // The host goes first here and in on_player_entered, so both devices hand over the pair in the
  // same order.
  if (RoomManager_Online* pair = RoomManager_Online::InstanceIn(world())) pair->SetPair(host, other, type);
}

// The room filled or closed between the list and the press.
void Launcher_Online::on_join_room_failed(int code, const std::string& message) {
  kv::log_error("ERROR - Not joined Room {} {}", code, message);
  if (!online_) return;
  if (Warning* warning = Warning::InstanceIn(world())) warning->ShowWarning(kRoomGone, true);
  // Takes back the half turn that JoinRoom made before the answer was known.
  if (kv::GameObject* names = playerList.get()) names->transform().set_local_scale(glm::vec3(1.0f));
  OpenScreen(OnlineScreen::Lobby);
  RefreshLobby();
}

// The host's counterpart to on_joined_room: it stores the pair on this device and then starts the
// match.
void Launcher_Online::on_player_entered(const kv::RoomPlayer& player) {
  if (!online_ || !isHost) return;
  kv::log_info("Player entered room");
  kv::RoomClient* client = Client();
  const kv::CurrentRoom* room = client != nullptr ? client->current_room() : nullptr;
  if (client == nullptr || room == nullptr) return;
  // The pair is complete, so the room leaves the lobby's view and takes no further player.
  client->set_room_visible(false);
  client->set_room_open(false);
  const RoomType type = TypeOf(room->custom_properties);
  Prefs::SetString("online_mode", OnlineModeKey(type));
  const kv::RoomPlayer local = client->local_player();
  kv::set_active(playerList, true);
  if (PlayerListManager_Online* names = PlayerListManager_Online::InstanceIn(world())) names->SetPlayers(local, player);
  Prefs::SetString("online_teammate", player.nickname);
  isWaiting = false;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(foundPlayerSound);
  if (MatchOptions::Of(world()).Vibration()) MatchOptions::Of(world()).VibrateOnce();
  if (RoomManager_Online* pair = RoomManager_Online::InstanceIn(world())) {
    // The pair has to be set before the start, which works on the same RoomManager_Online.
    pair->SetPair(local, player, type);
    pair->StartGame_Host();
  }
}

// leaving_ stays set until OpenOnline, so a lost connection that follows during the match starts
// no second banner or routine.
void Launcher_Online::on_player_left(const kv::RoomPlayer& /*player*/) {
  kv::log_info("Player left room");
  if (!online_ || leaving_) return;
  ShowLeaving(kOtherLeft);
  const OnlineModes* modes = OnlineModes::In(world());
  leaving_ = true;
  // Whether the host plays on is decided now, not after the wait.
  start_routine(LeaveAfterOtherLeft(modes != nullptr && modes->PlaysOnAlone(isHost)));
}

// The banner faces the local player: towards Blue on the other device when
// it turns with the playground, upright when it stays on the screen.
void Launcher_Online::ShowLeaving(const char* message) {
  Warning* warning = Warning::InstanceIn(world());
  if (warning == nullptr) return;
  const RoomManager_Online* pair = RoomManager_Online::InstanceIn(world());
  // Turning matters when the playground is flipped and the banner sits somewhere below it, so the
  // loop climbs from the banner through its parents.
  bool turns = false;
  if (pair != nullptr && pair->isFlipped)
    if (const kv::GameObject* ground = pair->playground.get())
      for (const kv::GameObject* o = &warning->game_object(); o != nullptr; o = o->parent())
        if (o == ground) turns = true;
  // The second argument is false in one case: a guest whose banner turns with the flipped
  // playground. A host, or a guest with the banner outside it, gets true.
  warning->ShowWarning(message, isHost || !turns);
}

// Gives the player time to read the banner, then reloads the current scene. It ends early when the
// host plays on, or when a boss fight is already over after the wait.
kv::Routine Launcher_Online::LeaveAfterOtherLeft(bool hostPlaysOn) {
  if (hostPlaysOn) co_return;
  co_await kv::wait_realtime(kLeaveAfterOtherLeft);
  // Looked up after the wait, because objects can go away while the routine is suspended.
  const RoomManager_Online* pair = RoomManager_Online::InstanceIn(world());
  const OnlineModes* modes = OnlineModes::In(world());
  if (pair != nullptr && pair->roomType == RoomType::BossFight && modes != nullptr && modes->MatchOver()) co_return;
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
  world().load_scene(world().scene_index());
}

void Launcher_Online::on_disconnected(kv::DisconnectCause cause, const std::string& detail) {
  kv::set_active(lobbyScreen, false);
  kv::log_error("ERROR Not Connected To Master {} {}", kv::to_string(cause), detail);
  // A disconnect this device asked for needs no message, and neither does one that arrives after
  // CloseOnline.
  if (!online_ || cause == kv::DisconnectCause::ClientRequest) return;
  const RoomManager_Online* pair = RoomManager_Online::InstanceIn(world());
  if (pair != nullptr && pair->Started()) {
    // A match that lost the service has lost its partner as well.
    if (leaving_) return;
    ShowLeaving(kServerLost);
    const OnlineModes* modes = OnlineModes::In(world());
    leaving_ = true;
    start_routine(LeaveAfterOtherLeft(modes != nullptr && modes->PlaysOnAlone(isHost)));
    return;
  }
  // Out of a match the player is told, and goes back to the lobby by opening
  // online play again; the game never reconnects by itself.
  isWaiting = false;
  isHost = false;
  creatingRoom = false;
  pingPending_ = false;
  // Stops the no-rooms wait, or placeholder entries would go into the lists cleared below.
  if (LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world())) lobby->isWaiting = false;
  for (const kv::Ref<RoomListManager_Online>& list : {bossFightList, versusList, bothList})
    if (RoomListManager_Online* l = list.get()) l->Clear();
  OpenScreen(OnlineScreen::Loading);
  // Keeps the long-loading hint from appearing, since nothing is being loaded any more.
  isLoading = false;
  serviceLost_ = true;
  // Has to follow OpenScreen, which writes the connecting text and hides the lost hint.
  SetStatus(LostMessage(cause));
  kv::set_active(lostHint, true);
}

void Launcher_Online::on_error(const std::string& text) { kv::log_error("ERROR {}", text); }

// Leaves the room but keeps the connection, so the player returns to the lobby without connecting
// again.
void Launcher_Online::CloseRoom() {
  if (kv::RoomClient* client = Client()) client->leave_room();
  isWaiting = false;
  isHost = false;
  pingPending_ = false;
  OpenScreen(OnlineScreen::Lobby);
  RefreshLobby();
}

// Puts the state back for the next OpenOnline and drops the connection as the last step.
void Launcher_Online::CloseOnline() {
  for (const kv::Ref<RoomListManager_Online>& list : {bossFightList, versusList, bothList})
    if (RoomListManager_Online* l = list.get()) l->Clear();
  kv::set_active(lobbyScreen, false);
  OpenScreen(OnlineScreen::Loading);
  kv::set_active(screens, false);
  joinedLobby = false;
  isLoading = false;
  isWaiting = false;
  isHost = false;
  creatingRoom = false;
  pingPending_ = false;
  // Cleared before Disconnect, so that on_disconnected returns early instead of showing the
  // lost-service screen.
  online_ = false;
  if (LobbyManager_Online* lobby = LobbyManager_Online::InstanceIn(world())) lobby->isWaiting = false;
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->Disconnect();
}

// Called each frame in a room or a match; sends a numbered ping when one is due. Time counts from
// the last send: an answer after 0.2 seconds still leaves 0.8 to wait, and a ping without an
// answer holds the next one back until 5 seconds have passed.
void Launcher_Online::MeasureRoundTrip() {
  kv::RoomClient* client = Client();
  if (client == nullptr || client->current_room() == nullptr) return;
  pingCounter_ += world().time().unscaled_delta_time;
  if (pingPending_ && pingCounter_ < kPingGiveUp) return;
  if (!pingPending_ && pingCounter_ < kPingEvery) return;
  pingCounter_ = 0.0f;
  // A fresh number for each ping lets on_room_properties_changed ignore a late answer to one that
  // was given up.
  ++pingSent_;
  pingAt_ = Clock::now();
  // A false result means no answer is awaited, so the next try comes after one second instead of
  // five.
  pingPending_ = client->set_room_properties({{kPingKey, std::to_string(pingSent_)}});
}

void Launcher_Online::on_room_properties_changed(const kv::RoomProperties& changed) {
  // Changes of other properties arrive here too; they read as an empty string and match no number.
  if (!pingPending_ || Property(changed, kPingKey) != std::to_string(pingSent_)) return;
  pingPending_ = false;
  roundTripMs_ = std::chrono::duration<double, std::milli>(Clock::now() - pingAt_).count();
  // Adding 0.5 before the cast rounds to the nearest millisecond: 41.6 becomes 42.1 and shows as
  // 42.
  if (kv::Text* text = roundTripText.get())
    text->set_text("Round trip: " + std::to_string(static_cast<int>(roundTripMs_ + 0.5)) + " ms");
}

void Launcher_Online::update() {
  const float dt = world().time().delta_time;
  if (isLoading) {
    timeoutCounter += dt;
    if (timeoutCounter > kLongLoadingAfter) kv::set_active(longLoading, true);
  }
  if (isWaiting) {
    roomCounter += dt;
    if (roomCounter > kLongWaitingAfter) kv::set_active(longWaiting, true);
  }
  if (joinedLobby) {
    // Unscaled time keeps the list refresh going at its pace whatever time_scale is. The counter
    // is kept when the player leaves the lobby, so the first refresh after coming back can be
    // early.
    roomRefreshCounter += world().time().unscaled_delta_time;
    if (roomRefreshCounter >= roomRefreshTime) {
      roomRefreshCounter = 0.0f;
      RefreshLists();
    }
  }
  // Also during the match: the figure a player (and a run's summary) reads is the
  // one the remote calls see.
  if (online_ && (current_ == OnlineScreen::Room || current_ == OnlineScreen::Game)) MeasureRoundTrip();
}
