// End-to-end games of the screen flow and the level finish: the real
// glyphtrek binary plays headless under a script on a temporary data folder,
// and the script's dumps and the stored progress are checked.
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The words of a level line, shortest first (equal lengths in line order),
// as the board lists them.
std::vector<std::string> WordsOf(const std::string& line) {
  // A line reads as wheel letters, then the words, split at commas and line ends, with empty
  // pieces dropped. "CAT,CAT,AT" gives the pieces CAT, CAT and AT, so a word equal to the letters
  // still counts as a word.
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : line) {
    if (c == ',' || c == '\n') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last piece has no delimiter behind it when the line lacks a final line end, so it is
  // pushed here or it would be lost.
  if (!piece.empty()) pieces.push_back(piece);
  // The first piece is the letters, not a word. The check keeps begin() + 1 from running past the
  // end when the line was empty.
  std::vector<std::string> words(pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end());
  // The sort must be stable: the scripts pick words by position (words[0], words[1]), and equal
  // lengths have to stay in line order for that to match the board.
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return words;
}

// A line with no comma or line end is returned whole, because substr takes npos as "up to the
// end".
std::string LettersOf(const std::string& line) { return line.substr(0, line.find_first_of(",\n")); }

// One point per byte of each word, so words of 2 and 3 plain letters give 5. The tests use it on
// the English pack.
int ScoreOf(const std::string& line) {
  int sum = 0;
  for (const auto& w : WordsOf(line)) sum += static_cast<int>(w.size());
  return sum;
}

// A file that cannot be opened yields an empty string, which json::parse rejects with an
// exception, so a wrong path fails the test instead of giving empty data.
json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

// One string per level, in playing order and counted from zero: element 2 is the third level.
// WordsOf and LettersOf take these strings apart.
std::vector<std::string> Pack(const std::string& language) {
  return ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / language / "PuzzleWords.json")["PuzzleWords"]
      .get<std::vector<std::string>>();
}

// The list's name serves twice, as the file name and as the key inside it, so both must stay
// equal.
std::vector<std::string> Names(const std::string& list, const std::string& language = "en") {
  return ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / language / (list + ".json"))[list]
      .get<std::vector<std::string>>();
}

// The expected texts are read straight from the shipped table, not through the game's loader.
// emplace leaves an existing key alone, so the first of two equal keys wins, the rule the loader
// is held to as well.
std::map<std::string, std::string> Table(const std::string& language) {
  std::map<std::string, std::string> table;
  const json doc = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/Config/languages" / ("locdata_" + language + ".json"));
  for (const auto& item : doc["items"]) {
    table.emplace(item["key"].get<std::string>(), item["value"].get<std::string>());
  }
  return table;
}

// The exit code starts at -1, so a result that was never filled in cannot pass for a clean exit.
// The dumps stand in script order, and the tests address them by that position.
struct GameRun {
  int exitCode = -1;
  std::vector<json> dumps;
  std::string errors;
};

