// The desktop notifier against a real session bus of its own (dbus-daemon),
// with a stand-in for the desktop's notification service on it.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "services/FreedesktopNotifier.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the daemon
// inherits the test's environment.
extern char** environ;

namespace {

// A private bus: dbus-daemon started for the test and stopped after it.
class TestBus {
 public:
  // Failure is not reported here: address_ stays empty, and the tests check for that before they
  // go on.
  TestBus() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe becomes the daemon's standard output, which is where --print-address=1 writes the
    // address.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // --nofork keeps the daemon in the spawned process, so pid_ is the one to stop later. The
    // tmpdir address lets it choose a fresh socket name, which can only be learned from its
    // output.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address=1"), const_cast<char*>("--address=unix:tmpdir=/tmp"),
                    nullptr};
    // posix_spawnp returns an error number and may leave pid_ undefined on failure, hence the
    // reset to -1.
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own write end before reading. Otherwise a daemon that exits
    // early would never produce an end of file, and the read would wait forever.
    close(out[1]);
    char c;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(out[0]);
  }
  ~TestBus() {
    // The guard matters: kill with -1 would signal every process the user may signal. waitpid then
    // reaps the daemon so that no zombie stays behind.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Owns org.freedesktop.Notifications and answers Notify with an id.
class FakeNotificationServer {
 public:
  // Any failed step leaves owned_ false, which the test asserts on. The connection is private, so
  // this object alone has to close it.
  explicit FakeNotificationServer(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ == nullptr || !dbus_bus_register(connection_, &error)) return;
    // With exit on disconnect, libdbus would end the whole test program when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    // Without queueing, the request either makes this connection the owner at once or fails; it
    // never waits behind another owner.
    owned_ = dbus_bus_request_name(connection_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                   &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    dbus_error_free(&error);
  }
  ~FakeNotificationServer() {
    if (connection_ != nullptr) {
      // libdbus requires a private connection to be closed before its last reference is dropped.
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
    }
  }
  bool owned() const { return owned_; }

  // Never blocks waiting for input: the timeout is 0, because the test drives this server and the
  // notifier in turn on one thread. Messages other than Notify are taken off the queue and
  // dropped.
  void Serve() {
    dbus_connection_read_write(connection_, 0);
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify")) {
        DBusMessageIter args;
        dbus_message_iter_init(message, &args);
        const char* text = nullptr;
        for (int i = 0; i < 3; ++i) dbus_message_iter_next(&args);  // app, replaces id, icon
        // The string belongs to the message, so it is copied into a member before the message is
        // released below.
        dbus_message_iter_get_basic(&args, &text);
        summary = text;
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &text);
        body = text;
        dbus_message_iter_next(&args);  // actions
        dbus_message_iter_next(&args);  // hints
        DBusMessageIter hints, entry, variant;
        // Hints are an array of entries from a string to a variant. This enters the array, then
        // its first entry, steps over the key and opens the variant. Only the first hint is read,
        // whatever its key, and it has to hold a string.
        dbus_message_iter_recurse(&args, &hints);
        dbus_message_iter_recurse(&hints, &entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        dbus_message_iter_get_basic(&variant, &text);
        category = text;
        DBusMessage* reply = dbus_message_new_method_return(message);
        // Ids start at 1, as the notification specification rules out 0.
        const dbus_uint32_t id = ++calls;
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        dbus_connection_send(connection_, reply, nullptr);
        dbus_message_unref(reply);
      }
      dbus_message_unref(message);
    }
    // Sending only queues the reply; the flush writes it out before the notifier polls for it.
    dbus_connection_flush(connection_);
  }

  std::string summary, body, category;
  int calls = 0;

 private:
  DBusConnection* connection_ = nullptr;
  bool owned_ = false;
};

// Tests the condition before each step, so one that already holds costs no step. Gives false after
// about five seconds rather than hanging the test run.
template <class Done, class Step>
bool PollUntil(Done done, Step step) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

const kv::NotificationContent kDaily{"Dailies Available!", "Collect free Tickets and defeat the Daily Boss!",
                                     "notification.category.daily"};

TEST(FreedesktopNotifierBus, TheDesktopServiceGetsTheNotification) {
  // Declared first and so destroyed last: the server and the notifier disconnect before the daemon
  // is stopped.
  TestBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  FakeNotificationServer server(bus.address());
  ASSERT_TRUE(server.owned());
  kv::FreedesktopNotifier notifier(bus.address());
  notifier.show(kDaily);
  ASSERT_TRUE(PollUntil([&] { return notifier.delivered() == 1; },
                        [&] {
                          server.Serve();
                          notifier.poll();
                        }));
  EXPECT_EQ(server.summary, kDaily.title);
  EXPECT_EQ(server.body, kDaily.body);
  EXPECT_EQ(server.category, kDaily.category);
  EXPECT_FALSE(notifier.unavailable());
}

TEST(FreedesktopNotifierBus, NobodyOwningTheNameMakesItGiveUp) {
  TestBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  kv::FreedesktopNotifier notifier(bus.address());
  notifier.show(kDaily);
  // The bus itself is reachable here, so the refusal comes back as a reply and has to be polled
  // for.
  ASSERT_TRUE(PollUntil([&] { return !notifier.waiting(); }, [&] { notifier.poll(); }));
  EXPECT_TRUE(notifier.unavailable());
  EXPECT_EQ(notifier.delivered(), 0);
  notifier.show(kDaily);  // dropped without a call
  EXPECT_FALSE(notifier.waiting());
}

}  // namespace
