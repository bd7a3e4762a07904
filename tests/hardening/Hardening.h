// Shared pieces of the hardening tests: a fresh work folder per test, a data
// folder whose progress values are written through the game's own store
// (so that the game reads them as it would its own), and the scripted runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/HeadlessRun.h"
#include "support/TempFolders.h"

namespace hardening {

namespace fs = std::filesystem;
using nlohmann::json;

inline fs::path FreshDir(const std::string& name) {
  return gt_testing::FreshTempFolder("hard", name);
}

// The returning player of the damaged-data tests: 345 coins, on the sixth level.
inline constexpr int kCredit = 345;
inline constexpr int kHighest = 5;

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stores progress values (by their progress key) in the data folder's store.
inline void StoreProgress(const fs::path& dataDir, const std::map<std::string, int>& values) {
  engine::Log::SetEcho(false);
  engine::PlayerPrefs::Open(dataDir / "prefs.json");
  for (const auto& [key, value] : values) progress::StoreProgressValue(key.c_str(), value);
  engine::PlayerPrefs::Close();
  engine::Log::SetEcho(true);
}

// Plays the script on `dir`/data with an English system and the game's own
// assets unless `env` says otherwise.
inline gt_testing::HeadlessRun Play(const fs::path& dir, const std::string& script, const std::string& env = "",
                                    const std::string& extraArgs = "") {
  return gt_testing::RunHeadless(dir, dir / "data", script, "env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 " + env,
                                 7, extraArgs);
}

// Loads the game and plays the first level with the extra word EH (its coin
// flies at the finish), leaving the finish panel up.
inline const char* const kFirstLevelWithExtraWord =
    "wait 2\n"
    "trace EH\n"
    "wait 0.5\n"
    "tap ExtraWordInformPanel/BG/CloseButton\n"
    "wait 0.5\n"
    "trace THE\n"
    "trace HE\n"
    "wait 8\n";

}  // namespace hardening