class FlowE2E : public ::testing::Test {
 protected:
  // The process id and the test name together give each test its own folder, even when several
  // test processes run at once. The game's store goes into "data"; TwoLevelAssets puts its copy
  // beside it, outside the store.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-flow-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    pack_ = Pack("en");
  }
  void TearDown() override {
    // After a failure the folder stays on disk, with the store as the game left it.
    if (!HasFailure()) fs::remove_all(dir_);
  }

  fs::path data() const { return dir_ / "data"; }

  // Makes a player who has finished `highest` levels: Seed(2) marks levels 0 and 1 as done and the
  // third as the one Play opens. Call it before Run, because the game is a separate process that
  // finds these values in the file.
  void Seed(int highest) {
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, highest);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
  }

  // The store as the game left it.
  std::map<std::string, engine::PlayerPrefs::Value> Store() {
    // Call this after Run has returned, when the game no longer writes the file. The snapshot is
    // taken before Close and held by value, so it outlives the open store.
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    auto snapshot = engine::PlayerPrefs::Snapshot();
    engine::PlayerPrefs::Close();
    return snapshot;
  }

  // Plays the script in the test's folder and turns the result into a GameRun, with the game's log
  // as `errors` for the failure messages. An empty `assets` leaves the environment alone;
  // otherwise the variable points the game at another asset folder.
  GameRun Run(const std::string& script, const std::string& assets = "") {
    const std::string env = assets.empty() ? "" : "GLYPHTREK_ASSETS='" + assets + "'";
    gt_testing::HeadlessRun ran = gt_testing::RunHeadless(dir_, data(), script, env);
    GameRun run;
    run.exitCode = ran.exitCode;
    run.dumps = std::move(ran.dumps);
    run.errors = std::move(ran.log);
    return run;
  }

  // Traces every word of level `index` (the first level's tutorial order:
  // its second word first) and waits until the finish panel has offered
  // what comes next.
  std::string PlayLevel(int index, bool tutorial = false) const {
    // at() throws on an index past the pack, so a wrong level number fails here and not in the
    // game.
    std::vector<std::string> words = WordsOf(pack_.at(static_cast<std::size_t>(index)));
    if (tutorial && words.size() > 1) std::swap(words[0], words[1]);
    std::string s;
    for (const auto& w : words) s += "trace " + w + "\nwait 1\n";
    // With the last word's own second this leaves eight seconds from the last trace to the next
    // command. Callers rely on that to find the next button, or the gift, already shown.
    return s + "wait 7\n";
  }

  // Compares the bare object name, not its path, so any visible object of that name counts.
  static bool Visible(const json& dump, const std::string& name) {
    const auto& v = dump["visible"];
    return std::find(v.begin(), v.end(), name) != v.end();
  }

  fs::path dir_;
  std::vector<std::string> pack_;
};

// Start-up waits for the loading scene and the main scene's first frames.
constexpr const char* kStart = "wait 3\n";

