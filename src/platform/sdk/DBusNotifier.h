#pragma once
// Desktop notifications through the freedesktop notification service
// ("org.freedesktop.Notifications") on the session bus, with libdbus. Calls
// block for at most `timeoutMs`; DesktopNotifications makes them from a
// worker thread of its own.
#include <cstdint>
#include <optional>
#include <string>

struct DBusConnection;

namespace sdk {

class DBusNotifier {
 public:
  DBusNotifier() = default;
  ~DBusNotifier();
  DBusNotifier(const DBusNotifier&) = delete;
  DBusNotifier& operator=(const DBusNotifier&) = delete;

  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS); false with the
  // reason when there is none.
  bool Connect(std::string& why);
  bool connected() const { return connection_ != nullptr; }
  // Whether a notification service owns its name on the bus now.
  bool ServicePresent();
  // Shows a notification; the service's id for it, or nothing (the reason
  // in `why`). Texts that are not valid UTF-8 are refused.
  std::optional<std::uint32_t> Notify(const std::string& appName, const std::string& icon, const std::string& summary,
                                      const std::string& body, std::string& why);
  // Takes a shown notification down again.
  void Close(std::uint32_t id);

  int timeoutMs = 2000;

 private:
  DBusConnection* connection_ = nullptr;
};

}  // namespace sdk
