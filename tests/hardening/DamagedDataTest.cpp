// Damaged data of every kind, met at start: the preference file and the
// assets truncated, with bytes flipped, replaced by garbage, holding values
// of the wrong type or grown huge. The game never crashes or hangs, says
// what it met in a clear log line, and keeps the player's progress wherever
// the file still holds it; a game that cannot start without the damaged
// asset exits non-zero with its reason and leaves the saved progress as it
// was.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>

#include "Hardening.h"
#include "app/DataFolderLock.h"
#include "app/Settings.h"

namespace hardening {
namespace {

using gt_testing::HeadlessRun;

// A data folder holding a player on the sixth level with 345 coins.
fs::path Player(const std::string& name) {
  const fs::path dir = FreshDir(name);
  StoreProgress(dir / "data", {{progress::kCreditKey, kCredit},
                               {progress::kHighestPuzzleIndexKey, kHighest},
                               {progress::kCurrentPuzzleIndexKey, kHighest}});
  return dir;
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Starts the game on `dir` (assets from `assets` when given) with a minute
// at most.
HeadlessRun Start(const fs::path& dir, const fs::path& assets = {}) {
  std::string env = assets.empty() ? "" : "GLYPHTREK_ASSETS='" + assets.string() + "' ";
  return Play(dir, "wait 3\ndump\n", env + "timeout 60");
}

// Whether the game is ready to play: a level on the board or the welcome
// screen's Play button.
bool Playable(const json& d) {
  const auto& v = d["visible"];
  return d["level"].is_object() || std::find(v.begin(), v.end(), "PlayButtonInMainScreen") != v.end();
}

// Every entry of the store `before` stands unchanged in `after`.
void ExpectEntriesKept(const std::string& before, const std::string& after) {
  const json b = json::parse(before), a = json::parse(after, nullptr, false);
  ASSERT_TRUE(a.is_object() && a.contains("values")) << after;
  for (const auto& [key, entry] : b["values"].items()) {
    EXPECT_EQ(a["values"].value(key, json()), entry) << "entry " << key << " changed";
  }
}

bool Crashed(const HeadlessRun& run) { return run.exitCode < 0 || run.exitCode > 1; }

TEST(DamagedData, ThePreferenceFileDamagedInEveryWayNeverCostsMoreThanItHolds) {
  const fs::path seed = Player("prefs-seed");
  const std::string good = ReadText(seed / "data" / "prefs.json");
  ASSERT_GT(good.size(), 200u);
  struct Case {
    std::string what;
    std::string bytes;
    bool inKey = false;  // the damage lies inside an entry's key
  };
  std::vector<Case> cases;
  for (double at : {0.0, 0.1, 0.5, 0.9, 0.99}) {
    cases.push_back({"truncated at " + std::to_string(at), good.substr(0, static_cast<std::size_t>(good.size() * at))});
  }
  std::mt19937 random(7);
  for (int i = 0; i < 12; ++i) {
    std::string flipped = good;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random);
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (i % 8)));
    // The file is written one entry key per line: "key": {
    const std::size_t lineStart = good.rfind('\n', at) + 1;
    const std::string line = good.substr(lineStart, good.find('\n', at) - lineStart);
    const bool inKey = line.find("\": {") != std::string::npos && at < lineStart + line.find("\": {") &&
                       line.find("\"values\"") == std::string::npos;
    cases.push_back({"bit flipped at byte " + std::to_string(at), flipped, inKey});
  }
  std::string garbage(4096, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  cases.push_back({"garbage", garbage});
  cases.push_back({"empty", ""});
  cases.push_back({"an array", "[1, 2, 3]"});
  cases.push_back({"values of the wrong type", R"({"version": 1, "values": []})"});
  cases.push_back({"a progress value of the wrong type",
                   good.substr(0, good.find("\"s\": \"", good.find("oMNj"))) + "\"i\": 5}" +
                       good.substr(good.find('}', good.find("oMNj")) + 1)});
  cases.push_back({"a number beyond a double", R"({"version": 1, "values": {"x": {"f": 1e400}}})"});
  cases.push_back({"huge", good.substr(0, good.size() - 1) + std::string(17 << 20, ' ') + "}"});

  int keptAll = 0, setAside = 0, partly = 0, damagedKey = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("prefs-" + std::to_string(n++));
    Write(dir / "data" / "prefs.json", c.bytes);
    const HeadlessRun run = Start(dir);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u) << run.log;
    const json& d = run.dumps[0];
    EXPECT_TRUE(Playable(d)) << d.dump();
    const bool kept = d["credit"] == kCredit && d["highestPuzzleIndex"] == kHighest;
    const bool asideNow = fs::exists(dir / "data" / "prefs.json.damaged-1");
    if (asideNow) {
      ++setAside;
      EXPECT_EQ(ReadText(dir / "data" / "prefs.json.damaged-1"), c.bytes) << "the damaged original is kept aside";
      EXPECT_NE(run.log.find("prefs.json"), std::string::npos) << run.log;
    } else if (kept) {
      ++keptAll;
    } else if (c.inKey) {
      // A flipped byte inside a stored key: the entry is no longer under
      // any key the game knows, so its value is not found (the entry stays
      // in the file) and the default is used without a word.
      ++damagedKey;
    } else {
      // Read in part: what was lost is named in the log.
      ++partly;
      EXPECT_TRUE(run.log.find("[warning]") != std::string::npos || run.log.find("[error]") != std::string::npos)
          << run.log;
    }
  }
  std::cout << "[ table  ] preference file: " << cases.size() << " damaged files, " << keptAll
            << " with all progress kept, " << partly << " read in part with a warning, " << damagedKey
            << " with a damaged key (that value not found, no warning), " << setAside << " set aside whole\n";
}

