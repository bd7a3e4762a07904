#pragma once
// The files of the player's data folder (progress, the store's deliveries,
// consent, reminders, the leaderboard, analytics, settings): read and
// written one safe way, whatever someone left in their place.
//
// - A file is read only when it is a regular file, never through a symbolic
//   link (O_NOFOLLOW), and only when its size is within the cap its content
//   calls for; the size is checked before a byte is read, so a huge file, a
//   FIFO or a link to /dev/zero costs nothing and blocks nothing.
// - JSON is parsed without exceptions escaping and with a fixed limit on
//   nesting, so that a value nested thousands deep cannot exhaust the stack
//   of any later copy or walk of the document.
// - A file that cannot be used is set aside ("NAME.damaged-N", never
//   overwriting an earlier one, never deleted) with a warning.
// - New files are created with O_EXCL and replaced by rename, so that a kill
//   leaves the old or the new file and a link in the folder is never
//   written through; appended lines never glue onto a line cut off by a kill.
// - Single values of a file are read through DataFields, which leaves out a
//   value of the wrong type or range with a warning naming the file and key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct DataFileRead {
  enum class Status { Missing, Read, Refused };
  Status status = Status::Missing;
  std::string text;  // when Read
  std::string why;   // when Refused: "is a symbolic link", "is 104857600 bytes, more than ..."
};

class DataFile {
 public:
  // Deeper nesting than this is refused wherever the game reads JSON; no file
  // of the game nests more than a few levels.
  static constexpr int kMaxJsonDepth = 64;

  static DataFileRead Read(const std::filesystem::path& file, std::uintmax_t cap);
  // The document, or nothing with `why` (the parser's message, which names a
  // number too large for a double as such, or the nesting limit). With `cut`,
  // a document nested too deep is not refused: the values below the limit are
  // left out of it and *cut tells whether any was.
  static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why,
                                                 int maxDepth = kMaxJsonDepth, bool* cut = nullptr);
  // Read and ParseJson together. Nothing when the file is missing; nothing
  // after setting it aside with a warning ("<what> <file> ...") when it is
  // refused or not JSON.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::uintmax_t cap,
                                                const std::string& what);
  // Renames `file` to the first free "file.damaged-N". The new path, or
  // nothing (with `error`) when it could not be renamed.
  static std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& error);
  // Logs "<what> <file> <why>; set aside as <aside>" (or that it could not be).
  static void SetAsideWithWarning(const std::filesystem::path& file, const std::string& what, const std::string& why);

  // Replaces `file` with `data`: a new temporary file of this process
  // (O_EXCL), synced, renamed over the old one, the folder synced. "" or why
  // it failed; the old file then stays whole.
  static std::string WriteAtomically(const std::filesystem::path& file, std::string_view data);
  // Told of every file WriteAtomically replaced, with its new bytes, before
  // WriteAtomically returns: the web game copies them into the page's
  // synchronous storage, so that a page closed before the folder reached
  // IndexedDB loses nothing. Set once at start; runs on whichever thread
  // wrote (the preference store writes on its own).
  using WrittenHook = void (*)(const std::filesystem::path& file, std::string_view data);
  static void SetWrittenHook(WrittenHook hook);
  // Appends `line` and a line end to `file` (created when missing), never
  // through a link and only to a regular file; when the file does not end in
  // a line end (a line cut off by a kill) a new line is started first, so the
  // cut line stays alone and this one stays readable. Synced when `sync`.
  // "" or why it failed.
  static std::string AppendLine(const std::filesystem::path& file, std::string_view line, bool sync = true);

  // Bytes from a file made fit for a log line: valid UTF-8 stays, every
  // other byte and every control character is written as \xNN; longer text
  // is cut at `max` bytes with "...".
  static std::string Printable(std::string_view bytes, std::size_t max = 120);
  // The text with every byte that is not part of valid UTF-8 written as
  // \xNN; everything else as it stands.
  static std::string EscapeInvalidUtf8(std::string_view text);
};

// The values of one JSON object of a data file, read by key. A value that is
// missing answers nothing; one of the wrong type or outside its range also
// answers nothing, after a warning "<file>: \"<key>\" ...; left out".
class DataFields {
 public:
  DataFields(const nlohmann::json& object, std::string file);
  bool Has(const char* key) const;
  std::optional<std::string> Text(const char* key) const;
  std::optional<long long> Integer(const char* key, long long min, long long max) const;
  std::optional<double> Number(const char* key, double min, double max) const;
  std::optional<bool> Flag(const char* key) const;
  const nlohmann::json* Array(const char* key) const;
  const nlohmann::json* Object(const char* key) const;
  // Logs "<file>: <what>; left out" for a problem the caller finds itself.
  void Warn(const std::string& what) const;
  const std::string& file() const { return file_; }

 private:
  const nlohmann::json* Find(const char* key) const;
  void Wrong(const char* key, const char* expected) const;
  const nlohmann::json& object_;
  std::string file_;
};

}  // namespace engine
