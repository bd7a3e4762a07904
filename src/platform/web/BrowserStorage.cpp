#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace web {
namespace {

std::function<void()>& Ready() {
  static std::function<void()> ready;
  return ready;
}

// The page's side: the mount, and the write-backs, kept one at a time.
// window.glyphtrek.storage() tells a test how many have finished and whether
// one is running or waiting.
EM_JS(void, gt_storage_mount, (const char* folder), {
  const path = UTF8ToString(folder);
  const state = { running: false, again: false, synced: 0, failed: 0 };
  Module.gtStorage = state;
  window.glyphtrek = window.glyphtrek || {};
  window.glyphtrek.storage = () => ({ synced: state.synced, failed: state.failed, busy: state.running || state.again });
  state.sync = () => {
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, (err) => {
      state.running = false;
      if (err) { state.failed++; console.warn("GlyphTrek: the data folder could not be written to IndexedDB: " + err); }
      else state.synced++;
      if (state.again) { state.again = false; state.sync(); }
    });
  };
  try { FS.mkdir(path); } catch (e) { /* already there */ }
  FS.mount(IDBFS, {}, path);
  FS.syncfs(true, (err) => {
    _gt_storage_loaded(err ? 1 : 0);
  });
});

EM_JS(void, gt_storage_sync, (), {
  if (Module.gtStorage) Module.gtStorage.sync();
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void gt_storage_loaded(int failed) {
  if (failed) engine::Log::Error("Storage: the data folder could not be read from IndexedDB; progress lasts only this visit");
  if (auto ready = std::exchange(Ready(), nullptr)) ready();
}

void BrowserStorage::Mount(const std::string& folder, std::function<void()> ready) {
  Ready() = std::move(ready);
  gt_storage_mount(folder.c_str());
}

void BrowserStorage::Sync() { gt_storage_sync(); }

void BrowserStorage::AfterFrame() {
  static int saves = -1;
  static double lastSync = 0;
  const int now = engine::PlayerPrefs::SaveCount();
  const double time = emscripten_get_now();
  if (now != saves || time - lastSync > 5000) {
    saves = now;
    lastSync = time;
    Sync();
  }
}

}  // namespace web
