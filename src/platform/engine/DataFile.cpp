/*
 * Reads, checks, replaces and appends to data files, and reports failures as text or status values
 * instead of exceptions for bad content. ReadJson chains the reading side: Read opens through
 * OpenRegular and loads the bytes, ParseJson measures the nesting and builds the document, and a
 * file that fails either step is renamed by SetAside. WriteAtomically and AppendLine share
 * WriteAll for the writing side. DataFields then picks single values out of a parsed object. The
 * only shared state is a counter for temporary names and the written hook, both atomic because
 * several threads may write.
 */
#include "platform/engine/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string Errno(int err) { return std::strerror(err); }

// Opens `file` for reading or appending without following a link and
// without blocking on a FIFO; -1 with `why` when it is no regular file.
int OpenRegular(const fs::path& file, int flags, std::string& why, bool& missing) {
  missing = false;
  // O_NOFOLLOW makes a link in the last part of the path fail with ELOOP. O_NONBLOCK lets the open
  // of a FIFO return at once instead of waiting for a writer.
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      // `why` is left untouched for a missing file; AppendLine relies on that when it decides
      // whether a reason is already known.
      missing = true;
    } else if (err == ELOOP) {
      why = "is a symbolic link, which the game does not follow";
    } else {
      why = "cannot be opened (" + Errno(err) + ")";
    }
    return -1;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the file checked is the one later read or written
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "is not a regular file";
    return -1;
  }
  // Back to blocking reads and writes now that it is known to be a file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// One write may take fewer bytes than asked, so it continues from `done`; a call interrupted by a
// signal is repeated. On failure errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A rename is lasting only once the folder holding the name is synced as well. A bare file name
// has no parent path, so "." is used. Failure is ignored, since the file itself is already in
// place.
void SyncFolder(const fs::path& file) {
  const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Length of the valid UTF-8 sequence at the start of `s`, 0 when none.
std::size_t Utf8Length(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // Reads the first byte unchecked, so `s` must not be empty.
  const unsigned char c = b(0);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) n = 2, min = 0x80, code = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800, code = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000, code = c & 0x07;
  else return 0;
  // Checked before the loop below, which would otherwise read past the end of a sequence cut
  // short.
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits. For C3 A9 the lead gives 3, then 3 * 64 + 41 = 233
    // (U+00E9), which is at least 0x80, so the length is 2.
    code = (code << 6) | (b(i) & 0x3F);
  }
  // Rejects overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below the
  // two-byte minimum of 0x80, so it counts as invalid.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

std::atomic<int> tempCounter{0};
std::atomic<DataFile::WrittenHook> writtenHook{nullptr};

}  // namespace

DataFileRead DataFile::Read(const fs::path& file, std::uintmax_t cap) {
  DataFileRead r;
  bool missing = false;
  const int fd = OpenRegular(file, O_RDONLY, r.why, missing);
  if (fd < 0) {
    r.status = missing ? DataFileRead::Status::Missing : DataFileRead::Status::Refused;
    return r;
  }
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  // Compared before the buffer is allocated, so an oversized file costs no memory.
  if (size > cap) {
    ::close(fd);
    r.status = DataFileRead::Status::Refused;
    r.why = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " bytes allowed";
    return r;
  }
  // One byte more than the size is asked for: a file that grows while it is
  // read is refused too.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = DataFileRead::Status::Refused;
      r.why = "cannot be read (" + Errno(errno) + ")";
      ::close(fd);
      return r;
    }
    // End of file. One that shrank since fstat ends here early and is accepted with the bytes it
    // gave; for a 10-byte file, an 11th byte is what shows growth.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > size) {
    r.status = DataFileRead::Status::Refused;
    r.why = "grew while it was read";
    return r;
  }
  text.resize(got);
  r.status = DataFileRead::Status::Read;
  r.text = std::move(text);
  return r;
}

