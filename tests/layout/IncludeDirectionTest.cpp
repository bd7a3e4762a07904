// The folders of src/ stand in levels, and a file includes only headers of
// its own folder or of folders below it. The levels, lowest first, are the
// table below (README's layout section shows the same). Includes that still go
// upward are listed one per line in upward_includes.txt; that list may only
// shrink: a new upward include fails here, and so does a listed one that is
// gone (take it off the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. A folder of platform/ is named with its subfolder.
const std::vector<std::string> kLevels = {
    "platform/engine",   // objects, scenes, routines, tweens, input, the random source
    "util",              // small helpers over the engine
    "platform/sdk",      // the game's own stand-ins for outside services
    "platform/desktop",  // SDL: window, drawing, text, sound output
    "platform/web",      // the browser: the page's canvas, touch, IndexedDB, fetch
    "puzzle",            // one level as data: the puzzle model, level lines, UTF-16 text
    "tuning",            // the tuning values and the remote settings that replace them
    "progress",          // the progress store and its codec
    "sound",             // the sound player: effects and music on the audio channels
    "ads",               // the ad policy, ad networks and rewarded videos
    "flow",              // which screen is in front, the back key's lock, the pop-up animation
    "words",             // languages, interface texts, the dictionary of meanings
    "economy",           // the shop, purchases, coin grants
    "services",          // settings, rating, notifications, privacy, leaderboard
    "wordplay",          // the level screen: board, wheel, word check, hints, tutorials, finish
    "screens",           // the screen manager, the map, passport, daily gift
    "app",               // the composition root: boot, wiring, automation
};

std::string FolderOf(const std::string& rel) {
  const auto slash = rel.find('/');
  if (slash == std::string::npos) return "";
  std::string top = rel.substr(0, slash);
  if (top != "platform") return top;
  const auto next = rel.find('/', slash + 1);
  return next == std::string::npos ? top : rel.substr(0, next);
}

struct Include {
  std::string from;  // the including file, relative to the source root
  std::string to;    // the included header, as written
  bool operator<(const Include& o) const { return std::tie(from, to) < std::tie(o.from, o.to); }
  bool operator==(const Include& o) const = default;
};

struct Scan {
  std::vector<std::string> unplaced;  // files in a folder the table lacks
  std::set<Include> upward;
};

// Every quoted include under `root` that names a file under `root`.
Scan ScanTree(const fs::path& root) {
  std::map<std::string, int> rank;
  for (std::size_t i = 0; i < kLevels.size(); ++i) rank[kLevels[i]] = static_cast<int>(i);
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  Scan scan;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const std::string ext = path.extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
    const std::string rel = fs::relative(path, root).generic_string();
    const auto from = rank.find(FolderOf(rel));
    if (from == rank.end()) {
      scan.unplaced.push_back(rel);
      continue;
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1].str();
      if (!fs::exists(root / target)) continue;  // a system or generated header
      const auto to = rank.find(FolderOf(target));
      if (to == rank.end()) {
        scan.unplaced.push_back(target);
      } else if (to->second > from->second) {
        scan.upward.insert({rel, target});
      }
    }
  }
  return scan;
}

// "FROM TO" per line; '#' starts a comment.
std::set<Include> ReadAllowList(const fs::path& file) {
  std::set<Include> allowed;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Include inc;
    if (words >> inc.from >> inc.to) allowed.insert(inc);
  }
  return allowed;
}

// What is wrong with a tree against an allow-list, one line per fault.
std::vector<std::string> Faults(const fs::path& root, const std::set<Include>& allowed) {
  const Scan scan = ScanTree(root);
  std::vector<std::string> faults;
  for (const auto& f : scan.unplaced) faults.push_back(f + ": its folder has no level in the table");
  for (const auto& inc : scan.upward) {
    if (!allowed.count(inc)) faults.push_back(inc.from + " includes " + inc.to + ", a folder above its own");
  }
  for (const auto& inc : allowed) {
    if (!scan.upward.count(inc)) {
      faults.push_back("the allow-list names " + inc.from + " -> " + inc.to + ", which is no upward include: remove it");
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

TEST(IncludeDirection, SourceFoldersIncludeOnlyDownward) {
  const fs::path src = fs::path(GT_SOURCE_DIR) / "src";
  const auto allowed = ReadAllowList(fs::path(GT_SOURCE_DIR) / "tests/layout/upward_includes.txt");
  const auto faults = Faults(src, allowed);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The check itself, on a small tree: it catches an upward include, an
// unplaced folder and a stale allow-list entry, and passes a clean tree.
TEST(IncludeDirection, TheCheckCatchesEachKindOfFault) {
  const fs::path root = fs::temp_directory_path() / ("gt-layout-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  write("platform/engine/Object.h", "#pragma once\n#include <string>\n");
  write("progress/Store.h", "#pragma once\n#include \"platform/engine/Object.h\"\n#include \"missing/Gen.h\"\n");
  write("wordplay/Board.cpp", "#include \"progress/Store.h\"\n  #  include \"wordplay/Board.h\"\n");
  write("wordplay/Board.h", "#pragma once\n");
  EXPECT_TRUE(Faults(root, {}).empty()) << Joined(Faults(root, {}));

  write("progress/Store.cpp", "#include \"progress/Store.h\"\n#include \"wordplay/Board.h\"\n");
  const Include up{"progress/Store.cpp", "wordplay/Board.h"};
  EXPECT_EQ(Faults(root, {}).size(), 1u);
  EXPECT_TRUE(Faults(root, {up}).empty());
  const Include stale{"progress/Store.h", "wordplay/Board.h"};
  EXPECT_EQ(Faults(root, {up, stale}).size(), 1u);

  write("toys/Ball.h", "#pragma once\n");
  EXPECT_EQ(Faults(root, {up}).size(), 1u);
  fs::remove_all(root);
}

}  // namespace
