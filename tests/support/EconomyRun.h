// Plays the headless game for the shop, the rewarded videos and the test
// store: a returning player's data folder seeded before the start, runs of
// the real binary on it (one after another on the same folder, as a player
// who starts the game again), and what the run left behind: dump lines,
// standard output, the log file and the analytics lines.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/HeadlessRun.h"

namespace economy_games {

using nlohmann::json;
namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first moments of a run: the welcome screen is up and the store and the
// cloud suite have answered.
inline constexpr const char* kSettle = "wait 2\n";
// From the welcome screen into the player's level, past the dictionary's
// one-time explanation that greets a returning player there.
inline constexpr const char* kIntoTheLevel =
    "tap PlayButtonInMainScreen\nwait 3\ntap CloseDictionaryTutorialButton\nwait 0.5\n";

class Player {
 public:
  // A player past the first levels (no lesson covers the screens) holding
  // `credit` coins.
  explicit Player(const std::string& name, int credit = 300, int highest = 20) {
    dir_ = fs::temp_directory_path() / ("gt-economy-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(data());
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, highest);
    progress::StoreProgressValue(progress::kCreditKey, credit);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
  }
  ~Player() {
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
  }
  fs::path data() const { return dir_ / "data"; }
  void Write(const std::string& file, const std::string& text) const { std::ofstream(data() / file) << text; }

  // One start of the game on the folder; the run's output is kept in the
  // work folder, so a failing test leaves it to read.
  gt_testing::HeadlessRun Run(const std::string& script) {
    const fs::path work = dir_ / ("run" + std::to_string(runs_++));
    fs::create_directories(work);
    return gt_testing::RunHeadless(work, data(), script);
  }
  std::string Log() const { return ReadText(data() / "glyphtrek.log"); }
  // The analytics lines written so far.
  std::vector<json> Analytics() const {
    std::vector<json> lines;
    std::istringstream in(ReadText(data() / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(json::parse(line, nullptr, false));
    }
    return lines;
  }

 private:
  fs::path dir_;
  int runs_ = 0;
};

inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace economy_games
