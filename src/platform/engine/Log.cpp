/*
 * Sends each message to up to three outputs: standard error, an append-only file and the
 * registered sinks. All settings live in one shared state behind a mutex. The built-in outputs are
 * written while it is held, whereas sinks are called on a copy of their map after it is released.
 * LogCapture is such a sink, registered for as long as it lives and keeping its lines under a
 * mutex of its own.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool echo = true;
  bool echoInfo = true;
  int nextSink = 0;
  std::map<int, Log::Sink> sinks;
};

LogState& State() {
  // Built on first use, so code that logs while other statics are being initialised finds it
  // ready.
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

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::map<int, Sink> sinks;
  // A string_view need not end in a null, which %s relies on, and sinks take a std::string.
  const std::string text(message);
  {
    std::lock_guard lock(s.mutex);
    if (s.echo && (level != LogLevel::Info || s.echoInfo)) {
      std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
    }
    if (s.file.is_open()) {
      s.file << '[' << LevelName(level) << "] " << text << '\n';
      s.file.flush();
    }
    sinks = s.sinks;
  }
  // Sinks run outside the lock so that one may log or remove itself.
  for (auto& [id, sink] : sinks) sink(level, text);
}

void Log::WriteLines(LogLevel level, const std::vector<std::string_view>& lines) {
  if (lines.empty()) return;
  LogState& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    const bool echo = s.echo && (level != LogLevel::Info || s.echoInfo);
    if (echo || s.file.is_open()) {
      const std::string prefix = std::string("[") + LevelName(level) + "] ";
      std::string block;
      std::size_t size = 0;
      // One exact reservation: info lines "a" and "bc" need 7 + 1 + 1 and 7 + 2 + 1, 19 bytes.
      for (const auto& l : lines) size += prefix.size() + l.size() + 1;
      block.reserve(size);
      for (const auto& l : lines) {
        block += prefix;
        block += l;
        block += '\n';
      }
      if (echo) std::fwrite(block.data(), 1, block.size(), stderr);
      if (s.file.is_open()) {
        s.file << block;
        s.file.flush();
      }
    }
    sinks = s.sinks;
  }
  if (sinks.empty()) return;
  // Each line reaches every sink, in order of id, before the next line starts.
  for (const auto& l : lines) {
    const std::string text(l);
    for (auto& [id, sink] : sinks) sink(level, text);
  }
}

void Log::SetFile(const std::filesystem::path& file) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Opening a stream that is already open fails, so the old file has to be closed first.
  if (s.file.is_open()) s.file.close();
  if (file.empty()) return;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // If this fails the stream stays closed, and both writers then skip the file.
  s.file.open(file, std::ios::app);
}

void Log::SetEcho(bool echo) {
  std::lock_guard lock(State().mutex);
  State().echo = echo;
}

void Log::SetEchoInfo(bool echo) {
  std::lock_guard lock(State().mutex);
  State().echoInfo = echo;
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Ids start at 1 and are not reused after removal, so a stale id cannot hit a newer sink.
  const int id = ++s.nextSink;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, text});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released.
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    // An empty text is found in every line, so it matches as soon as one line is held.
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
