/*
 * Shows and takes down desktop notifications by blocking method calls over a private libdbus
 * connection. Connect has to succeed first; until then ServicePresent and Notify report failure
 * and Close does nothing. Notify checks its texts, learns once through BodyReadsMarkup whether the
 * body needs escaping, and returns the id that Close later takes. Nothing here locks, so one
 * object must not be used from two threads at once.
 */
#include "platform/sdk/DBusNotifier.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <filesystem>

namespace sdk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Frees the libdbus error on each way out of a function. Freeing an error that was never set is
// allowed, so success needs no special case.
struct ErrorGuard {
  DBusError e;
  ErrorGuard() { dbus_error_init(&e); }
  ~ErrorGuard() { dbus_error_free(&e); }
  std::string text() const { return dbus_error_is_set(&e) ? std::string(e.name) + ": " + e.message : "no answer"; }
};

}  // namespace

std::string EscapeNotificationMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands written here are not escaped again: "a<b" becomes
  // "a&lt;b", while "&lt;" becomes "&amp;lt;".
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

DBusNotifier::~DBusNotifier() {
  if (connection_) {
    // A private connection has to be closed by its owner before the last reference goes; unref
    // alone does not close it.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

bool DBusNotifier::Connect(std::string& why) {
  if (connection_) return true;
  // The session bus named by the environment, else the user's bus of a
  // systemd user session; never a bus started just for the game.
  std::string address;
  if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) {
    address = env;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    // With XDG_RUNTIME_DIR at /run/user/1000 the address becomes unix:path=/run/user/1000/bus. The
    // error_code overload makes a folder that cannot be read count as no bus instead of throwing.
    std::error_code ec;
    const std::filesystem::path bus = std::filesystem::path(runtime) / "bus";
    if (std::filesystem::exists(bus, ec)) address = "unix:path=" + bus.string();
  }
  if (address.empty()) {
    why = "DBUS_SESSION_BUS_ADDRESS is not set and the user has no bus";
    return false;
  }
  ErrorGuard err;
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err.e);
  if (!c) {
    why = err.text();
    return false;
  }
  // The bus accepts other messages only after this registration. connection_ is set once it has
  // worked, so a failed Connect can be tried again.
  if (!dbus_bus_register(c, &err.e)) {
    why = err.text();
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return false;
  }
  // The game decides when it quits, not the bus.
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  connection_ = c;
  return true;
}

bool DBusNotifier::ServicePresent() {
  if (!connection_) return false;
  ErrorGuard err;
  const bool has = dbus_bus_name_has_owner(connection_, kService, &err.e);
  return has && !dbus_error_is_set(&err.e);
}

std::optional<std::uint32_t> DBusNotifier::Notify(const std::string& appName, const std::string& icon,
                                                  const std::string& summary, const std::string& body,
                                                  std::string& why) {
  if (!connection_) {
    why = "not connected to the session bus";
    return std::nullopt;
  }
  // Checked before anything is sent: libdbus demands valid UTF-8, and c_str() would cut a text at
  // an embedded zero byte.
  for (const std::string* s : {&appName, &icon, &summary, &body}) {
    if (!dbus_validate_utf8(s->c_str(), nullptr) || s->find('\0') != std::string::npos) {
      why = "a text is not valid UTF-8";
      return std::nullopt;
    }
  }
  // The first call may wait for two answers, the capabilities and then the id, so at 2000 ms each
  // it can block for about 4 seconds.
  const std::string shownBody = BodyReadsMarkup() ? EscapeNotificationMarkup(body) : body;
  DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
  if (!msg) {
    why = "out of memory";
    return std::nullopt;
  }
  DBusMessageIter it, actions, hints;
  dbus_message_iter_init_append(msg, &it);
  const char* app = appName.c_str();
  const char* ic = icon.c_str();
  const char* sum = summary.c_str();
  const char* bod = shownBody.c_str();
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t expire = -1;  // the service's own default
  // The order of the appends forms the signature susssasa{sv}i that the service expects. The two
  // empty arrays below still have to be opened and closed, or their types would be missing from
  // it.
  bool ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &ic) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &sum) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &bod);
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions) &&
       dbus_message_iter_close_container(&it, &actions);
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       dbus_message_iter_close_container(&it, &hints);
  ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
  if (!ok) {
    dbus_message_unref(msg);
    why = "out of memory";
    return std::nullopt;
  }
  ErrorGuard err;
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, msg, timeoutMs, &err.e);
  dbus_message_unref(msg);
  if (!reply) {
    why = err.text();
    return std::nullopt;
  }
  dbus_uint32_t id = 0;
  const bool read = dbus_message_get_args(reply, &err.e, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  dbus_message_unref(reply);
  if (!read) {
    why = "the notification service answered without an id (" + err.text() + ")";
    return std::nullopt;
  }
  return id;
}

// Needs a connection, which Notify has checked. The answer starts as true and turns false only
// when a list was read that lacks the entry, so a failed call leads to escaping; either result is
// kept for the object's life.
bool DBusNotifier::BodyReadsMarkup() {
  if (bodyMarkup_) return *bodyMarkup_;
  bool markup = true;
  if (DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "GetCapabilities")) {
    ErrorGuard err;
    if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, msg, timeoutMs, &err.e)) {
      char** caps = nullptr;
      int count = 0;
      if (dbus_message_get_args(reply, &err.e, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &caps, &count, DBUS_TYPE_INVALID)) {
        markup = false;
        for (int i = 0; i < count; ++i) {
          if (std::string(caps[i]) == "body-markup") markup = true;
        }
        dbus_free_string_array(caps);
      }
      dbus_message_unref(reply);
    }
    dbus_message_unref(msg);
  }
  bodyMarkup_ = markup;
  return markup;
}

// Takes the service's id as returned by Notify, not a reminder's own id.
void DBusNotifier::Close(std::uint32_t id) {
  if (!connection_) return;
  DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
  if (!msg) return;
  const dbus_uint32_t value = id;
  dbus_message_append_args(msg, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID);
  ErrorGuard err;
  // Waiting for the answer keeps the order of calls; an error (the player
  // already dismissed it) needs nothing done.
  if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, msg, timeoutMs, &err.e)) {
    dbus_message_unref(reply);
  }
  dbus_message_unref(msg);
}

}  // namespace sdk
