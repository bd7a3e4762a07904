// A stop of the app while coins or score are still on their way (a bonus
// word's coins flying to the shop, the finish panel counting the score and
// the extra-word coins) must not lose them, and a pause in the middle must
// not pay them twice.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/GameRun.h"
#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"

namespace games {
namespace {

constexpr const char* kStart = "wait 3\ntap PlayButtonInMainScreen\nwait 2\n";
// The explanations that greet a player past the third level, closed the way
// the player closes them: the bonus word's (on its first level, over the
// other) and the dictionary's; and the word bag's after the first extra word.
constexpr const char* kCloseBonusExplanation = "tap BonusWordInformPanel/BG/CloseButton\nwait 0.5\n";
constexpr const char* kCloseDictionaryExplanation = "tap CloseDictionaryTutorialButton\nwait 0.5\n";
constexpr const char* kCloseWordBagExplanation = "tap ExtraWordInformPanel/BG/CloseButton\nwait 0.5\n";

class InterruptedRewardsTest : public ::testing::Test {
 protected:
  // A player who has reached level `index` + 1 with 300 coins.
  fs::path Seeded(const std::string& name, int index) {
    const fs::path dir = FreshDir(name);
    engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, index);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, index);
    progress::StoreProgressValue(progress::kCreditKey, 300);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    return dir;
  }
  // The level as the game opens it, read from a first run on a copy.
  json LevelOf(int index) {
    const fs::path dir = Seeded("level-" + std::to_string(index), index);
    const GameRun run = RunGame(dir, std::string(kStart) + "dump\n");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    return run.dumps.empty() ? json() : run.dumps[0]["level"];
  }
};

