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

// `text` with "&", "<" and ">" written as the entities a markup reader
// turns back into those characters.
std::string EscapeNotificationMarkup(const std::string& text);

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
  // in `why`). Texts that are not valid UTF-8 are refused. The body is sent
  // as plain text: where the service reads markup in bodies (or does not say
  // whether it does), "&", "<" and ">" go as their entities, so a city or a
  // word holding them reads as it is written.
  std::optional<std::uint32_t> Notify(const std::string& appName, const std::string& icon, const std::string& summary,
                                      const std::string& body, std::string& why);
  // Takes a shown notification down again.
  void Close(std::uint32_t id);

  int timeoutMs = 2000;

 private:
  // Whether the service reads markup in a body ("body-markup" among its
  // capabilities); asked once. A service that does not answer counts as one
  // that does.
  bool BodyReadsMarkup();

  DBusConnection* connection_ = nullptr;
  std::optional<bool> bodyMarkup_;
};

}  // namespace sdk
