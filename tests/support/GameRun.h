// The scripted games' harness: runs the real glyphtrek binary headless
// under a script on a temporary data folder and collects its dump lines,
// its exit code and its log.
#pragma once

#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/HeadlessRun.h"
#include "support/TempFolders.h"

namespace games {

using nlohmann::json;
namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  std::vector<json> dumps;
  std::string log;  // standard error: every log line of the run
};

inline json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

// Script lines for a rewarded video that every ad network fills, pays after
// 3 seconds and lets close at once.
inline constexpr const char* kPayingVideo =
    "adnet all rewarded fill true\nadnet all rewarded rewardAtSeconds 3\nadnet all rewarded closableAfterSeconds 0\n";

// The shipped level pack of `language`.
inline std::vector<std::string> Pack(const std::string& language) {
  return ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / language / "PuzzleWords.json")["PuzzleWords"]
      .get<std::vector<std::string>>();
}

// The words of a level line, shortest first (equal lengths in line order),
// as the board lists them.
inline std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : line) {
    if (c == ',') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else if (c != '\n' && c != '\r') {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  std::vector<std::string> words(pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end());
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return words;
}

inline std::string LettersOf(const std::string& line) { return line.substr(0, line.find(',')); }

inline bool Visible(const json& dump, const std::string& name) {
  const auto& v = dump["visible"];
  return std::find(v.begin(), v.end(), name) != v.end();
}

// A fresh folder per test under the system's temporary folder.
inline fs::path FreshDir(const std::string& name) {
  return gt_testing::FreshTempFolder("game", name);
}

inline GameRun RunGame(const fs::path& dir, const std::string& script, const std::string& env = "") {
  gt_testing::HeadlessRun ran = gt_testing::RunHeadless(dir, dir / "data", script, env);
  GameRun run;
  run.exitCode = ran.exitCode;
  run.dumps = std::move(ran.dumps);
  run.log = std::move(ran.log);
  return run;
}

}  // namespace games