// The twelfth level (index 11) is the first with a bonus word.
TEST_F(InterruptedRewardsTest, ABonusWordsCoinsArePaidWhenTheGameStopsBeforeTheyLand) {
  const json level = LevelOf(11);
  ASSERT_TRUE(level.is_object());
  std::string bonus;
  for (const auto& w : level["PuzzleWords"]) {
    if (w["isBonusWord"]) bonus = w["word"];
  }
  ASSERT_FALSE(bonus.empty()) << level.dump();
  const int coins = static_cast<int>(bonus.size());
  // The bonus word's first cell, for a pick-a-cell hint (free on this level:
  // a new player's two free uses) that shows its letter and takes its coin.
  std::string firstCell;
  for (const auto& w : level["PuzzleWords"]) {
    if (w["isBonusWord"]) firstCell = std::to_string(w["startRow"].get<int>()) + " " + std::to_string(w["startColumn"].get<int>());
  }
  const std::string pickFirst = "tap PickUpHintButton\nwait 0.5\ntapcell " + firstCell + "\nwait 1\n";
  struct Case {
    const char* what;
    std::string before;   // before the bonus word is traced
    const char* between;  // after it is traced
    int paid;             // coins the word pays
  };
  // Stopped as the word is let go, while its letters fly, while its coins
  // fly; paused and resumed in flight; and left to land. And a hinted cell
  // whose coin must stay gone when the level is opened again.
  const Case cases[] = {
      {"restart at once", "", "frames 1\nrestart\n", coins},
      {"restart while the letters fly", "", "wait 0.5\nrestart\n", coins},
      {"restart while the coins fly", "", "wait 1\nrestart\n", coins},
      {"pause in flight", "", "wait 0.5\npause\nwait 1\nresume\nwait 3\n", coins},
      {"no stop", "", "wait 3\n", coins},
      {"a hinted cell, then a restart", pickFirst + "restart\n" + kStart, "wait 3\n", coins - 1},
      {"a hinted cell, then back and Play", pickFirst + "back\nwait 1\ntap PlayButtonInMainScreen\nwait 2\n", "wait 3\n",
       coins - 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Seeded("bonus-" + std::to_string(n++), 11);
    const GameRun run = RunGame(dir, std::string(kStart) + kCloseBonusExplanation + kCloseDictionaryExplanation +
                                         c.before + "trace " + bonus + "\n" + c.between + "wait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["credit"], 300 + c.paid);
  }
}

// The fourteenth level with one extra word found before the last word.
TEST_F(InterruptedRewardsTest, AStopDuringTheFinishSequenceKeepsTheScoreAndTheExtraWordCoins) {
  const json level = LevelOf(13);
  ASSERT_TRUE(level.is_object());
  // An extra word: a dictionary word spelled from the wheel that is not a
  // word of the level.
  const std::string letters = level["LettersInPuzzle"];
  std::set<std::string> words;
  int score = 0;
  for (const auto& w : level["PuzzleWords"]) {
    words.insert(w["word"].get<std::string>());
    score += static_cast<int>(w["word"].get<std::string>().size());
  }
  std::string extra;
  const json dictionary = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData/en/Dictionary.json");
  for (const auto& item : dictionary["items"]) {
    const std::string key = item["key"];
    if (key.size() < 3 || words.count(key)) continue;
    std::multiset<char> wheel(letters.begin(), letters.end());
    bool fits = true;
    for (char c : key) {
      auto it = wheel.find(c);
      if (it == wheel.end()) { fits = false; break; }
      wheel.erase(it);
    }
    if (fits) { extra = key; break; }
  }
  ASSERT_FALSE(extra.empty()) << "no extra word for " << letters;

  std::string play;
  for (const auto& w : words) play += "trace " + w + "\nwait 1\n";
  // The last word's trace is the end of `play`; the stop follows at once,
  // during the clearing board, while the panel pops and after the payout;
  // a quit and start again, or a kill and a new start.
  play = std::string(kCloseDictionaryExplanation) + "trace " + extra + "\nwait 1\n" + kCloseWordBagExplanation +
         play.substr(0, play.rfind("wait 1\n"));
  const std::pair<const char*, bool> moments[] = {{"frames 1\n", false}, {"wait 2\n", false}, {"wait 3.4\n", false},
                                                  {"wait 8\n", false},   {"frames 1\n", true}, {"wait 0.3\n", true},
                                                  {"wait 3.4\n", true}};
  int n = 0;
  for (const auto& [moment, kill] : moments) {
    SCOPED_TRACE(std::string(kill ? "killed" : "restarted") + " after " + moment);
    const fs::path dir = Seeded("finish-" + std::to_string(n++), 13);
    GameRun run = RunGame(dir, std::string(kStart) + play + moment + (kill ? "kill\n" : "restart\nwait 3\ndump\n"));
    if (kill) {
      ASSERT_NE(run.exitCode, 0) << "the game was killed";
      run = RunGame(dir, "wait 3\ndump\n");
    }
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& d = run.dumps[0];
    EXPECT_EQ(d["highestPuzzleIndex"], 14);
    EXPECT_EQ(d["score"], score);
    EXPECT_EQ(d["credit"], 301) << "one coin for the extra word " << extra;
  }
}

// The ninth level (index 8) ends the first section: its gift is on offer
// once the bar is full. It is paid once whatever stops the game: collected,
// a quit or a kill while it is offered or before, a pause in between.
TEST_F(InterruptedRewardsTest, TheSectionGiftIsPaidOnceHoweverTheGameStops) {
  const json level = LevelOf(8);
  ASSERT_TRUE(level.is_object());
  std::string play = kCloseDictionaryExplanation;
  for (const auto& w : level["PuzzleWords"]) play += "trace " + w["word"].get<std::string>() + "\nwait 1\n";
  play = play.substr(0, play.rfind("wait 1\n"));
  constexpr const char* kCollect = "tap Coin/Collect\nwait 3\n";
  struct Stop {
    const char* what;
    std::string script;  // after the last word
    bool kill;
    std::string next;  // the run after the kill
  };
  const std::string again = "wait 3\ndump\n";
  const Stop stops[] = {
      {"collected, then a restart", std::string("wait 8\n") + kCollect + "restart\n", false, ""},
      {"a restart while the gift is offered", "wait 8\nrestart\n", false, ""},
      {"paused and resumed while offered, then collected", std::string("wait 8\npause\nwait 1\nresume\n") + kCollect,
       false, ""},
      {"killed while the gift is offered", "wait 8\nkill\n", true, again},
      {"killed before the gift is offered", "wait 0.3\nkill\n", true, again},
      {"killed while offered, then two starts", "wait 8\nkill\n", true, "wait 3\nrestart\n" + again},
  };
  int n = 0;
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    const fs::path dir = Seeded("gift-" + std::to_string(n++), 8);
    GameRun run = RunGame(dir, std::string(kStart) + play + stop.script + (stop.kill ? "" : again));
    if (stop.kill) {
      ASSERT_NE(run.exitCode, 0) << "the game was killed";
      run = RunGame(dir, stop.next);
    }
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["highestPuzzleIndex"], 9);
    EXPECT_EQ(run.dumps[0]["credit"], 300 + 20) << "level_finish_gift_coin, once";
  }
}

}  // namespace
}  // namespace games