TEST_F(FlowE2E, TheFirstNineLevelsFillTheSectionBarAndTheGiftLeadsToTheSectionBanner) {
  std::string script = kStart;
  script += "dump\nback\ndump\n";  // a first start: level 1, back key blocked by the tutorial
  // Each pass ends on a finish panel and then opens the next level. Explanations that open over a
  // level are closed before the next pass, since the following traces need a free board.
  for (int i = 0; i < 9; ++i) {
    script += PlayLevel(i, i == 0);
    // Reaching the fifth level asks for a rating; "later" closes the panel.
    if (i == 3) script += "tap CloseRateButton\nwait 1\n";
    script += "dump\n";
    // The ninth finish offers the gift in place of the next button, so there is nothing to tap
    // here; the script goes on with the gift after the loop.
    if (i == 8) break;
    script += "tap nextButton\nwait 3\n";
    // This extra dump, taken once, shifts the later finish dumps by one place.
    if (i == 0) script += "dump\ntap SecondLevelInfoPanel/BG/CloseButton\nwait 1\n";
    if (i == 2) script += "tap CloseDictionaryTutorialButton\nwait 1\n";
  }
  // The box's coins fly for about a second and a half before the game goes on.
  script += "tap Coin/Collect\nwait 1.2\ndump\nwait 2.1\ndump\nwait 3\ndump\n";
  const GameRun run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Dumps 0 and 1 are the first start and the back key, 2 the first finish, 3 the second level's
  // explanation, 4 to 11 the finishes of levels two to nine, and 12 to 14 the gift, the banner and
  // the tenth level. A dump added to the script moves these numbers.
  ASSERT_EQ(run.dumps.size(), 3u + 9u + 3u) << run.errors;

  const json& first = run.dumps[0];
  EXPECT_EQ(first["ActiveScreen"], "Gameplayscreen");
  EXPECT_FALSE(first["screenFlow"]["welcome"]);
  EXPECT_TRUE(first["screenFlow"]["backButtonDisabled"]);
  EXPECT_EQ(first["level"]["LettersInPuzzle"], LettersOf(pack_[0]));
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "Gameplayscreen") << "the back key is blocked during the tutorial";
  EXPECT_TRUE(run.dumps[3]["screenFlow"]["secondLevelInform"]) << "the second level opens with its explanation";

  const std::string city = Names("CityNames")[0];
  const std::vector<std::string> sections = Names("SectionNames");
  // Gathers the nine finishes without dump 3, which shows an explanation, so that finishes[i]
  // belongs to level index i.
  std::vector<json> finishes{run.dumps[2]};
  for (std::size_t i = 4; i < 12; ++i) finishes.push_back(run.dumps[i]);
  int score = 0;
  for (int i = 0; i < 9; ++i) {
    const json& d = finishes[static_cast<std::size_t>(i)];
    // The score is a running total over the levels, so each pass adds its level before comparing.
    // The coins stay at 200 throughout, because finishing a level pays none by itself.
    score += ScoreOf(pack_[static_cast<std::size_t>(i)]);
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(d["ActiveScreen"], "LevelFinishPanel");
    EXPECT_TRUE(d["finishPanel"]["open"]);
    EXPECT_EQ(d["finishPanel"]["bar"], std::to_string(i + 1) + "/9");
    EXPECT_EQ(d["finishPanel"]["city"], city);
    EXPECT_EQ(d["finishPanel"]["section"], sections[0]);
    // The index has already moved on while the panel is still up: after level index 0 both values
    // are 1.
    EXPECT_EQ(d["currentPuzzleIndex"], i + 1);
    EXPECT_EQ(d["highestPuzzleIndex"], i + 1);
    EXPECT_EQ(d["score"], score);
    EXPECT_EQ(d["credit"], 200);
    if (i < 8) {
      EXPECT_GT(d["finishPanel"]["nextButtonScale"].get<float>(), 0.9f);
    }
  }
  const json& ninth = finishes[8];
  EXPECT_FLOAT_EQ(ninth["finishPanel"]["barValue"].get<float>(), 9.0f);
  EXPECT_TRUE(ninth["finishPanel"]["ReturnWithSectionCompletionGift"]);
  EXPECT_TRUE(Visible(ninth, "Collect")) << "the gift box offers its gift";
  EXPECT_FALSE(ninth["finishPanel"]["barShown"]) << "the gift hides the bar";
  EXPECT_FLOAT_EQ(ninth["finishPanel"]["nextButtonScale"].get<float>(), 0.0f) << "the gift replaces the next button";

  // 200 + 20 = 220. The payout is already stored 1.2 seconds after the tap, before the banner of
  // the next dump.
  EXPECT_EQ(run.dumps[12]["credit"], 220) << "the section gift pays level_finish_gift_coin";
  const json& banner = run.dumps[13];
  // The city stays the same while the section moves to the second name, numbered from 1 again.
  EXPECT_EQ(banner["finishPanel"]["sectionText"], city + "\n" + sections[1] + " 1");
  EXPECT_GT(banner["finishPanel"]["sectionTextScale"].get<float>(), 0.5f) << "the section banner shows";
  const json& next = run.dumps[14];
  EXPECT_EQ(next["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(next["currentPuzzleIndex"], 9);
  EXPECT_EQ(next["level"]["LettersInPuzzle"], LettersOf(pack_[9]));
  EXPECT_FLOAT_EQ(next["finishPanel"]["sectionTextScale"].get<float>(), 0.0f) << "the banner has gone again";
}

TEST_F(FlowE2E, ARestartDuringTheFinishPanelKeepsTheNextLevelAndNoSavedLevel) {
  std::string script = kStart;
  // Level 1 half played (one word saved), then the rest; the finish panel is
  // up when the game is quit and started again.
  const std::vector<std::string> words = WordsOf(pack_[0]);
  // The second word goes first, as the tutorial asks. The script traces just these two, so the
  // first level must hold exactly two words for the finish panel to open.
  script += "trace " + words[1] + "\nwait 1\ntrace " + words[0] + "\nwait 3\ndump\nrestart\n" + kStart + "dump\n";
  script += "tap PlayButtonInMainScreen\nwait 2\ndump\n";
  const GameRun run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 3u);
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "LevelFinishPanel");
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "WelcomeScreen") << "a player with a finished level starts on the welcome screen";
  EXPECT_TRUE(run.dumps[1]["screenFlow"]["welcome"]);
  // The finished level was stored before the restart, although the next button was never tapped.
  EXPECT_EQ(run.dumps[1]["highestPuzzleIndex"], 1);
  const json& level = run.dumps[2];
  EXPECT_EQ(level["currentPuzzleIndex"], 1);
  EXPECT_EQ(level["level"]["LettersInPuzzle"], LettersOf(pack_[1]));
  for (const auto& w : level["level"]["PuzzleWords"]) EXPECT_FALSE(w["isFound"]) << w["word"];
  // Either form means that nothing is saved: the key may be absent, or hold -1. Hence find and not
  // at, which would throw on an absent key.
  const auto store = Store();
  const auto saved = store.find(progress::kPuzzleIndexToSaveKey);
  EXPECT_TRUE(saved == store.end() || saved->second == engine::PlayerPrefs::Value(-1)) << "no saved partial level";
}

