/*
 * Turns log messages into lines on standard error, in an optional size-limited file and in
 * registered callbacks. Write and WriteLines meet in one shared state: under its mutex they echo
 * the text, append it to the file and copy the list of sinks, then call the sinks after the mutex
 * is released. RotateIfFull and WriteToFile take no lock themselves and rely on the caller holding
 * it. LogCapture is such a sink, storing what it receives under a mutex of its own until its
 * destructor unregisters it.
 */
#include "platform/engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "platform/engine/DataFile.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::filesystem::path path;
  int fd = -1;
  // Running byte count of the open file, so that the size check needs no fstat per write; it means
  // nothing while fd is -1.
  std::uintmax_t size = 0;
  bool echo = true;
  bool echoInfo = true;
  int nextSink = 0;
  std::map<int, Log::Sink> sinks;
};

// A function-local static is built on first use, so logging already works from the constructors of
// other static objects.
LogState& TheLog() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// The log file keeps at most this much; past it the file becomes the
// previous log ("NAME.1", replacing the one before) and a new one starts.
constexpr std::uintmax_t kMaxLogBytes = 1u << 20;

// Opens the log for appending: never through a link, only a plain file.
int OpenLog(const std::filesystem::path& file) {
  // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO without a reader.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  // The check is made on the open descriptor, so it describes the very file that will be written.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::uintmax_t SizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// Moves a full log aside and opens a fresh one. Called with the lock held.
void RotateIfFull(LogState& s, std::size_t adding) {
  // With 1048570 bytes written, a block of 6 still fits exactly, while one of 7 rotates first.
  if (s.fd < 0 || s.size + adding <= kMaxLogBytes) return;
  ::close(s.fd);
  std::error_code ec;
  std::filesystem::path previous = s.path;
  previous += ".1";
  std::filesystem::rename(s.path, previous, ec);
  s.fd = OpenLog(s.path);
  // The size is read back because a failed rename leaves the old content in place, and the
  // reopened file then starts with it.
  s.size = s.fd >= 0 ? SizeOf(s.fd) : 0;
}

void WriteToFile(LogState& s, const std::string& block) {
  if (s.fd < 0) return;
  // Rotation comes before the first byte, so a block is never split between two files; it may also
  // leave no open file, hence the second test.
  RotateIfFull(s, block.size());
  if (s.fd < 0) return;
  std::size_t done = 0;
  while (done < block.size()) {
    const ssize_t n = ::write(s.fd, block.data() + done, block.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  s.size += done;
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = TheLog();
  std::map<int, Sink> sinks;
  // Text echoed from a damaged file may hold bytes that are no UTF-8.
  const std::string text = DataFile::EscapeInvalidUtf8(message);
  {
    std::lock_guard lock(s.mutex);
    // echo is the master switch; echoInfo matters for Info lines alone.
    if (s.echo && (level != LogLevel::Info || s.echoInfo)) {
      std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
    }
    if (s.fd >= 0) WriteToFile(s, std::string("[") + LevelName(level) + "] " + text + "\n");
    sinks = s.sinks;
  }
  // Sinks run outside the lock so that one may log or remove itself.
  for (auto& [id, sink] : sinks) sink(level, text);
}

void Log::WriteLines(LogLevel level, const std::vector<std::string_view>& lines) {
  if (lines.empty()) return;
  LogState& s = TheLog();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    const bool echo = s.echo && (level != LogLevel::Info || s.echoInfo);
    if (echo || s.fd >= 0) {
      const std::string prefix = std::string("[") + LevelName(level) + "] ";
      std::string block;
      std::size_t size = 0;
      for (const auto& l : lines) size += prefix.size() + l.size() + 1;
      block.reserve(size);
      for (const auto& l : lines) {
        block += prefix;
        block += DataFile::EscapeInvalidUtf8(l);
        block += '\n';
      }
      if (echo) std::fwrite(block.data(), 1, block.size(), stderr);
      WriteToFile(s, block);
    }
    sinks = s.sinks;
  }
  if (sinks.empty()) return;
  for (const auto& l : lines) {
    const std::string text(l);
    for (auto& [id, sink] : sinks) sink(level, text);
  }
}

void Log::SetFile(const std::filesystem::path& file) {
  LogState& s = TheLog();
  std::lock_guard lock(s.mutex);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.path = file;
  if (file.empty()) return;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  s.fd = OpenLog(file);
  if (s.fd < 0) {
    std::fprintf(stderr, "[warning] the log file %s is not a plain file or cannot be opened; logging to standard error only\n",
                 file.c_str());
    return;
  }
  // The file is appended to, so the length it already has counts towards the limit.
  s.size = SizeOf(s.fd);
}

void Log::SetEcho(bool echo) {
  std::lock_guard lock(TheLog().mutex);
  TheLog().echo = echo;
}

void Log::SetEchoInfo(bool echo) {
  std::lock_guard lock(TheLog().mutex);
  TheLog().echoInfo = echo;
}

int Log::AddSink(Sink sink) {
  LogState& s = TheLog();
  std::lock_guard lock(s.mutex);
  const int id = ++s.nextSink;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = TheLog();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    // Sinks run without the log's lock, possibly on several threads at once, so lines_ needs this
    // one.
    std::lock_guard lock(mutex_);
    lines_.push_back({level, text});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// An empty text matches every line, so the result then tells whether anything was captured at all.
bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    if (l.text.find(text) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  }
  return false;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += (l.level == level) ? 1 : 0;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
