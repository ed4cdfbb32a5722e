/*
 * Fans the callbacks of one room client out to a list of listeners. The constructor puts the
 * connection in as the client's listener, poll drives the client, and the callbacks it makes pass
 * through Each, which walks the list in order. dispatching_ counts the walks in progress and tells
 * RemoveListener whether it may erase an entry or must blank it.
 */
#include "online/RoomConnection.h"

#include <algorithm>
#include <utility>

RoomConnection::RoomConnection(std::unique_ptr<kv::RoomClient> client) : client_(std::move(client)) {
  // The client must not be null, as it is used at once. It is reached through the member because
  // the parameter has been moved from.
  client_->set_listener(this);
}

// Detached before the members are destroyed, so the client cannot call back into this object while
// it is itself being torn down.
RoomConnection::~RoomConnection() { client_->set_listener(nullptr); }

// NOTE: also while the connection is still being made, so that a match
// left early does not come back connected.
void RoomConnection::Disconnect() { client_->disconnect(); }

void RoomConnection::AddListener(kv::RoomListener* listener) {
  // Null is refused because a null entry marks a removed listener. One that leaves and returns
  // during a callback finds its old entry blank and is appended at the end.
  if (listener == nullptr || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
}

void RoomConnection::RemoveListener(kv::RoomListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // Erasing during a walk would skip a listener: if A leaves [A, B, C] at index 0, B moves to 0
  // and the loop goes on at 1.
  if (dispatching_ > 0) {
    *it = nullptr;
  } else {
    listeners_.erase(it);
  }
}

void RoomConnection::poll(kv::World&) { client_->poll(); }

RoomConnection& RoomConnection::Install(kv::World& world, std::unique_ptr<kv::RoomClient> client) {
  return world.add_service(std::make_unique<RoomConnection>(std::move(client)));
}

template <class Call>
void RoomConnection::Each(const Call& call) {
  ++dispatching_;
  // By index: a listener added during the callback is appended and reached too.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (listeners_[i] != nullptr) call(*listeners_[i]);
  }
  // A callback may start another walk, taking the count from 1 to 2 and back to 1. Blank entries
  // must stay until it reaches 0, since the outer loop still uses its index.
  if (--dispatching_ == 0) std::erase(listeners_, nullptr);
}

void RoomConnection::on_connected() {
  Each([](kv::RoomListener& l) { l.on_connected(); });
}
void RoomConnection::on_disconnected(kv::DisconnectCause cause, const std::string& detail) {
  Each([&](kv::RoomListener& l) { l.on_disconnected(cause, detail); });
}
void RoomConnection::on_error(const std::string& text) {
  Each([&](kv::RoomListener& l) { l.on_error(text); });
}
void RoomConnection::on_joined_lobby() {
  Each([](kv::RoomListener& l) { l.on_joined_lobby(); });
}
void RoomConnection::on_room_list_update(const std::vector<kv::RoomInfo>& changed) {
  Each([&](kv::RoomListener& l) { l.on_room_list_update(changed); });
}
void RoomConnection::on_created_room() {
  Each([](kv::RoomListener& l) { l.on_created_room(); });
}
void RoomConnection::on_create_room_failed(int code, const std::string& message) {
  Each([&](kv::RoomListener& l) { l.on_create_room_failed(code, message); });
}
void RoomConnection::on_joined_room() {
  Each([](kv::RoomListener& l) { l.on_joined_room(); });
}
void RoomConnection::on_join_room_failed(int code, const std::string& message) {
  Each([&](kv::RoomListener& l) { l.on_join_room_failed(code, message); });
}
void RoomConnection::on_player_entered(const kv::RoomPlayer& player) {
  Each([&](kv::RoomListener& l) { l.on_player_entered(player); });
}
void RoomConnection::on_player_left(const kv::RoomPlayer& player) {
  Each([&](kv::RoomListener& l) { l.on_player_left(player); });
}
void RoomConnection::on_left_room() {
  Each([](kv::RoomListener& l) { l.on_left_room(); });
}
void RoomConnection::on_room_properties_changed(const kv::RoomProperties& changed) {
  Each([&](kv::RoomListener& l) { l.on_room_properties_changed(changed); });
}
void RoomConnection::on_object_created(const kv::NetObject& object) {
  Each([&](kv::RoomListener& l) { l.on_object_created(object); });
}
void RoomConnection::on_object_destroyed(kv::ViewId view_id) {
  Each([&](kv::RoomListener& l) { l.on_object_destroyed(view_id); });
}
void RoomConnection::on_ownership_changed(kv::ViewId view_id, kv::PlayerId new_owner) {
  Each([&](kv::RoomListener& l) { l.on_ownership_changed(view_id, new_owner); });
}
void RoomConnection::on_remote_call(const kv::RemoteCall& call) {
  Each([&](kv::RoomListener& l) { l.on_remote_call(call); });
}