TEST_F(FlowE2E, TheBackKeyFollowsTheScreenInFront) {
  // With two levels finished the game starts on the welcome screen, free of the first level's
  // tutorial, and Play opens index 2, the level PlayLevel(2) traces below.
  Seed(2);
  std::string script = kStart;
  script += "dump\nback\nwait 0.3\ndump\nback\nwait 0.3\ndump\n";                // welcome -> exit -> welcome
  script += "tap PlayButtonInMainScreen\nwait 2\ndump\nback\nwait 0.5\ndump\n";  // level -> welcome
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(2) + "back\ndump\n";  // the finish panel ignores it
  // The next level is the fourth: its dictionary explanation ignores the back key too.
  script += "tap nextButton\nwait 3\nback\ndump\ntap CloseDictionaryTutorialButton\nwait 1\n";
  // The first back leaves the level for the welcome screen, the second opens the exit question,
  // and No closes it without a request to quit.
  script += "back\nwait 0.5\nback\nwait 0.3\ntap NoButton\nwait 0.3\ndump\n";
  // The dump follows the tap with no wait between, so it reads the quit request at once; the game
  // must still end with exit code 0.
  script += "back\nwait 0.3\ntap YesButton\ndump\n";
  const GameRun run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 9u);
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "WelcomeScreen");
  EXPECT_TRUE(run.dumps[0]["screenFlow"]["welcome"]);
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "ExitConfirmPopUp");
  EXPECT_TRUE(run.dumps[1]["screenFlow"]["exitConfirm"]);
  EXPECT_EQ(run.dumps[2]["ActiveScreen"], "WelcomeScreen");
  EXPECT_FALSE(run.dumps[2]["screenFlow"]["exitConfirm"]);
  EXPECT_EQ(run.dumps[3]["ActiveScreen"], "Gameplayscreen");
  EXPECT_FALSE(run.dumps[3]["screenFlow"]["welcome"]);
  EXPECT_EQ(run.dumps[4]["ActiveScreen"], "WelcomeScreen");
  EXPECT_TRUE(run.dumps[4]["screenFlow"]["welcome"]);
  EXPECT_EQ(run.dumps[5]["ActiveScreen"], "LevelFinishPanel");
  EXPECT_TRUE(run.dumps[5]["finishPanel"]["open"]);
  EXPECT_EQ(run.dumps[6]["ActiveScreen"], "DictionaryTutorialPanel");
  EXPECT_EQ(run.dumps[7]["ActiveScreen"], "WelcomeScreen");
  EXPECT_FALSE(run.dumps[7]["screenFlow"]["exitConfirm"]);
  EXPECT_FALSE(run.dumps[7]["screenFlow"]["quitRequested"]);
  EXPECT_TRUE(run.dumps[8]["screenFlow"]["quitRequested"]) << "yes ends the game";
}

