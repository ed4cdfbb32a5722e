/*
 * Sends notifications to the desktop's notification service over the D-Bus session bus without
 * waiting for replies. The first show() opens the connection; each message sent leaves a pending
 * call in calls_, which poll() later collects. Any failure on the way ends in give_up(), after
 * which show() does nothing.
 */
#include "services/FreedesktopNotifier.h"

#include <cstdlib>

#include <dbus/dbus.h>

#include "engine/log.h"

namespace kv {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
}  // namespace

FreedesktopNotifier::FreedesktopNotifier(std::string bus_address, std::string app_name)
    : bus_address_(std::move(bus_address)), app_name_(std::move(app_name)) {}

FreedesktopNotifier::~FreedesktopNotifier() {
  // Pending calls go first, while their connection still exists. Cancelling stops the wait for a
  // reply, and the unref releases the reference held in calls_.
  for (DBusPendingCall* call : calls_) {
    dbus_pending_call_cancel(call);
    dbus_pending_call_unref(call);
  }
  if (connection_ != nullptr) {
    // A private connection belongs to this object alone, and libdbus requires it to be closed
    // before its last reference is dropped.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

// Logs only the first reason. Nothing here resets the flag, so one failure silences this notifier
// for the rest of its life.
void FreedesktopNotifier::give_up(const std::string& why) {
  if (!unavailable_) log_warn("Notifications: no desktop notification service ({}); notifications are dropped", why);
  unavailable_ = true;
}

bool FreedesktopNotifier::connect() {
  if (unavailable_) return false;
  if (connection_ != nullptr) return true;
  std::string address = bus_address_;
  if (address.empty()) {
    // NOTE: without an address libdbus would try to autolaunch a bus, which
    // starts a program and waits for it; a desktop session always sets it.
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (env == nullptr || *env == '\0') {
      give_up("no session bus");
      return false;
    }
    address = env;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  // A connection opened by hand must register with the bus before it can send method calls. If
  // that fails, the half-made connection is closed and takes the same error path as a failed open.
  if (connection != nullptr && !dbus_bus_register(connection, &error)) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
  }
  if (connection == nullptr) {
    give_up(error.message != nullptr ? error.message : "cannot connect to the session bus");
    dbus_error_free(&error);
    return false;
  }
  // Losing the bus must not end the game: with this off, libdbus does not exit the process on a
  // disconnect.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  connection_ = connection;
  return true;
}

void FreedesktopNotifier::show(const NotificationContent& content) {
  if (!connect()) return;
  DBusMessage* message = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
  if (message == nullptr) return;
  const char* app = app_name_.c_str();
  // The arguments must follow the order and types of the Notify method. A replaces value of 0
  // makes a new notification rather than updating an old one, and an expire value of -1 leaves the
  // display time to the desktop.
  const dbus_uint32_t replaces = 0;
  const char* icon = "";
  const char* summary = content.title.c_str();
  const char* body = content.body.c_str();
  const dbus_int32_t expire = -1;
  DBusMessageIter args;
  DBusMessageIter array;
  dbus_message_iter_init_append(message, &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  // The list of actions is part of the signature, so it is sent even though it is empty.
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
  dbus_message_iter_close_container(&args, &array);
  // Hints: our category goes under a name of our own, since the desktop's
  // "category" hint takes only a fixed list of kinds.
  DBusMessageIter hints;
  DBusMessageIter entry;
  DBusMessageIter variant;
  // Builds an array with a single entry, the key and a variant holding the category string.
  // Containers must be closed from the innermost outwards.
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
  dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  const char* key = "x-korvane-category";
  const char* category = content.category.c_str();
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &category);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&hints, &entry);
  dbus_message_iter_close_container(&args, &hints);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);

  DBusPendingCall* call = nullptr;
  // libdbus can report success and still leave call null when the connection is already closed, so
  // both are checked.
  if (dbus_connection_send_with_reply(connection_, message, &call, kReplyTimeoutMs) && call != nullptr) {
    calls_.push_back(call);
  } else {
    give_up("the session bus connection is closed");
  }
  // Drops only our own reference; libdbus keeps one for as long as the message is queued.
  dbus_message_unref(message);
  // Starts the sending now instead of at the next frame's poll.
  poll();
}

void FreedesktopNotifier::poll() {
  if (connection_ == nullptr) return;
  // Write what is queued and read what has come, without waiting.
  if (!dbus_connection_read_write(connection_, 0)) give_up("the session bus went away");
  // Dispatching matches the replies read above to their pending calls, so it must empty the queue
  // before the calls are checked for completion.
  while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  // Unfinished calls stay for a later poll. A finished one is released and removed: a normal reply
  // raises delivered_, while an error reply, which libdbus also makes up itself on a timeout,
  // leads to give_up().
  std::erase_if(calls_, [this](DBusPendingCall* call) {
    if (!dbus_pending_call_get_completed(call)) return false;
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    if (reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
      const char* name = dbus_message_get_error_name(reply);
      give_up(name != nullptr ? name : "error reply");
    } else if (reply != nullptr) {
      ++delivered_;
    }
    if (reply != nullptr) dbus_message_unref(reply);
    dbus_pending_call_unref(call);
    return true;
  });
}

}  // namespace kv
