// A small harness for the QA games: runs the real glyphtrek binary headless
// under a script on a temporary data folder and collects its dump lines,
// its exit code and its log.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qa {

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
  const fs::path dir = fs::temp_directory_path() / ("gt-qa-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
}

inline GameRun RunGame(const fs::path& dir, const std::string& script, const std::string& env = "") {
  const fs::path file = dir / "script.txt";
  std::ofstream(file) << script;
  const fs::path data = dir / "data";
  const std::string command = env + " " + std::string(GT_BUILD_DIR) + "/glyphtrek --headless --data-dir '" +
                              data.string() + "' --seed 7 --script '" + file.string() + "' 2>'" +
                              (dir / "stderr.txt").string() + "'";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string all;
  char buffer[65536];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) all.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ofstream(dir / "stdout.txt") << all;
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '{') run.dumps.push_back(json::parse(line, nullptr, false));
  }
  std::ifstream err(dir / "stderr.txt");
  std::stringstream e;
  e << err.rdbuf();
  run.log = e.str();
  return run;
}

}  // namespace qa
