// End-to-end games of the level screen: the real glyphtrek binary plays the
// English pack headless under a script on a temporary data folder, and the
// script's dumps are checked.
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

struct GameRun {
  int exitCode = -1;
  std::vector<json> dumps;
  std::string output;
};

class LevelScreenE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-level-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path data() const { return dir_ / "data"; }

  // Writes progress into the data folder's store the way the game stores it.
  void Seed(int highest, int savedLevel = -1) {
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    if (savedLevel >= 0) engine::PlayerPrefs::SetInt(progress::kPuzzleIndexToSaveKey, savedLevel);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
  }

  GameRun Play(const std::string& script, const fs::path& dataDir) {
    gt_testing::HeadlessRun ran = gt_testing::RunHeadless(dir_, dataDir, script);
    GameRun run;
    run.exitCode = ran.exitCode;
    run.dumps = std::move(ran.dumps);
    run.output = std::move(ran.output);
    return run;
  }

  // What takes a returning player from the start into the level: the welcome
  // screen's Play button when the game shows one. Found by a trial run on a
  // copy of the data folder.
  std::string IntoTheLevel() {
    const fs::path probe = dir_ / "probe";
    fs::remove_all(probe);
    fs::copy(data(), probe, fs::copy_options::recursive);
    GameRun run = Play("wait 3\ndump\n", probe);
    fs::remove_all(probe);
    if (run.dumps.empty()) return "";
    return run.dumps[0]["ActiveScreen"] == "WelcomeScreen" ? "tap PlayButtonInMainScreen\nframes 60\n" : "";
  }

  static const json& Word(const json& dump, const std::string& word) {
    for (const auto& w : dump["level"]["PuzzleWords"]) {
      if (w["word"] == word) return w;
    }
    static const json none;
    return none;
  }
  static int Count(const json& list, const std::string& value) {
    int n = 0;
    for (const auto& v : list) n += v == value ? 1 : 0;
    return n;
  }

  fs::path dir_;
};

TEST_F(LevelScreenE2E, EveryWordOfTheFirstLevelIsSavedTheMomentItIsFound) {
  const GameRun run = Play(
      "wait 3\n"
      "dump\n"
      "trace HE\n"
      "dump\n"
      "restart\n"
      "wait 3\n"
      "dump\n"
      "trace HE\n"
      "wait 1\n"
      "dump\n"
      "trace THE\n"
      "frames 2\n"
      "dump\n",
      data());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.dumps.size(), 5u) << run.output;
  const json& start = run.dumps[0];
  EXPECT_EQ(start["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(start["level"]["LettersInPuzzle"], "THE");
  EXPECT_EQ(start["currentPuzzleIndex"], 0);
  EXPECT_EQ(Word(start, "HE")["isFound"], false);

  EXPECT_EQ(Word(run.dumps[1], "HE")["isFound"], true);
  // The app quit one frame after the release: the word was already stored.
  const json& restarted = run.dumps[2];
  EXPECT_EQ(Word(restarted, "HE")["isFound"], true);
  EXPECT_EQ(restarted["board"][0], "HE ");
  EXPECT_EQ(restarted["board"][1], "###");

  // Found again: nothing changes anywhere.
  const json& again = run.dumps[3];
  EXPECT_EQ(again["credit"], restarted["credit"]);
  EXPECT_EQ(again["score"], restarted["score"]);
  EXPECT_EQ(again["level"], restarted["level"]);
  EXPECT_EQ(again["foundExtraWords"], restarted["foundExtraWords"]);
  EXPECT_GE(Count(again["sounds"], "wordalreadyfound"), 1);

  // The last word ends the level: the player moves on at once.
  const json& done = run.dumps[4];
  EXPECT_EQ(Word(done, "THE")["isFound"], true);
  EXPECT_EQ(done["currentPuzzleIndex"], 1);
  EXPECT_EQ(done["highestPuzzleIndex"], 1);
}

// The first level with a bonus word, opened by a player past the third
// level, greets them with the bonus-word explanation over the dictionary
// explanation; the player closes both before tracing.
const char* const kCloseBonusAndDictionaryExplanations =
    "tap BonusWordInformPanel/BG/CloseButton\n"
    "wait 0.5\n"
    "tap CloseDictionaryTutorialButton\n"
    "wait 0.5\n";

TEST_F(LevelScreenE2E, ABonusLevelPlayedByScriptAndRestartedHalfWay) {
  Seed(11);  // WOKN with NOW and the bonus word KNOW
  const std::string play = IntoTheLevel();
  const GameRun run = Play("wait 3\n" + play + kCloseBonusAndDictionaryExplanations +
                           "dump\n"
                           "trace NO\n"
                           "frames 10\n"
                           "dump\n"
                           "wait 2\n"
                           "trace KWO\n"
                           "frames 10\n"
                           "dump\n"
                           "trace OWN\n"
                           "wait 1\n"
                           // the first word for the bag: its explanation pops up
                           "tap ExtraWordInformPanel/BG/CloseButton\n"
                           "wait 0.5\n"
                           "trace OWN\n"
                           "wait 1\n"
                           "dump\n"
                           "trace KNOW\n"
                           "wait 3\n"
                           "dump\n"
                           "tap RandomHintButton\n"
                           "wait 2\n"
                           "dump\n"
                           "restart\n"
                           "wait 3\n" +
                           play + "dump\n",
                       data());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.dumps.size(), 7u) << run.output;
  const json& start = run.dumps[0];
  ASSERT_EQ(start["currentPuzzleIndex"], 11);
  EXPECT_EQ(start["level"]["LettersInPuzzle"], "WOKN");
  EXPECT_EQ(Word(start, "KNOW")["isBonusWord"], true);
  EXPECT_EQ(start["coinsOnBoard"], 4);
  const int credit = start["credit"];

  // A length no level word has: the warning, the wrong-word reaction, nothing kept.
  const json& shortWord = run.dumps[1];
  EXPECT_NE(shortWord["levelScreen"]["warning"].get<std::string>().find('2'), std::string::npos);
  EXPECT_EQ(Count(shortWord["sounds"], "wrongword"), 1);
  EXPECT_EQ(shortWord["foundExtraWords"], json::array());
  EXPECT_EQ(shortWord["level"], start["level"]);

  // Not a word: the wrong-word reaction without a warning.
  const json& nonWord = run.dumps[2];
  EXPECT_EQ(Count(nonWord["sounds"], "wrongword"), 2);
  EXPECT_EQ(nonWord["foundExtraWords"], json::array());
  EXPECT_EQ(nonWord["credit"], credit);

  // An extra word, traced twice, is in the bag once.
  const json& extra = run.dumps[3];
  EXPECT_EQ(extra["foundExtraWords"], json::array({"OWN"}));
  EXPECT_EQ(extra["levelScreen"]["wordBagCount"], "1");
  EXPECT_EQ(extra["levelScreen"]["wordBagButton"], true);
  EXPECT_EQ(extra["level"], start["level"]);

  // The bonus word on the newest level: one coin per letter.
  const json& bonus = run.dumps[4];
  EXPECT_EQ(Word(bonus, "KNOW")["isFound"], true);
  EXPECT_EQ(bonus["credit"], credit + 4);
  EXPECT_EQ(bonus["coinsOnBoard"], 0);
  EXPECT_EQ(bonus["board"][1], "KNOW");

  // A hint reveals one letter of NOW.
  const json& hinted = run.dumps[5];
  ASSERT_EQ(hinted["HintWordIndexes"].size(), 1u) << hinted.dump();
  EXPECT_EQ(hinted["HintWordIndexes"][0], 0);

  // After the restart the level is exactly as it was left.
  const json& back = run.dumps[6];
  EXPECT_EQ(back["currentPuzzleIndex"], 11);
  EXPECT_EQ(back["level"], hinted["level"]);
  EXPECT_EQ(back["HintWordIndexes"], hinted["HintWordIndexes"]);
  EXPECT_EQ(back["HintWordCharcterIndexes"], hinted["HintWordCharcterIndexes"]);
  EXPECT_EQ(back["foundExtraWords"], json::array({"OWN"}));
  EXPECT_EQ(back["board"], hinted["board"]);
  EXPECT_EQ(back["levelScreen"]["wordBagCount"], "1");
  EXPECT_EQ(back["credit"], hinted["credit"]);
  EXPECT_EQ(back["coinsOnBoard"], 0) << "the found bonus word keeps no coins and pays no more";
}

