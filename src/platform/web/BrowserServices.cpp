/*
 * Passes the game's links and shared text to the page through small EM_JS functions, which take
 * UTF-8 pointers and answer 1 or 0. A 0 becomes a logged warning and a false result for the
 * caller. Reminders stop here: channel ids are remembered in memory so that lookups agree with
 * registrations, and sending answers 0.
 */
#include "platform/web/BrowserServices.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/engine/Log.h"

namespace web {
namespace {

// The link goes to window.open as a string argument, never as code. The new
// tab gets no hold on the game's page.
EM_JS(int, gt_open_url, (const char* url), {
  const opened = window.open(UTF8ToString(url), "_blank");
  if (!opened) return 0;
  opened.opener = null;
  return 1;
});

EM_JS(int, gt_clipboard_write, (const char* text), {
  if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
  navigator.clipboard.writeText(UTF8ToString(text)).catch(
      (e) => console.warn("GlyphTrek: the clipboard refused the share text: " + e));
  return 1;
});

// The + 1 makes room for the terminating zero, which lengthBytesUTF8 leaves out. The block belongs
// to the caller, which has to free it.
EM_JS(char*, gt_page_address, (), {
  const text = location.origin + "/";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

}  // namespace

std::string PageAddress() {
  char* text = gt_page_address();
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

bool BrowserUrlOpener::Launch(const std::string& url) {
  const bool opened = gt_open_url(url.c_str()) != 0;
  if (!opened) engine::Log::Warning("Links: the browser opened no window for " + url);
  return opened;
}

bool BrowserClipboard::SetText(const std::string& text) {
  if (gt_clipboard_write(text.c_str())) return true;
  engine::Log::Warning("Share: this page has no clipboard to write to");
  return false;
}

void BrowserNotifications::SayOff() const {
  // Static to the function, so the line is logged once per process however many objects exist or
  // calls arrive.
  static std::once_flag told;
  std::call_once(told, [] { engine::Log::Info("Reminders: return reminders are off in the browser"); });
}

void BrowserNotifications::RegisterChannel(const sdk::NotificationChannelInfo& channel) {
  SayOff();
  // Registering a known id again leaves the list unchanged.
  if (!HasChannel(channel.id)) channels_.push_back(channel.id);
}

bool BrowserNotifications::HasChannel(const std::string& id) const {
  return std::find(channels_.begin(), channels_.end(), id) != channels_.end();
}

void BrowserNotifications::DeleteChannel(const std::string& id) {
  channels_.erase(std::remove(channels_.begin(), channels_.end(), id), channels_.end());
}

int BrowserNotifications::Send(const sdk::LocalNotification& n, const std::string& channel) {
  SayOff();
  return 0;
}

}  // namespace web
