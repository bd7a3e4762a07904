// Scripted games through the real glyphtrek binary, headless, each on a fresh
// data folder: the three hints, their charges and free uses, the pick-a-cell
// screen, the first-level tutorial, the dictionary panel and a restart after
// hints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Holds what one scripted run leaves behind. Each dump command in the script adds an entry to
// dumps in script order, so the tests address them by position and first assert how many there
// are; indexing past the end would be undefined.
struct GameRun {
  // Starts at -1 so that a run that never filled it in cannot pass for a clean exit with 0.
  int code = -1;
  // The game's log, streamed into the exit code checks to explain a failure and searched for a
  // message by the multi-letter test.
  std::string err;
  std::vector<json> dumps;
};

// Gives each test its own folder for the game to store progress in, so no test sees the coins,
// free uses or language another one left.
class HelpScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and the test name does
    // so for tests within one process.
    dir_ = fs::temp_directory_path() /
           ("gt_help_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder kept after a failure can have the same name once the system reuses a process id.
    // Without this step its stored progress would leak into the new run.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    // The folder survives when the test failed and the variable is set; either alone is not
    // enough. Its value is not looked at, so even an empty one counts as set.
    if (!::testing::Test::HasFailure() || !std::getenv("GT_KEEP_HELP_RUNS")) fs::remove_all(dir_);
  }

  // A file that cannot be opened gives an empty string, not an error, so callers must check what
  // they get.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the script on this test's data folder (kept between runs).
  GameRun Play(const std::string& script, const std::string& env = "LANG=en_US.UTF-8") {
    // Display variables are removed so the game cannot reach a desktop session. LC_ALL and
    // LC_MESSAGES outrank LANG when a program looks up its language, so they must go too or the
    // LANG given in env could lose to the developer's own settings.
    const gt_testing::HeadlessRun run = gt_testing::RunHeadless(
        dir_, dir_ / "data", script, "env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES " + env, 5);
    GameRun r;
    r.code = run.exitCode;
    r.err = run.log;
    r.dumps = run.dumps;
    return r;
  }

  // Root of this test's files. Stored progress lies in its data subfolder, which is not emptied
  // between two calls of Play, so the second call continues from the first.
  fs::path dir_;
};

// Loads the game, plays the first level (its tutorial teaches THE, then HE),
// opens the second one (DON, NOD on two rows of three) and closes the
// second-level explanation that greets it.
const char* const kToSecondLevel =
    "wait 2\n"
    "trace THE\n"
    "trace HE\n"
    "wait 6\n"
    "tap nextButton\n"
    "wait 3\n"
    "tap SecondLevelInfoPanel/BG/CloseButton\n"
    "wait 0.5\n";

// Counts the cells still covered, drawn as '#' in the dumped rows. A fresh second level gives 6
// (two words of three letters) and each revealed letter takes one off, so tests can compare counts
// without knowing which cell a random hint picked.
int Hidden(const json& dump) {
  int n = 0;
  for (const auto& row : dump["board"]) {
    const std::string text = row.get<std::string>();
    n += static_cast<int>(std::count(text.begin(), text.end(), '#'));
  }
  return n;
}