std::optional<Json> DataFile::ParseJson(std::string_view text, std::string& why, int maxDepth, bool* cut) {
  // The depth is counted before parsing: a document too deep is never built
  // (or, when the caller takes the rest, built without what lies too deep).
  int depth = 0;
  bool tooDeep = false;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && !tooDeep; ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets inside strings are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 64, the 64th open bracket passes and the 65th sets the flag, which also
      // ends the scan.
      tooDeep = ++depth > maxDepth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  if (cut) *cut = tooDeep;
  if (tooDeep && !cut) {
    why = "is nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  try {
    if (!tooDeep) return Json::parse(text);
    // The parser itself walks without recursion; values below the limit are
    // left out as it goes, so the document never holds them.
    const Json::parser_callback_t keepShallow = [maxDepth](int d, Json::parse_event_t event, Json&) {
      // The parser passes the number of containers around the new one, 0 for the outermost. With a
      // limit of 1, [1,[2]] keeps the outer list (0) and drops the inner one (1), leaving [1].
      return !((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
               d >= maxDepth);
    };
    return Json::parse(text, keepShallow);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double's range ("number overflow").
    why = std::string("is not valid JSON (") + e.what() + ")";
    return std::nullopt;
  }
}

std::optional<fs::path> DataFile::SetAside(const fs::path& file, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    fs::path target = file;
    target += ".damaged-" + std::to_string(n);
    // symlink_status looks at the name itself, so even a link that leads nowhere counts as taken.
    // The check is needed because rename would replace an existing file. With .damaged-1 and
    // .damaged-2 present, the file becomes .damaged-3.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    fs::rename(file, target, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
    return target;
  }
  error = "every name for it is taken";
  return std::nullopt;
}

void DataFile::SetAsideWithWarning(const fs::path& file, const std::string& what, const std::string& why) {
  std::string error;
  if (const auto aside = SetAside(file, error)) {
    Log::Warning(what + " " + file.string() + " " + why + "; set aside as " + aside->filename().string());
  } else {
    Log::Error(what + " " + file.string() + " " + why + "; it could not be set aside (" + error + ")");
  }
}

// The result alone does not tell a missing file from a damaged one: both give nothing, but only
// the damaged one is renamed and logged. No `cut` is passed, so a document nested too deep counts
// as damaged.
std::optional<Json> DataFile::ReadJson(const fs::path& file, std::uintmax_t cap, const std::string& what) {
  DataFileRead r = Read(file, cap);
  if (r.status == DataFileRead::Status::Missing) return std::nullopt;
  if (r.status == DataFileRead::Status::Refused) {
    SetAsideWithWarning(file, what, r.why);
    return std::nullopt;
  }
  std::string why;
  auto doc = ParseJson(r.text, why);
  if (!doc) SetAsideWithWarning(file, what, why);
  return doc;
}

std::string DataFile::WriteAtomically(const fs::path& file, std::string_view data) {
  std::error_code ec;
  // An error here is not reported by itself; if the folder is not there, opening the temporary
  // file fails and gives the reason.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  // The temporary file lies beside the target, because rename works only within one file system.
  // The process id keeps processes apart and the counter keeps threads apart, as in
  // "a.json.tmp-812-3".
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "Could not write " + temp.string() + ": " + Errno(errno);
  // The bytes are synced before the rename; otherwise a power cut could leave the new name on
  // incomplete content.
  const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int err = errno;
  ::close(fd);
  if (!written) {
    fs::remove(temp, ec);
    return "Could not write " + temp.string() + ": " + Errno(err);
  }
  // rename replaces a link in the folder itself, never what it points to.
  fs::rename(temp, file, ec);
  if (ec) {
    // The message is built before the clean-up, which reuses `ec` and would overwrite the reason.
    const std::string why = "Could not replace " + file.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return why;
  }
  SyncFolder(file);
  // Reached only after a successful replacement. `data` is the caller's memory, so a hook that
  // needs the bytes later must copy them.
  if (const WrittenHook hook = writtenHook.load()) hook(file, data);
  return "";
}

void DataFile::SetWrittenHook(WrittenHook hook) { writtenHook.store(hook); }

std::string DataFile::AppendLine(const fs::path& file, std::string_view line, bool sync) {
  std::string why;
  bool missing = false;
  // Read access is needed as well, because the last byte is looked at below; O_APPEND puts each
  // write at the file's current end. Unlike WriteAtomically, this does not create a missing
  // folder.
  int fd = OpenRegular(file, O_RDWR | O_APPEND, why, missing);
  if (fd < 0 && missing) {
    fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Made by someone else in the meantime: open what is there, as above.
    if (fd < 0 && errno == EEXIST) fd = OpenRegular(file, O_RDWR | O_APPEND, why, missing);
    // Fills in a reason only when the second OpenRegular has not given a more exact one.
    if (fd < 0 && why.empty()) why = "cannot be created (" + Errno(errno) + ")";
  }
  if (fd < 0) return file.string() + " " + why;
  std::string out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out += '\n';
  }
  // Any leading line break, the line and its end are gathered in one buffer, so they are normally
  // handed over in a single write.
  out.append(line);
  out += '\n';
  const bool ok = WriteAll(fd, out) && (!sync || ::fsync(fd) == 0);
  const int err = errno;
  ::close(fd);
  return ok ? "" : "Could not append to " + file.string() + ": " + Errno(err);
}

