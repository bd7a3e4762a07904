#pragma once
// The game's log: three levels, written to standard error and, once a file is
// set, appended to a log file. Tests attach a LogCapture to read what was said.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  // Many lines of one level at once: the same lines as one Write each, in
  // order, but written to the outputs in one go (tools that log a line per
  // word would otherwise spend their time in writes).
  static void WriteLines(LogLevel level, const std::vector<std::string_view>& lines);

  // Appends every later line to this file (created if missing). An empty path
  // closes the file.
  static void SetFile(const std::filesystem::path& file);
  // Whether lines are echoed to standard error (on by default; info lines can
  // be silenced separately so that scripted runs keep stdout/stderr readable).
  static void SetEcho(bool echo);
  static void SetEchoInfo(bool echo);

  using Sink = std::function<void(LogLevel, const std::string&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Collects every line written while it lives (from any thread).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  std::vector<Line> Lines() const;
  // True when some line of that level (any level when omitted) contains `text`.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear();

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace engine