TEST_F(LevelScreenE2E, AReplayedBonusLevelShowsAndPaysNoCoins) {
  Seed(12, 11);  // level 11 in progress, level 12 already reached
  const std::string play = IntoTheLevel();
  const GameRun run =
      Play("wait 3\n" + play + kCloseBonusAndDictionaryExplanations + "dump\ntrace KNOW\nwait 3\ndump\n", data());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  EXPECT_EQ(run.dumps[0]["currentPuzzleIndex"], 11);
  EXPECT_EQ(run.dumps[0]["coinsOnBoard"], 0);
  EXPECT_EQ(Word(run.dumps[1], "KNOW")["isFound"], true);
  EXPECT_EQ(run.dumps[1]["credit"], run.dumps[0]["credit"]);
}

// A trace the player's finger could not make stops the script at the letter
// it cannot reach, saying what is in the way.
TEST_F(LevelScreenE2E, ATraceUnderAnExplanationOrOnALockedWheelStopsTheScript) {
  struct Case {
    int level;
    const char* before;  // after the level opens
    const char* error;
  } cases[] = {
      {11, "", "trace KNOW: letter \"K\" (\"Canvas/GameplayScreen/ControlsPanel/LetterContainer/K\") is covered by "
               "\"Canvas/Panels/BonusWordInformPanel"},
      // The pick-up hint's lesson keeps the wheel from taking touches until
      // the hint has been used; it comes once the dictionary explanation
      // has closed and locks the screen a second later.
      {9, "tap CloseDictionaryTutorialButton\nwait 2\n",
       "trace HAT: letter \"H\" (\"Canvas/GameplayScreen/ControlsPanel/LetterContainer/H\") cannot be touched: the "
       "canvas group on \"Canvas/GameplayScreen/ControlsPanel/LetterContainer\" lets touches through"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    fs::remove_all(data());
    fs::create_directories(data());
    Seed(c.level);
    const std::string script = "wait 3\n" + IntoTheLevel() + c.before + "trace " +
                               (c.level == 11 ? std::string("KNOW") : std::string("HAT")) + "\ndump\n";
    const GameRun run = Play(script, data());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.dumps.empty()) << "the script stopped at the trace";
    std::ifstream err(dir_ / "stderr.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    const int line = static_cast<int>(std::count(script.begin(), script.end(), '\n')) - 1;
    EXPECT_NE(text.find("script line " + std::to_string(line) + ": " + c.error), std::string::npos) << text;
  }
}

TEST_F(LevelScreenE2E, ABadTraceLineStopsTheScriptWithItsLineNumber) {
  const GameRun run = Play("wait 3\ntrace\n", data());
  EXPECT_NE(run.exitCode, 0);
  std::ifstream err(dir_ / "stderr.txt");
  const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("script line 2"), std::string::npos) << text;
}

}  // namespace