namespace {

// `text` with each byte that `escape` picks written as \xNN, cut after `max`
// bytes of output with "...".
template <typename Escape>
std::string Escaped(std::string_view text, std::size_t max, Escape escape) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), max));
  for (std::size_t i = 0; i < text.size();) {
    // Checked before each character, so no escape or UTF-8 sequence is split and the output may
    // run slightly past `max`. With a limit of 5, "abcd" and a line feed give 8 bytes before the
    // dots.
    if (out.size() >= max) {
      out += "...";
      break;
    }
    const std::size_t n = Utf8Length(text.substr(i));
    const auto c = static_cast<unsigned char>(text[i]);
    if (n == 0 || escape(n, c)) {
      out += "\\x";
      // The high four bits come first, then the low four: byte 0x0A is written as \x0a.
      out += hex[c >> 4];
      out += hex[c & 15];
      // Moves on by a single byte, so the byte after an invalid one is judged afresh and valid
      // text behind it survives.
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::string DataFile::Printable(std::string_view bytes, std::size_t max) {
  // Only one-byte characters can match: a tab becomes \x09, while accented letters pass unchanged.
  // A backslash also passes as it is, so the output cannot be turned back into the bytes with
  // certainty.
  return Escaped(bytes, max, [](std::size_t n, unsigned char c) { return n == 1 && (c < 0x20 || c == 0x7F); });
}

std::string DataFile::EscapeInvalidUtf8(std::string_view text) {
  // The largest possible limit means nothing is cut, and the predicate picks nothing, leaving only
  // invalid bytes to be escaped.
  return Escaped(text, std::string_view::npos, [](std::size_t, unsigned char) { return false; });
}

// ---- DataFields ----------------------------------------------------------------------

DataFields::DataFields(const Json& object, std::string file) : object_(object), file_(std::move(file)) {}

// The pointer leads into the caller's document, held here by reference, so the document must
// outlive this object and stay unchanged while the pointer is used. Anything but an object behaves
// like an empty one.
const Json* DataFields::Find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

bool DataFields::Has(const char* key) const { return Find(key) != nullptr; }

void DataFields::Warn(const std::string& what) const { Log::Warning(file_ + ": " + what + "; left out"); }

void DataFields::Wrong(const char* key, const char* expected) const {
  Warn(std::string("\"") + DataFile::Printable(key, 60) + "\" is not " + expected);
}

std::optional<std::string> DataFields::Text(const char* key) const {
  const Json* v = Find(key);
  if (!v) return std::nullopt;
  // A JSON null is a value of the wrong type, not a missing one, so it brings a warning; the other
  // readers treat it alike.
  if (!v->is_string()) {
    Wrong(key, "text");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<long long> DataFields::Integer(const char* key, long long min, long long max) const {
  const Json* v = Find(key);
  if (!v) return std::nullopt;
  // Unsigned values are compared before the conversion to a signed type, where
  // 18446744073709551615 would turn into -1 and could pass the range check. A number written as
  // 3.0 is stored as floating point and refused.
  if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<unsigned long long>() > static_cast<unsigned long long>(max))) {
    Wrong(key, ("a whole number from " + std::to_string(min) + " to " + std::to_string(max)).c_str());
    return std::nullopt;
  }
  const long long n = v->get<long long>();
  if (n < min || n > max) {
    Wrong(key, ("a whole number from " + std::to_string(min) + " to " + std::to_string(max)).c_str());
    return std::nullopt;
  }
  return n;
}

std::optional<double> DataFields::Number(const char* key, double min, double max) const {
  const Json* v = Find(key);
  if (!v) return std::nullopt;
  // Whole numbers are accepted as well. NAN stands in for any other type, so a wrong type and a
  // value out of range share one refusal.
  const double d = v->is_number() ? v->get<double>() : NAN;
  if (!std::isfinite(d) || d < min || d > max) {
    Wrong(key, "a number in its range");
    return std::nullopt;
  }
  return d;
}

std::optional<bool> DataFields::Flag(const char* key) const {
  const Json* v = Find(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    Wrong(key, "true or false");
    return std::nullopt;
  }
  return v->get<bool>();
}

// A missing key and a wrong type both give null, the latter with a warning. The elements are not
// checked, so the caller has to test each one's type.
const Json* DataFields::Array(const char* key) const {
  const Json* v = Find(key);
  if (v && !v->is_array()) {
    Wrong(key, "a list");
    return nullptr;
  }
  return v;
}

const Json* DataFields::Object(const char* key) const {
  const Json* v = Find(key);
  if (v && !v->is_object()) {
    Wrong(key, "an object");
    return nullptr;
  }
  return v;
}

}  // namespace engine
