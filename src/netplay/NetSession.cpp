/*
 * Keeps the scene's networked objects in step with the room, with the view id as the key shared by
 * both devices. Views enter through Register or through MakeCopy, which serves both local and
 * remote creations, and remote calls are looked up by id and handed to their view. In late_update
 * the transforms of owned views are sent, and the others glide toward the last state received. If
 * awake finds no room connection, client_ stays null and nothing is created or synchronized.
 */
#include "netplay/NetSession.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "netplay/RoomView.h"
#include "online/RoomConnection.h"

void NetSession::awake() {
  if (RoomConnection* connection = RoomConnection::In(world())) {
    client_ = &connection->client();
    connection->AddListener(this);
  }
}

void NetSession::on_destroy() {
  if (RoomConnection* connection = RoomConnection::In(world())) connection->RemoveListener(this);
  client_ = nullptr;
}

void NetSession::Register(RoomView& view) {
  if (view.viewID != 0) views_[view.viewID] = &view;
}

void NetSession::Unregister(RoomView& view) {
  auto it = views_.find(view.viewID);
  // The entry goes only if it is empty or still refers to this view, so unregistering an old view
  // leaves a newer one with the same id in place.
  if (it != views_.end() && (!it->second || it->second.get() == &view)) views_.erase(it);
  follows_.erase(view.viewID);
}

RoomView* NetSession::Find(kv::ViewId viewID) const {
  auto it = views_.find(viewID);
  return it != views_.end() ? it->second.get() : nullptr;
}

kv::GameObject* NetSession::Instantiate(const std::string& templateName, const glm::vec3& position,
                                        const glm::quat& rotation) {
  // The template is checked before the room is asked, so no id is taken for an object that could
  // not be built here.
  if (client_ == nullptr || !world().has_template(templateName)) return nullptr;
  const kv::ViewId id = client_->instantiate(templateName, position, rotation);
  if (id == 0) return nullptr;
  return MakeCopy({.view_id = id, .template_name = templateName, .position = position, .rotation = rotation});
}

kv::GameObject* NetSession::MakeCopy(const kv::NetObject& object) {
  // NOTE: the view is on the copy before it wakes, so its first frame already
  // knows whose it is.
  kv::World::BuildScope build(world());
  kv::GameObject* copy = world().instantiate(object.template_name, nullptr, object.position, object.rotation);
  if (copy == nullptr) return nullptr;
  RoomView* view = copy->get_component<RoomView>();
  if (view == nullptr) view = copy->add_component<RoomView>();
  view->viewID = object.view_id;
  views_[object.view_id] = view;
  // Starting from the creation state makes Synchronize see no change at first, so moving stays
  // false until a different state arrives.
  Follow& follow = follows_[object.view_id];
  follow.received = object.position;
  follow.receivedRotation = object.rotation;
  return copy;
}

void NetSession::on_object_created(const kv::NetObject& object) {
  // An object already known under this id is kept, since a second copy would replace it in views_.
  if (Find(object.view_id) != nullptr) return;
  // Only the templates this game registered become copies; the service
  // allows no others either.
  if (!world().has_template(object.template_name)) {
    kv::log_warn("Networked object of unknown template {}", object.template_name);
    return;
  }
  MakeCopy(object);
}

void NetSession::on_object_destroyed(kv::ViewId viewID) {
  if (RoomView* view = Find(viewID)) world().destroy(&view->game_object());
}

void NetSession::on_remote_call(const kv::RemoteCall& call) {
  RoomView* view = Find(call.view_id);
  if (view == nullptr || view->is_destroying()) {
    ++droppedCalls;
    kv::log_info("Remote call {} for view {}, which is gone", call.method, call.view_id);
    return;
  }
  view->Receive(call);
}

void NetSession::late_update() {
  if (client_ == nullptr) return;
  // Unscaled time keeps the glide in pace with the arriving states even when time_scale slows the
  // game.
  const float dt = world().time().unscaled_delta_time;
  for (auto& [id, ref] : views_) {
    RoomView* view = ref.get();
    if (view == nullptr || !view->synchronizeTransform || id < kv::kFirstPlayerViewId) continue;
    Synchronize(*view, follows_[id], dt);
  }
}

void NetSession::Synchronize(RoomView& view, Follow& follow, float dt) {
  kv::Transform& transform = view.transform();
  if (view.IsMine()) {
    client_->set_transform(view.viewID, transform.local_position(), transform.local_rotation());
    return;
  }
  const std::optional<kv::NetObject> object = client_->find_object(view.viewID);
  if (!object) return;
  // received holds the last raw state, apart from the gliding transform, so one state starts one
  // glide and is not restarted each frame.
  if (object->position != follow.received || object->rotation != follow.receivedRotation) {
    // A new state: glide from where the copy stands now.
    follow.from = transform.local_position();
    follow.fromRotation = transform.local_rotation();
    follow.to = follow.received = object->position;
    follow.toRotation = follow.receivedRotation = object->rotation;
    follow.t = 0.0f;
    follow.moving = true;
  }
  // NOTE: until the owner sends a state of its own, the copy keeps the place
  // its start gave it instead of the creation point.
  if (!follow.moving) return;
  // With sendRate 20 and a frame of 0.01 s, t grows by 0.2, so the glide takes five frames or 0.05
  // s. The cap at 1 holds the copy at the target if the next state is late.
  follow.t = std::min(1.0f, follow.t + dt * sendRate);
  transform.set_local_position(glm::mix(follow.from, follow.to, follow.t));
  transform.set_local_rotation(glm::slerp(follow.fromRotation, follow.toRotation, follow.t));
}