TEST_F(HelpScriptTest, FirstLevelTutorialEndsOnlyAfterBothTaughtWords) {
  const GameRun r = Play(
      "wait 3\n"
      "dump\n"
      "trace EH\n"   // not a taught word: nothing advances
      // but it is the first word for the bag, whose explanation the player
      // closes once it has popped up
      "wait 0.5\n"
      "tap ExtraWordInformPanel/BG/CloseButton\n"
      "wait 0.5\n"
      "trace THE\n"  // word 1 first
      "wait 1.5\n"
      "dump\n"
      "trace HE\n"   // then word 0
      "wait 1\n"
      "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_TRUE(r.dumps[0]["tutorial"]["enable"]);
  // wordindex counts the steps of the lesson, not the word numbers in the script's remarks: it is
  // 0 while THE is taught and 1 while HE is. The value 1 in the next dump therefore also shows
  // that EH moved nothing forward.
  EXPECT_EQ(r.dumps[0]["tutorial"]["wordindex"], 0);
  EXPECT_NE(r.dumps[0]["tutorial"]["text1"].get<std::string>().find("THE"), std::string::npos);
  EXPECT_TRUE(r.dumps[0]["hints"]["uiBlocked"]);
  EXPECT_TRUE(r.dumps[1]["tutorial"]["enable"]);
  EXPECT_EQ(r.dumps[1]["tutorial"]["wordindex"], 1);
  EXPECT_NE(r.dumps[1]["tutorial"]["text2"].get<std::string>().find("HE"), std::string::npos);
  EXPECT_TRUE(r.dumps[2]["tutorial"].is_null()) << "the tutorial object is removed when it ends";
  EXPECT_FALSE(r.dumps[2]["hints"]["uiBlocked"]);
}

// THE is never traced here, so the lesson ends through HE alone and the level is still unfinished
// when the lock on the screen is lifted.
TEST_F(HelpScriptTest, TracingTheSecondTaughtWordFirstEndsTheTutorialAtOnce) {
  const GameRun r = Play("wait 2\ntrace HE\nwait 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_TRUE(r.dumps[0]["tutorial"].is_null());
  EXPECT_FALSE(r.dumps[0]["hints"]["uiBlocked"]);
}

TEST_F(HelpScriptTest, RandomHintRevealsOneLetterAndChargesItsCostOnce) {
  const GameRun r = Play(std::string(kToSecondLevel) +
                     "dump\n"
                     "tap RandomHintButton\n"
                     "wait 2\n"
                     "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const json& before = r.dumps[0];
  const json& after = r.dumps[1];
  // Level indexes start at 0, so 1 is the second level. If the script got stuck earlier, the
  // counts below would describe another board, hence the assert.
  ASSERT_EQ(before["currentPuzzleIndex"], 1);
  EXPECT_EQ(Hidden(before) - Hidden(after), 1);
  // The price is read from the dump, so the check survives a change of tuning. With 200 coins and
  // a price of 40, the balance after is 160.
  EXPECT_EQ(after["credit"].get<int>(), before["credit"].get<int>() - before["hints"]["random"]["cost"].get<int>());
  // The two lists grow together, one entry each per revealed letter: the word and the place within
  // it.
  EXPECT_EQ(after["HintWordIndexes"].size(), 1u);
  EXPECT_EQ(after["HintWordCharcterIndexes"].size(), 1u);
  EXPECT_TRUE(after["hints"]["random"]["interactable"]);
}

// The price of 100000 lies within the range `set` accepts, so it takes effect, and it is far above
// the 200 coins held. The tap must then leave the board, the balance and the hint record as they
// were.
TEST_F(HelpScriptTest, RandomHintWithoutCoinsOpensTheShopAndRevealsNothing) {
  const GameRun r = Play(std::string(kToSecondLevel) +
                     "set RandomHintCost 100000\n"
                     "tap RandomHintButton\n"
                     "wait 1\n"
                     "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(Hidden(r.dumps[0]), 6);
  EXPECT_EQ(r.dumps[0]["credit"], 200);
  EXPECT_TRUE(r.dumps[0]["HintWordIndexes"].empty());
}

TEST_F(HelpScriptTest, MultiHintThatCompletesTheLastWordsEndsTheLevelOnceUsingAFreeUse) {
  // Unlocked below the current progress, so no tutorial runs.
  const GameRun r = Play(
      "wait 2\ntrace THE\ntrace HE\nwait 6\n"
      "set MultiHintUnlockIndex 0\n"
      "tap nextButton\nwait 3\n"
      "tap SecondLevelInfoPanel/BG/CloseButton\nwait 0.5\n"
      "dump\n"
      "tap MultiHintButton\n"
      "wait 6\n"
      "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const json& before = r.dumps[0];
  const json& after = r.dumps[1];
  EXPECT_EQ(before["hints"]["multi"]["locked"], false);
  EXPECT_EQ(before["FreeMultiHintCount"], 2);
  EXPECT_EQ(after["FreeMultiHintCount"], 1);
  EXPECT_EQ(after["credit"], before["credit"]) << "a free use costs no coins";
  // The six letters of DON and NOD were all shown: both words found, the
  // level finished exactly once.
  EXPECT_EQ(after["highestPuzzleIndex"], 2);
  // The current level has already moved on to index 2 while the finish screen of level 1 is still
  // up.
  EXPECT_EQ(after["currentPuzzleIndex"], 2);
  EXPECT_EQ(after["ActiveScreen"], "LevelFinishPanel");
  // A repeated completion that the game ignores would leave both indexes at 2 as well, so the log
  // is searched for its message.
  EXPECT_EQ(r.err.find("second completion is ignored"), std::string::npos);
  EXPECT_FALSE(after["hints"]["uiBlocked"]) << "the multi-letter charge lifts the screen lock";
}

// The unlock index 1 is the second level's own index, which makes the lesson run there. Four cells
// are then picked: one in the lesson, two with the free uses and one for 100 coins. Covered cells
// go 6, 5, 3, 2, free uses 2, 2, 0, and coins stay at 200 until the last pick leaves 100.
TEST_F(HelpScriptTest, PickACellTutorialIsFreeThenFreeUsesGoBeforeCoinsAndClosingCostsNothing) {
  // The lesson waits for the second-level explanation to close, then shows
  // its bubble a second later.
  const GameRun r = Play(std::string("set PickUpHintUnlockIndex 1\n") + kToSecondLevel +
                     "wait 1.5\n"
                     "dump\n"                       // 0: the tutorial bubble
                     "tap PickUpHintButton\n"
                     "wait 0.5\n"
                     "dump\n"                       // 1: the screen is open
                     "tapcell 0 0\n"
                     "wait 1\n"
                     "dump\n"                       // 2: tutorial use, free
                     "tap PickUpHintButton\n"
                     "wait 0.5\n"
                     "tapcell 0 0\n"                // already shown: nothing happens
                     "tap ClosePickUpHintButton\n"
                     "wait 0.5\n"
                     "dump\n"                       // 3: closed without a pick
                     "tap PickUpHintButton\n"
                     "tapcell 0 1\n"
                     "wait 1\n"
                     "tap PickUpHintButton\n"
                     "tapcell 1 0\n"
                     "wait 1\n"
                     "dump\n"                       // 4: both free uses spent
                     "tap PickUpHintButton\n"
                     "tapcell 1 1\n"
                     "wait 1\n"
                     "dump\n");                     // 5: paid with coins
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 6u);
  EXPECT_TRUE(r.dumps[0]["hints"]["pickUp"]["tutorial"]);
  EXPECT_FALSE(r.dumps[0]["hints"]["pickUp"]["bubble"].get<std::string>().empty());

  EXPECT_TRUE(r.dumps[1]["hints"]["pickUpScreenOpen"]);
  EXPECT_EQ(r.dumps[1]["ActiveScreen"], "PickUpHintScreen");
  EXPECT_TRUE(r.dumps[1]["hints"]["uiBlocked"]);

  EXPECT_EQ(r.dumps[2]["board"][0].get<std::string>().substr(0, 1), "D");
  EXPECT_EQ(r.dumps[2]["FreePickUpHintCount"], 2) << "the tutorial's use is free";
  EXPECT_EQ(r.dumps[2]["credit"], 200);
  EXPECT_FALSE(r.dumps[2]["hints"]["pickUpScreenOpen"]);
  EXPECT_EQ(r.dumps[2]["ActiveScreen"], "Gameplayscreen");

  // Still the 5 left after the lesson: neither the tap on the shown cell nor closing the screen
  // used anything up.
  EXPECT_EQ(Hidden(r.dumps[3]), 5);
  EXPECT_EQ(r.dumps[3]["FreePickUpHintCount"], 2);
  EXPECT_EQ(r.dumps[3]["credit"], 200);
  EXPECT_FALSE(r.dumps[3]["hints"]["uiBlocked"]);
  EXPECT_EQ(r.dumps[3]["ActiveScreen"], "Gameplayscreen");

  EXPECT_EQ(Hidden(r.dumps[4]), 3);
  EXPECT_EQ(r.dumps[4]["FreePickUpHintCount"], 0);
  EXPECT_EQ(r.dumps[4]["credit"], 200);
  // With the free uses gone the button shows its price, the same 100 that the next pick takes.
  EXPECT_EQ(r.dumps[4]["hints"]["pickUp"]["costLabel"], "100");

  EXPECT_EQ(Hidden(r.dumps[5]), 2);
  EXPECT_EQ(r.dumps[5]["credit"], 100);
  // Lesson, free and paid picks are all recorded alike: 1 + 2 + 1.
  EXPECT_EQ(r.dumps[5]["HintWordIndexes"].size(), 4u);
}

// The unlock index is left at its default here, which keeps the button locked on the second level.
// The first dump catches the bubble while it shows, the second comes after it has gone by itself.
TEST_F(HelpScriptTest, LockedPickACellButtonNamesWhereItUnlocksAndChangesNothing) {
  const GameRun r = Play(std::string(kToSecondLevel) +
                     "tap PickUpHintButton\n"
                     "wait 0.5\n"
                     "dump\n"
                     "wait 3\n"
                     "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const std::string bubble = r.dumps[0]["hints"]["pickUp"]["bubble"];
  EXPECT_FALSE(bubble.empty());
  // A leftover {0} would mean that the place where the hint unlocks was never filled into the
  // text.
  EXPECT_EQ(bubble.find("{0}"), std::string::npos);
  EXPECT_FALSE(r.dumps[0]["hints"]["pickUpScreenOpen"]);
  EXPECT_EQ(r.dumps[0]["hints"]["pickUp"]["costLabel"], "");
  EXPECT_EQ(r.dumps[1]["hints"]["pickUp"]["bubble"], "");
  EXPECT_TRUE(r.dumps[1]["hints"]["pickUp"]["interactable"]);
  EXPECT_EQ(r.dumps[1]["FreePickUpHintCount"], 2);
  EXPECT_EQ(Hidden(r.dumps[1]), 6);
}

// A fresh data folder starts straight in the first level, but after this restart the game waits on
// its main screen, so the script must tap the play button before the board can be dumped.
TEST_F(HelpScriptTest, RestartAfterHintsRestoresTheRevealedLetters) {
  const GameRun first = Play(std::string(kToSecondLevel) +
                         "tap RandomHintButton\nwait 1\n"
                         "tap RandomHintButton\nwait 1\n"
                         "dump\n"
                         "restart\n"
                         "wait 2\n"
                         "tap PlayButtonInMainScreen\n"
                         "wait 3\n"
                         "dump\n");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(first.dumps.size(), 2u);
  const json& before = first.dumps[0];
  const json& after = first.dumps[1];
  // Two hints must have uncovered two different cells, 6 - 2 = 4, or the comparison below would
  // prove less.
  EXPECT_EQ(Hidden(before), 4);
  EXPECT_EQ(after["currentPuzzleIndex"], 1);
  // Compares the rows themselves, so the same letters must be back in the same cells, not just as
  // many of them.
  EXPECT_EQ(after["board"], before["board"]);
  EXPECT_EQ(after["HintWordIndexes"], before["HintWordIndexes"]);
  // Restoring the letters must not charge for them again.
  EXPECT_EQ(after["credit"], before["credit"]);
}

// The back key depends on how the meaning was reached: from the list it returns to the list, from
// a cell on the board it closes the panel. Opening and closing are given 0.6 seconds before a
// dump, while switching between list and meaning is dumped at once.
TEST_F(HelpScriptTest, DictionaryPanelInItsThreeWaysWithTheBackKey) {
  const GameRun r = Play(std::string(kToSecondLevel) +
                     "trace DON\n"
                     "wait 2\n"
                     "tap DictionaryButton\n"
                     "wait 0.6\n"
                     "dump\n"            // 0: list of found words only
                     "tap DON\n"
                     "dump\n"            // 1: DON's meaning
                     "back\n"
                     "dump\n"            // 2: back to the list
                     "back\n"
                     "wait 0.6\n"
                     "dump\n"            // 3: closed
                     "tapcell 0 0\n"
                     "wait 0.6\n"
                     "dump\n"            // 4: one word from the board
                     "back\n"
                     "wait 0.6\n"
                     "dump\n");          // 5: closed at once
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 6u);
  const json& list = r.dumps[0]["dictionary"];
  EXPECT_TRUE(list["open"]);
  EXPECT_EQ(list["view"], "list");
  EXPECT_EQ(list["words"], json::array({"DON"})) << "NOD is not found yet";
  EXPECT_EQ(r.dumps[0]["ActiveScreen"], "DictionaryPanelMain");

  const json& meaning = r.dumps[1]["dictionary"];
  EXPECT_EQ(meaning["view"], "definition");
  EXPECT_EQ(meaning["title"], "DON");
  EXPECT_FALSE(meaning["definition"].get<std::string>().empty());
  EXPECT_EQ(r.dumps[1]["ActiveScreen"], "DictionaryPanelSub");

  EXPECT_EQ(r.dumps[2]["dictionary"]["view"], "list");
  EXPECT_EQ(r.dumps[2]["ActiveScreen"], "DictionaryPanelMain");
  EXPECT_NE(r.dumps[2]["dictionary"]["title"], "DON") << "the list shows the section's name";

  EXPECT_FALSE(r.dumps[3]["dictionary"]["open"]);
  EXPECT_EQ(r.dumps[3]["ActiveScreen"], "Gameplayscreen");

  EXPECT_TRUE(r.dumps[4]["dictionary"]["open"]);
  // tapcell with no pick-a-cell screen open asks for the meaning of the word on that cell; DON has
  // been found by then.
  EXPECT_TRUE(r.dumps[4]["dictionary"]["forOneWord"]);
  EXPECT_EQ(r.dumps[4]["dictionary"]["title"], "DON");
  EXPECT_EQ(r.dumps[4]["ActiveScreen"], "DictionaryPanelSub");

  EXPECT_FALSE(r.dumps[5]["dictionary"]["open"]);
  EXPECT_EQ(r.dumps[5]["ActiveScreen"], "Gameplayscreen");
}

TEST_F(HelpScriptTest, TheLevelEndListHoldsEveryWordAndClosesBackToTheFinishScreen) {
  const GameRun r = Play(
      "wait 2\ntrace THE\ntrace HE\nwait 6\n"
      "tap FinishDictionaryButton\nwait 0.6\ndump\n"
      "back\nwait 0.6\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  // The comparison is sensitive to order: HE comes first although THE was traced first, so the
  // list does not follow the order of finding.
  EXPECT_EQ(r.dumps[0]["dictionary"]["words"], json::array({"HE", "THE"}));
  EXPECT_EQ(r.dumps[0]["ActiveScreen"], "DictionaryPanelMain");
  EXPECT_FALSE(r.dumps[1]["dictionary"]["open"]);
  EXPECT_EQ(r.dumps[1]["ActiveScreen"], "LevelFinishPanel") << "the panel puts back the screen it opened over";
}

// Both runs share one data folder, so the second finds the language that the first one stored. The
// letters of the first level serve as the visible sign of which language is in use.
TEST_F(HelpScriptTest, TheLanguageIsChosenOnceFromTheSystemLanguage) {
  const GameRun first = Play("wait 2\ndump\n", "LANG=pt_BR.UTF-8");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(first.dumps.size(), 1u);
  const std::string portugueseLetters = first.dumps[0]["level"]["LettersInPuzzle"];
  const GameRun later = Play("wait 2\ndump\n", "LANG=es_ES.UTF-8");
  ASSERT_EQ(later.code, 0) << later.err;
  ASSERT_EQ(later.dumps.size(), 1u);
  EXPECT_EQ(later.dumps[0]["level"]["LettersInPuzzle"], portugueseLetters)
      << "a later change of the system language keeps the stored language";
  // With exceptions off, a missing or broken file yields a discarded value that fails the next
  // assert instead of throwing out of the test.
  const json prefs = json::parse(Read(dir_ / "data" / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  // The language part of pt_BR.UTF-8 is what gets stored, without country or encoding, and the
  // later Spanish run has not overwritten it.
  EXPECT_EQ(prefs["values"]["language"]["s"], "pt");
}

}  // namespace
