// Shared by the fuzz harnesses: the game's log is silenced once (a harness
// feeds millions of broken inputs, each of which may rightly log a warning).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace fuzz {

inline void QuietLog() {
  static const bool once = [] {
    engine::Log::SetEcho(false);
    return true;
  }();
  (void)once;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own for harnesses that read a file of the data
// folder: in memory where the system has it (a save syncs), emptied for each
// input and removed when the process ends (libFuzzer ends by exit()).
inline std::filesystem::path FreshFolder(const char* harness) {
  namespace fs = std::filesystem;
  static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              ("glyphtrek-fuzz-" + std::string(harness) + "-" + std::to_string(::getpid()));
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)cleanup;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

// Writes the input as `name` in a fresh folder of the harness; its path.
inline std::filesystem::path InputAsFile(const char* harness, const char* name, const std::uint8_t* data,
                                         std::size_t size) {
  const std::filesystem::path file = FreshFolder(harness) / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

}  // namespace fuzz
