#pragma once
// The data folder of a game on a web page lives in the browser's IndexedDB:
// mounted before the game starts (what earlier visits kept is read back
// first), and written back after every save of the preference store, every
// few seconds when other files changed, and when the page is hidden.
// Writes back do not overlap: one asked for while another runs follows it.
// Until a write-back has them, the files the game replaced are also kept in
// localStorage (written at once), and the next mount puts them back, so a
// page closed a moment after a save loses nothing.
#include <functional>
#include <string>

namespace web {

class BrowserStorage {
 public:
  // Mounts IndexedDB at `folder` and reads it back; `ready` runs on the main
  // thread when that has finished (or failed, which is logged: the game then
  // plays with a folder that lasts only as long as the page).
  static void Mount(const std::string& folder, std::function<void()> ready);
  // Writes the folder back to IndexedDB soon.
  static void Sync();
  // Once per frame: writes back when the preference store saved since the
  // last frame, or every few seconds.
  static void AfterFrame();
};

}  // namespace web
