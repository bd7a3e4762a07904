// A stop of the app while coins or score are still on their way (a bonus
// word's coins flying to the shop, the finish panel counting the score and
// the extra-word coins) must not lose them, and a pause in the middle must
// not pay them twice.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "QaRun.h"
#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"

namespace qa {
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
  // Stopped as the word is let go, while its letters fly, while its coins
  // fly; paused and resumed in flight; and left to land.
  const std::pair<const char*, const char*> cases[] = {
      {"frames 1\nrestart\n", "restart at once"},
      {"wait 0.5\nrestart\n", "restart while the letters fly"},
      {"wait 1\nrestart\n", "restart while the coins fly"},
      {"wait 0.5\npause\nwait 1\nresume\nwait 3\n", "pause in flight"},
      {"wait 3\n", "no stop"}};
  int n = 0;
  for (const auto& [between, what] : cases) {
    SCOPED_TRACE(what);
    const fs::path dir = Seeded("bonus-" + std::to_string(n++), 11);
    const GameRun run =
        RunGame(dir, std::string(kStart) + kCloseBonusExplanation + kCloseDictionaryExplanation + "trace " + bonus +
                         "\n" + between + "wait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["credit"], 300 + coins);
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
  // during the clearing board, while the panel pops and after the payout.
  play = std::string(kCloseDictionaryExplanation) + "trace " + extra + "\nwait 1\n" + kCloseWordBagExplanation +
         play.substr(0, play.rfind("wait 1\n"));
  const char* moments[] = {"frames 1\n", "wait 2\n", "wait 3.4\n", "wait 8\n"};
  int n = 0;
  for (const char* moment : moments) {
    SCOPED_TRACE(std::string("stopped after ") + moment);
    const fs::path dir = Seeded("finish-" + std::to_string(n++), 13);
    const GameRun run = RunGame(dir, std::string(kStart) + play + moment + "restart\nwait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& d = run.dumps[0];
    EXPECT_EQ(d["highestPuzzleIndex"], 14);
    EXPECT_EQ(d["score"], score);
    EXPECT_EQ(d["credit"], 301) << "one coin for the extra word " << extra;
  }
}

}  // namespace
}  // namespace qa