struct AssetCase {
  const char* file;
  const char* what;
  std::function<std::string(const std::string&)> damage;
  bool starts;  // whether the game can start without it
};

TEST(DamagedData, DamagedAssetsAreNamedAndNeverTouchTheSavedProgress) {
  const fs::path assets = fs::path(GT_SOURCE_DIR) / "assets";
  auto cut = [](const std::string& s) { return s.substr(0, s.size() / 2); };
  auto flip = [](const std::string& s) {
    std::string t = s;
    for (std::size_t i = 7; i < t.size(); i += 97) t[i] = static_cast<char>(t[i] ^ 0x20);
    return t;
  };
  auto garbage = [](const std::string&) { return std::string("\x01\x02\xff garbage \x7f", 13); };
  auto wrongType = [](const std::string&) { return std::string(R"({"items": 5, "PuzzleWords": {"a": 1}})"); };
  auto bigNumber = [](const std::string& s) {
    const std::size_t at = s.find(':');
    return s.substr(0, at + 1) + " 1e400, \"_\":" + s.substr(at + 1);
  };
  auto huge = [](const std::string& s) { return s + std::string(33 << 20, ' '); };
  const AssetCase cases[] = {
      {"Scenes/Main.json", "a number beyond a double", bigNumber, false},
      {"Scenes/Main.json", "truncated", cut, false},
      {"Scenes/Loading.json", "a number beyond a double", bigNumber, false},
      {"Scenes/Loading.json", "garbage", garbage, false},
      {"Scenes/Main/20_Board.json", "truncated", cut, false},
      {"Scenes/Main/20_Board.json", "a number beyond a double", bigNumber, false},
      {"LevelData/en/PuzzleWords.json", "truncated", cut, false},
      {"LevelData/en/PuzzleWords.json", "of the wrong type", wrongType, false},
      {"LevelData/en/PuzzleWords.json", "huge", huge, false},
      {"LevelData/en/Dictionary.json", "truncated", cut, true},
      {"LevelData/en/Dictionary.json", "bytes flipped", flip, true},
      {"LevelData/en/Dictionary.json", "huge", huge, true},
      {"Config/languages/locdata_en.json", "garbage", garbage, true},
      {"Config/languages/locdata_en.json", "of the wrong type", wrongType, true},
      {"LevelData/en/SectionNames.json", "bytes flipped", flip, true},
      {"LevelData/CityNamesForCDN.json", "of the wrong type", wrongType, true},
  };
  int started = 0, refused = 0;
  int n = 0;
  for (const AssetCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.what);
    const fs::path dir = Player("asset-" + std::to_string(n++));
    const fs::path copy = dir / "assets";
    fs::copy(assets, copy, fs::copy_options::recursive);
    Write(copy / c.file, c.damage(ReadText(assets / c.file)));
    const std::string before = ReadText(dir / "data" / "prefs.json");
    const HeadlessRun run = Start(dir, copy);
    ASSERT_FALSE(Crashed(run)) << "exit " << run.exitCode << "\n" << run.log;
    const std::string name = fs::path(c.file).stem().string();
    EXPECT_NE(run.log.find(name), std::string::npos) << "the log names the asset\n" << run.log;
    if (c.starts) {
      ++started;
      EXPECT_EQ(run.exitCode, 0) << run.log;
      ASSERT_FALSE(run.dumps.empty()) << run.log;
      EXPECT_EQ(run.dumps.back()["credit"], kCredit);
      EXPECT_EQ(run.dumps.back()["highestPuzzleIndex"], kHighest);
    } else {
      ++refused;
      EXPECT_EQ(run.exitCode, 1) << run.log;
      if (std::string(c.what) == "a number beyond a double") {
        EXPECT_NE(run.log.find("number overflow"), std::string::npos) << "the reason is named\n" << run.log;
      }
      EXPECT_TRUE(run.log.find("cannot start") != std::string::npos ||
                  run.log.find("cannot load the scene") != std::string::npos)
          << run.log;
      // The saved progress is left as it was.
      ExpectEntriesKept(before, ReadText(dir / "data" / "prefs.json"));
    }
    fs::remove_all(copy);
  }
  std::cout << "[ table  ] assets: " << std::size(cases) << " damaged assets, " << started
            << " started with the damage logged, " << refused << " refused to start and touched nothing\n";
}

