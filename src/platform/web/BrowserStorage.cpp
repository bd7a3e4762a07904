#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace web {
namespace {

std::function<void()>& Ready() {
  static std::function<void()> ready;
  return ready;
}

// The page's side: the mount, and the write-backs, kept one at a time.
// IndexedDB is written asynchronously: a page closed or reloaded a moment
// after a save would lose it. So every file the game replaces is also kept
// in localStorage, which is written at once, until a write-back that began
// after it has finished; the mount puts back what is still kept there (it is
// newer than IndexedDB's copy) and writes it back.
// window.glyphtrek.storage() tells a test how many write-backs have finished,
// whether one is running or waiting, and how many files the mount put back.
EM_JS(void, gt_storage_mount, (const char* folder), {
  const path = UTF8ToString(folder);
  const prefix = "glyphtrek-unsynced:";
  const state = { running: false, again: false, synced: 0, failed: 0, restored: 0, seq: 0, journalWarned: false };
  Module.gtStorage = state;
  window.glyphtrek = window.glyphtrek || {};
  window.glyphtrek.storage = () => ({ synced: state.synced, failed: state.failed, busy: state.running || state.again,
                                      restored: state.restored });
  const kept = () => {
    const found = [];
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key && key.startsWith(prefix)) found.push(key);
      }
    } catch (e) { /* no localStorage on this page: IndexedDB alone */ }
    return found;
  };
  const seqOf = (value) => parseInt(value, 10) || 0;
  // Only files inside the data folder, named plainly, are kept and put back.
  const inFolder = (file) => file.startsWith(path + "/") && !file.split("/").some((part) => part === ".." || part === ".");
  state.journal = (file, bytes) => {
    if (!inFolder(file)) return;
    const seq = ++state.seq;
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    try {
      localStorage.setItem(prefix + file, seq + "\n" + text);
    } catch (e) {
      if (!state.journalWarned) {
        state.journalWarned = true;
        console.warn("GlyphTrek: a saved file could not be kept in localStorage until IndexedDB has it: " + e);
      }
    }
  };
  // After a write-back that began at `upTo`: what it wrote is in IndexedDB.
  const forget = (upTo) => {
    for (const key of kept()) {
      try { if (seqOf(localStorage.getItem(key)) <= upTo) localStorage.removeItem(key); } catch (e) { /* kept */ }
    }
  };
  state.sync = () => {
    if (state.running) { state.again = true; return; }
    state.running = true;
    const upTo = state.seq;
    FS.syncfs(false, (err) => {
      state.running = false;
      if (err) { state.failed++; console.warn("GlyphTrek: the data folder could not be written to IndexedDB: " + err); }
      else { state.synced++; forget(upTo); }
      if (state.again) { state.again = false; state.sync(); }
    });
  };
  const restore = () => {
    for (const key of kept()) {
      const file = key.slice(prefix.length);
      let value = null;
      try { value = localStorage.getItem(key); } catch (e) { /* gone */ }
      const cut = value === null ? -1 : value.indexOf("\n");
      if (!inFolder(file) || cut < 0) {
        console.warn("GlyphTrek: a kept file that cannot be put back was dropped: " + file);
        try { localStorage.removeItem(key); } catch (e) { /* kept */ }
        continue;
      }
      state.seq = Math.max(state.seq, seqOf(value));
      const text = value.slice(cut + 1);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      try {
        FS.mkdirTree(file.slice(0, file.lastIndexOf("/")));
        FS.writeFile(file, bytes);
        state.restored++;
      } catch (e) {
        console.warn("GlyphTrek: " + file + " could not be put back from localStorage: " + e);
      }
    }
    if (state.restored > 0) {
      console.info("GlyphTrek: " + state.restored + " saved file(s) the last visit had not written to IndexedDB were put back");
      state.sync();
    }
  };
  try { FS.mkdir(path); } catch (e) { /* already there */ }
  FS.mount(IDBFS, {}, path);
  FS.syncfs(true, (err) => {
    restore();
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

namespace {

// Runs on the thread that wrote, which waits while the page keeps the bytes.
void KeepUntilWrittenBack(const std::filesystem::path& file, std::string_view data) {
  MAIN_THREAD_EM_ASM(
      {
        if (Module.gtStorage) Module.gtStorage.journal(UTF8ToString($0), HEAPU8.subarray($1, $1 + $2));
      },
      file.c_str(), data.data(), data.size());
}

}  // namespace

void BrowserStorage::Mount(const std::string& folder, std::function<void()> ready) {
  Ready() = std::move(ready);
  engine::DataFile::SetWrittenHook(KeepUntilWrittenBack);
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