// A copy of the assets whose English pack holds only the first two levels,
// so that a script reaches the end of the game.
std::string TwoLevelAssets(const fs::path& dir, const std::vector<std::string>& pack) {
  // A link keeps its target as given, so GT_SOURCE_DIR has to be an absolute path, or the links
  // would point nowhere from the temporary folder.
  const fs::path source = fs::path(GT_SOURCE_DIR) / "assets";
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "LevelData" / "en");
  for (const auto& entry : fs::directory_iterator(source)) {
    // LevelData already exists here as a real folder, and a link of the same name would throw. It
    // has to be real because one file below it differs; the same goes for "en" in the next loop.
    if (entry.path().filename() != "LevelData") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(source / "LevelData")) {
    if (entry.path().filename() == "en") continue;
    if (entry.is_directory()) {
      fs::create_directory_symlink(entry.path(), assets / "LevelData" / entry.path().filename());
    } else {
      fs::create_symlink(entry.path(), assets / "LevelData" / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(source / "LevelData" / "en")) {
    // The pack must not be linked: the stream below would write through the link and overwrite the
    // real pack in the source tree.
    if (entry.path().filename() != "PuzzleWords.json") {
      fs::create_symlink(entry.path(), assets / "LevelData" / "en" / entry.path().filename());
    }
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it. The pack passed in needs at least two levels.
  std::ofstream(assets / "LevelData" / "en" / "PuzzleWords.json")
      << json{{"PuzzleWords", {pack[0], pack[1]}}}.dump();
  return assets.string();
}

TEST_F(FlowE2E, TheLastLevelEndsTheGameAndAReplayPaysNothing) {
  const std::string assets = TwoLevelAssets(dir_, pack_);
  std::string script = kStart;
  script += PlayLevel(0, true) + "tap nextButton\nwait 3\ntap SecondLevelInfoPanel/BG/CloseButton\nwait 1\n";
  script += PlayLevel(1) + "dump\ntap nextButton\nwait 7\ndump\n";  // the stamp, then the end panel
  script += "restart\n" + std::string(kStart) + "tap PlayButtonInMainScreen\nwait 2\ndump\n" + PlayLevel(0) + "dump\n";
  const GameRun run = Run(script, assets);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 4u);
  // Both levels are paid once, and this sum must still stand after the replay.
  const int paid = ScoreOf(pack_[0]) + ScoreOf(pack_[1]);
  EXPECT_EQ(run.dumps[0]["score"], paid);
  EXPECT_EQ(run.dumps[0]["highestPuzzleIndex"], 2);
  const json& end = run.dumps[1];
  EXPECT_EQ(end["placeholders"]["gameOverPanels"], 1) << "the end of the game opens the passport's end panel";
  EXPECT_EQ(end["placeholders"]["passportStamps"], 1);
  EXPECT_FALSE(end["finishPanel"]["open"]);
  EXPECT_EQ(end["level"]["LettersInPuzzle"], LettersOf(pack_[1])) << "no new level is built";

  const json& replay = run.dumps[2];
  EXPECT_EQ(replay["currentPuzzleIndex"], 0) << "with the whole pack played, Play opens the first level";
  EXPECT_EQ(replay["level"]["LettersInPuzzle"], LettersOf(pack_[0]));
  const json& replayed = run.dumps[3];
  EXPECT_EQ(replayed["ActiveScreen"], "LevelFinishPanel");
  EXPECT_EQ(replayed["score"], paid) << "a replay pays no score";
  // Compared with the dump taken just before the replay, so coins earned earlier do not matter.
  EXPECT_EQ(replayed["credit"], replay["credit"]) << "a replay pays no coins";
  EXPECT_FALSE(replayed["finishPanel"]["barShown"]) << "a replay moves no bar";
  EXPECT_FALSE(replayed["finishPanel"]["ReturnWithSectionCompletionGift"]);
  EXPECT_GT(replayed["finishPanel"]["nextButtonScale"].get<float>(), 0.9f);
  // The current index follows the replayed level back to 1, while the highest stays at 2: a replay
  // never lowers the progress.
  EXPECT_EQ(replayed["currentPuzzleIndex"], 1);
  EXPECT_EQ(replayed["highestPuzzleIndex"], 2);
}

TEST_F(FlowE2E, SwitchingToPortugueseRelabelsEveryTextReloadsTheLevelsAndDropsTheSavedLevel) {
  Seed(2);
  // One traced word leaves the third level half played, which gives the language change a saved
  // level to drop. The level therefore needs more than one word.
  const std::string word = WordsOf(pack_[2])[0];
  std::string script = kStart;
  script += "tap PlayButtonInMainScreen\nwait 2\ntrace " + word + "\nwait 1\nback\nwait 1\n";
  script += "languagepanel\nwait 0.5\ndump\ntap PortugueseButton\ntap LanguageConfirmButton\nwait 1\ndump\n";
  script += "tap PlayButtonInMainScreen\nwait 2\ndump\n";
  script += "restart\n" + std::string(kStart) + "dump\n";  // the stored language holds at the next start
  const GameRun run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 4u);
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "LanguageScreen");

  const json& after = run.dumps[1];
  EXPECT_EQ(after["language"], "pt");
  EXPECT_EQ(after["ActiveScreen"], "WelcomeScreen") << "the panel puts the screen it opened over back";
  const auto pt = Table("pt");
  std::size_t hidden = 0;
  // An empty list would let the loop below pass without checking a single text.
  ASSERT_FALSE(after["localizedTexts"].empty());
  for (const auto& t : after["localizedTexts"]) {
    const std::string key = t["key"];
    const auto it = pt.find(key);
    // A key the Portuguese table lacks must show the fixed marker, not an English text left over
    // from before the switch.
    EXPECT_EQ(t["text"], it == pt.end() ? std::string("missingTextString") : it->second) << t["path"];
    const std::string path = t["path"];
    if (path.find("exitConfirmPopUp") != std::string::npos || path.find("FinishLevelPanel") != std::string::npos) {
      ++hidden;
    }
  }
  EXPECT_GT(hidden, 0u) << "texts on hidden screens are relabelled too";

  const auto store = Store();
  EXPECT_EQ(store.at("language"), engine::PlayerPrefs::Value(std::string("pt")));
  const auto saved = store.find(progress::kPuzzleIndexToSaveKey);
  EXPECT_TRUE(saved == store.end() || saved->second == engine::PlayerPrefs::Value(-1)) << "the saved level is dropped";

  const json& level = run.dumps[2];
  EXPECT_EQ(level["currentPuzzleIndex"], 2);
  EXPECT_EQ(level["level"]["LettersInPuzzle"], LettersOf(Pack("pt")[2])) << "the level data is Portuguese";
  for (const auto& w : level["level"]["PuzzleWords"]) EXPECT_FALSE(w["isFound"]) << w["word"];

  const json& restarted = run.dumps[3];
  EXPECT_EQ(restarted["language"], "pt");
  EXPECT_EQ(restarted["ActiveScreen"], "WelcomeScreen");
  // The loop asserts nothing if the path is not in the dump, so the flag makes a renamed or
  // missing label fail the test.
  bool sawPlay = false;
  for (const auto& t : restarted["localizedTexts"]) {
    if (t["path"] == "Canvas/Panels/WellcomeScreenUI/PlayButtonInMainScreen/Label") {
      sawPlay = true;
      EXPECT_EQ(t["text"], pt.at("play"));
    }
  }
  EXPECT_TRUE(sawPlay);
}

}  // namespace