// A second game on a data folder in use stops before it reads or writes
// anything of the first one's.
TEST(DamagedData, ASecondGameOnADataFolderInUseStopsAndTouchesNothing) {
  const fs::path dir = Player("locked");
  const int fd = ::open((dir / "data" / app::kLockFileName).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string before = ReadText(dir / "data" / "prefs.json");
  const HeadlessRun run = Start(dir);
  ::close(fd);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.log.find("is in use by another GlyphTrek"), std::string::npos) << run.log;
  EXPECT_EQ(ReadText(dir / "data" / "prefs.json"), before);
  const HeadlessRun after = Start(dir);
  EXPECT_EQ(after.exitCode, 0) << "free again once the first game is gone\n" << after.log;
}

// The refusal names the holder's process even when it comes in the moment
// between the holder taking the lock and writing its id.
TEST(DamagedData, TheRefusalNamesTheHolderThatHasNotWrittenItsIdYet) {
  const fs::path dir = FreshDir("lockrace");
  const fs::path file = dir / "data" / app::kLockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::thread holder([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const std::string pid = "4242\n";
    EXPECT_EQ(::pwrite(fd, pid.data(), pid.size(), 0), static_cast<ssize_t>(pid.size()));
  });
  app::DataFolderLock second;
  std::string error;
  EXPECT_FALSE(second.Acquire(dir / "data", error));
  holder.join();
  ::close(fd);
  EXPECT_NE(error.find("(process 4242)"), std::string::npos) << error;
}

// Window sizes outside an int (or of no use) in settings.json fall back to
// the default with a warning instead of undefined behaviour.
TEST(DamagedData, SettingsNumbersOutsideTheirRangeUseTheDefault) {
  const fs::path dir = FreshDir("settings");
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"1e300", 540}, {"-1e300", 540}, {"12.5", 540}, {"\"wide\"", 540}, {"50", 540}, {"800", 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Write(dir / "settings.json", std::string(R"({"windowWidth": )") + c.value + "}");
    engine::LogCapture log;
    app::Settings::Load(dir / "settings.json");
    EXPECT_EQ(app::Settings::GetInt("windowWidth", 540, 100, 16384), c.expected);
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "windowWidth"), c.expected == 540);
  }
}

// A stored highest level beyond the pack says what was stored and what is
// played instead, and the board holds that level.
TEST(DamagedData, AStoredLevelBeyondThePackSaysWhatIsPlayedInstead) {
  const fs::path dir = FreshDir("beyond");
  StoreProgress(dir / "data", {{progress::kHighestPuzzleIndexKey, 99998}, {progress::kCurrentPuzzleIndexKey, 99998}});
  const HeadlessRun run = Play(dir, "wait 3\ntap PlayButtonInMainScreen\nwait 2\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["currentPuzzleIndex"], 1619);
  EXPECT_TRUE(run.dumps[0]["level"].is_object());
  EXPECT_NE(run.log.find("the stored highest level index 99998 is outside the level pack (1620 levels); level "
                         "index 1619 is played instead"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("Puzzle index -1"), std::string::npos) << run.log;
}

}  // namespace
}  // namespace hardening
