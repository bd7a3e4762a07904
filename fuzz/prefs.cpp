// The preference file: the player's store as it lies on disk, read by the
// store at start. The input is written as the file of a folder of this
// process's own; the store reads it (setting it aside when it is damaged),
// every value is read back, and the store writes it out again on close.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  // In memory where the system has it: every close saves, and a save syncs.
  static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              ("glyphtrek-fuzz-prefs-" + std::to_string(::getpid()));
  // The folder goes with the process (libFuzzer ends by exit()).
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
  const fs::path file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::PlayerPrefs::Open(file);
  for (const auto& [key, value] : engine::PlayerPrefs::Snapshot()) {
    (void)engine::PlayerPrefs::GetInt(key, 0);
    (void)engine::PlayerPrefs::GetFloat(key, 0);
    (void)engine::PlayerPrefs::GetString(key, "");
  }
  engine::PlayerPrefs::SetInt("fuzz", 1);
  engine::PlayerPrefs::Close();
  // What was written must read back as a store.
  engine::PlayerPrefs::Open(file);
  if (engine::PlayerPrefs::GetInt("fuzz", 0) != 1) __builtin_trap();
  engine::PlayerPrefs::Close();
  return 0;
}
