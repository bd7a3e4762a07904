#pragma once
// The preference store: integer, float and text values by key, backed by one
// JSON file in the persistent data folder. Values live in memory; Save()
// writes a temporary file, syncs it and renames it over the old one, so a
// process killed in the middle of a save leaves the old or the new file,
// never a torn one. A file that cannot be read is set aside (renamed with a
// ".damaged-<n>" suffix, never deleted) with a warning, and the store starts
// empty so that every caller sees its defaults. A single entry that cannot be
// read (a type from a newer build, a number beyond 32 bits, a text longer
// than kMaxValueBytes) is skipped with a warning and written back as it
// stands; every other entry is read as usual.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PlayerPrefs {
 public:
  // Opens the store on `file` (loading it when it exists). Any store opened
  // before is saved and closed first.
  static void Open(const std::filesystem::path& file);
  // Saves and forgets the open store; later reads see an empty in-memory store.
  static void Close();
  static const std::filesystem::path& FilePath();

  // A read of a key that holds another type answers the default.
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store to its file atomically. Outside an engine frame the
  // write happens at once: false (after logging an error) when the file
  // could not be written; the values stay in memory. Inside a frame the
  // saves of the frame are coalesced: the frame's end hands one snapshot to
  // a writer thread, and the next frame starts only once it is on disk, so a
  // kill loses nothing stored before the frame it lands in. A failed write
  // of the writer is logged at the next frame's start.
  static bool Save();
  // Everything saved so far is on disk when this returns (the game going to
  // the background or quitting): a pending save of this frame is written at
  // once and the writer is waited for. False when a write failed.
  static bool Flush();
  // Blocks until the writer has written every snapshot handed to it (what a
  // frame's start does), without writing anything itself.
  static void WaitForWriter();
  // Called by the engine around each frame's game logic.
  static void BeginFrame();
  static void EndFrame();
  // Number of files written since the store was opened (lets tests check
  // that a value was flushed, not only set; coalesced saves count once). Waits
  // for the writer, so a write in flight is counted.
  static int SaveCount();

  // While read-only (a run that could not start), Save() writes nothing and
  // answers false; Open() and Close() end it.
  static void SetReadOnly(bool readOnly);
  static bool IsReadOnly();

  // A larger file is set aside as damaged; a longer text entry is skipped.
  // Both lie far above what a player's progress can take up.
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
  static constexpr std::size_t kMaxValueBytes = 1u << 20;

  using Value = std::variant<int, float, std::string>;
  static std::map<std::string, Value> Snapshot();
};

}  // namespace engine
