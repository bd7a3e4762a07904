// The preference file: the player's store as it lies on disk, read by the
// store at start. The input is written as the file of a folder of this
// process's own; the store reads it (setting it aside when it is damaged),
// every value is read back, and the store writes it out again on close.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const fs::path file = fuzz::InputAsFile("prefs", "prefs.json", data, size);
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
