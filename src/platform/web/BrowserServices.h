#pragma once
// The outside services of the game in a browser: links and mail opened in a
// new tab (window.open), "share" through the page's clipboard, and return
// reminders, which a page cannot show once it is closed: they are off, and
// the log says so once.
#include <string>
#include <vector>

#include "platform/sdk/Clipboard.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/UrlOpener.h"

namespace web {

// The address of the page's own server ("http://127.0.0.1:8080/").
std::string PageAddress();

class BrowserUrlOpener : public sdk::UrlOpener {
 public:
  // True when the browser opened a tab or window (a pop-up blocker answers no).
  bool Launch(const std::string& url) override;
};

class BrowserClipboard : public sdk::Clipboard {
 public:
  // Hands the text to navigator.clipboard; true when the page has a clipboard
  // to write to (the browser may still refuse it later, which is logged).
  bool SetText(const std::string& text) override;
};

class BrowserNotifications : public sdk::LocalNotificationService {
 public:
  void RegisterChannel(const sdk::NotificationChannelInfo& channel) override;
  bool HasChannel(const std::string& id) const override;
  void DeleteChannel(const std::string& id) override;
  int Send(const sdk::LocalNotification& n, const std::string& channel) override;
  void Cancel(int id) override {}
  void CancelAll() override {}
  std::vector<sdk::PendingNotification> Pending() const override { return {}; }
  void RequestPermission() override { SayOff(); }
  sdk::NotificationPermission Permission() const override { return sdk::NotificationPermission::Denied; }
  int ApiLevel() const override { return 0; }
  bool Available() const override { return false; }

 private:
  void SayOff() const;
  std::vector<std::string> channels_;
};

}  // namespace web
