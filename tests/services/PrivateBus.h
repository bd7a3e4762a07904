// A private D-Bus session bus for one test (dbus-daemon on a socket in a
// temporary folder) and a stand-in notification service on it that records
// every Notify and CloseNotification call it answers.
#pragma once

#include <dbus/dbus.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this. It hands the test's environment on to the
// daemon.
extern char** environ;

namespace gt_testing {

struct SentNotification {
  std::string app, icon, summary, body;
  std::uint32_t id = 0;
};

// Two threads meet here: the test's own and the one running Serve. mutex_ guards the recorded
// calls, the capabilities and the id counter; conn_ is left to the serving thread from
// StartService until StopService has joined it.
class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string socket = (dir / "bus").string();
    address_ = "unix:path=" + socket;
    const std::string listen = "--address=" + address_;
    // With --nofork the daemon stays the direct child, so pid_ is the process that the destructor
    // must end and wait for.
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--nopidfile", listen};
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn call returns. The list has to end with a null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    // Waits up to 2 seconds (200 times 10 ms) for the socket to appear, and goes on without an
    // error if it doesn't.
    for (int i = 0; i < 200 && pid_ && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~PrivateBus() {
    // The service goes first, while the daemon it is connected to still runs. The waitpid below
    // then collects the ended child, so no zombie is left.
    StopService();
    if (pid_) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  // Tells that the daemon was started, not that it is still alive or accepts connections.
  bool running() const { return pid_ != 0; }
  const std::string& address() const { return address_; }

  // Starts the stand-in notification service; false when it cannot own
  // the service's name.
  bool StartService() {
    DBusError err;
    dbus_error_init(&err);
    // The daemon's socket may show before it accepts (a busy machine): try
    // again for a few seconds.
    for (int i = 0; i < 100; ++i) {
      // A private connection is not shared with other users of libdbus in this process, such as
      // the code under test, so it may be closed here. libdbus wants it closed before the last
      // unref.
      conn_ = dbus_connection_open_private(address_.c_str(), &err);
      if (conn_ && dbus_bus_register(conn_, &err)) break;
      // The error must be cleared before the next attempt can use it. A half-made connection is
      // dropped too, so a null conn_ after the loop means that all 100 tries failed.
      dbus_error_free(&err);
      if (conn_) {
        dbus_connection_close(conn_);
        dbus_connection_unref(conn_);
        conn_ = nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (!conn_) return false;
    // Without queueing, a name that is already taken fails at once. The connection then stays open
    // until StopService or the destructor closes it.
    const int r = dbus_bus_request_name(conn_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
    dbus_error_free(&err);
    if (r != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) return false;
    // Cleared before the thread starts, or Serve would return at once.
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  void StopService() {
    // The order matters: Serve uses conn_ until it sees the flag, at the latest after its 20 ms
    // wait and any waiting messages, so the connection is closed after the join. A second call
    // finds nothing left to do.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
      conn_ = nullptr;
    }
  }
  std::vector<SentNotification> sent() const {
    // Hands out a copy made under the lock, so the caller can read it while the service goes on
    // recording.
    std::lock_guard lock(mutex_);
    return sent_;
  }
  // What the service says it can do when asked ("body" alone by default: it
  // shows bodies as plain text).
  void SetCapabilities(std::vector<std::string> caps) {
    std::lock_guard lock(mutex_);
    capabilities_ = std::move(caps);
  }
  std::vector<std::uint32_t> closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  void Serve() {
    while (!stop_) {
      // The short timeout lets the loop look at stop_ regularly even when no message comes. One
      // read may bring several messages, so the inner loop empties the queue.
      dbus_connection_read_write(conn_, 20);
      while (DBusMessage* msg = dbus_connection_pop_message(conn_)) {
        Answer(msg);
        dbus_message_unref(msg);
      }
    }
  }
  void Answer(DBusMessage* msg) {
    const char* iface = "org.freedesktop.Notifications";
    if (dbus_message_is_method_call(msg, iface, "Notify")) {
      SentNotification n;
      DBusMessageIter it;
      dbus_message_iter_init(msg, &it);
      const char* s = nullptr;
      // The string belongs to the message, so it is copied into n before the message is released.
      // The arguments are read in order up to the body; the later ones are ignored.
      dbus_message_iter_get_basic(&it, &s);
      n.app = s;
      dbus_message_iter_next(&it);  // replaces_id
      dbus_message_iter_next(&it);
      dbus_message_iter_get_basic(&it, &s);
      n.icon = s;
      dbus_message_iter_next(&it);
      dbus_message_iter_get_basic(&it, &s);
      n.summary = s;
      dbus_message_iter_next(&it);
      dbus_message_iter_get_basic(&it, &s);
      n.body = s;
      {
        std::lock_guard lock(mutex_);
        // The first id is 101. The call is recorded before the reply goes out, so a caller that
        // has its answer also finds the notification in sent().
        n.id = ++nextId_;
        sent_.push_back(n);
      }
      DBusMessage* reply = dbus_message_new_method_return(msg);
      dbus_uint32_t id = n.id;
      dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
      dbus_connection_send(conn_, reply, nullptr);
      dbus_message_unref(reply);
    } else if (dbus_message_is_method_call(msg, iface, "GetCapabilities")) {
      std::vector<std::string> caps;
      {
        std::lock_guard lock(mutex_);
        caps = capabilities_;
      }
      std::vector<const char*> items;
      // The pointers lead into the local copy, which keeps them valid after the lock is released,
      // even if SetCapabilities runs meanwhile.
      for (const auto& c : caps) items.push_back(c.c_str());
      const char** data = items.data();
      DBusMessage* reply = dbus_message_new_method_return(msg);
      dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &data, static_cast<int>(items.size()),
                               DBUS_TYPE_INVALID);
      dbus_connection_send(conn_, reply, nullptr);
      dbus_message_unref(reply);
    } else if (dbus_message_is_method_call(msg, iface, "CloseNotification")) {
      dbus_uint32_t id = 0;
      dbus_message_get_args(msg, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
      {
        std::lock_guard lock(mutex_);
        // The id is recorded as received, without checking that it was ever given out.
        closed_.push_back(id);
      }
      DBusMessage* reply = dbus_message_new_method_return(msg);
      dbus_connection_send(conn_, reply, nullptr);
      dbus_message_unref(reply);
    }
    dbus_connection_flush(conn_);
  }

  pid_t pid_ = 0;
  std::string address_;
  DBusConnection* conn_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{true};
  mutable std::mutex mutex_;
  std::vector<SentNotification> sent_;
  std::vector<std::uint32_t> closed_;
  std::vector<std::string> capabilities_ = {"body"};
  std::uint32_t nextId_ = 100;
};

}  // namespace gt_testing
