// Hints and the end of a level racing each other on one board: a hint still
// showing its letters when a traced word ends the level, when the back key
// leaves the board, when another hint spends the same coins, or when the game
// stops or is killed; and a saved level that already has every word found.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/SeededGame.h"

namespace games {
namespace {

// The forty-second level (index 41): three words, the last of four letters,
// every hint unlocked and no lesson due.
constexpr int kLevel = 41;

using IntKeys = std::vector<std::pair<std::string, int>>;
using TextKeys = std::vector<std::pair<std::string, std::string>>;

// A player at level `kLevel` + 1 with 200 coins, who has seen the
// dictionary explanation, and the given plain keys.
fs::path SeededWith(const std::string& name, const IntKeys& ints, const TextKeys& texts = {}) {
  const fs::path dir = Seeded(name, kLevel);
  engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
  engine::PlayerPrefs::SetInt("isFirstTimeDictionaryInformPnael", 1);
  for (const auto& [key, value] : ints) engine::PlayerPrefs::SetInt(key, value);
  for (const auto& [key, value] : texts) engine::PlayerPrefs::SetString(key, value);
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();
  return dir;
}

int FoundWords(const json& level) {
  int n = 0;
  for (const auto& w : level["PuzzleWords"]) n += w["isFound"].get<bool>() ? 1 : 0;
  return n;
}

constexpr const char* kAgain = "wait 3\ntap PlayButtonInMainScreen\nwait 2\ndump\n";

// All words but the last traced, then a race, then the game stops (restart,
// or killed and started again); what the next start shows.
TEST(HintRace, AHintBelongsToTheBoardItStartedOnAndIsPaidOnlyForLettersItShowed) {
  const json level = LevelOf(kLevel);
  ASSERT_TRUE(level.is_object());
  std::vector<std::string> words;
  for (const auto& w : level["PuzzleWords"]) words.push_back(w["word"]);
  ASSERT_GE(words.size(), 2u);
  ASSERT_LE(words.back().size(), 7u) << "one multi-letter hint must be able to show the whole last word";
  const std::string last = words.back();
  const std::string extra = ExtraWordOf(level);
  ASSERT_FALSE(extra.empty());
  std::string upToLast = kStart;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) upToLast += "trace " + words[i] + "\nwait 1\n";
  const int lastWord = static_cast<int>(words.size()) - 1;

  const IntKeys noFreeUses{{"FreeMultiHintCount", 0}};
  struct Race {
    const char* what;
    IntKeys seed;
    std::string race;  // after all words but the last are found
    bool kill;         // killed instead of restarted
    int highest;       // what the next start shows
    int credit;
    int freeMultiUses;
    int foundWords;    // in the level opened after the start
  };
  const Race races[] = {
      {"the last word traced while a multi-letter hint shows letters",
       {}, "tap MultiHintButton\nwait 0.2\ntrace " + last + "\nwait 8\ntap nextButton\nwait 3\n", false,
       kLevel + 1, 200, 2, 0},
      {"the hint completes the last word, restart while it is placed",
       {}, "tap MultiHintButton\nwait 0.9\n", false, kLevel + 1, 200, 1, 0},
      {"the hint completes the last word, killed while it is placed",
       {}, "tap MultiHintButton\nwait 0.9\n", true, kLevel + 1, 200, 1, 0},
      {"a random-letter hint while a paid multi-letter hint holds the last 200 coins",
       noFreeUses, "tap MultiHintButton\nwait 0.1\ntap RandomHintButton\nwait 3\n", false, kLevel + 1, 0, 0, 0},
      {"the back key during a paid multi-letter hint's reveals",
       noFreeUses, "tap MultiHintButton\nwait 0.3\nback\nwait 1\n", false, kLevel, 200, 0, lastWord},
      {"an extra word saved during the reveals, then the back key",
       {{"FreeMultiHintCount", 0}, {"isFirstTimeExtraWord", 1}},
       "tap MultiHintButton\nwait 0.2\ntrace " + extra + "\nwait 0.3\nback\nwait 1\n", false, kLevel, 200, 0,
       lastWord},
      {"killed during a paid multi-letter hint's reveals",
       noFreeUses, "tap MultiHintButton\nwait 0.3\n", true, kLevel, 200, 0, lastWord},
  };
  int n = 0;
  for (const Race& r : races) {
    SCOPED_TRACE(r.what);
    const fs::path dir = SeededWith("race-" + std::to_string(n++), r.seed);
    GameRun run = games::RunGame(dir, upToLast + r.race + (r.kill ? "kill\n" : std::string("restart\n") + kAgain));
    if (r.kill) {
      ASSERT_NE(run.exitCode, 0) << "the game was killed";
      run = games::RunGame(dir, kAgain);
    }
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& d = run.dumps[0];
    EXPECT_EQ(d["highestPuzzleIndex"], r.highest);
    EXPECT_EQ(d["currentPuzzleIndex"], r.highest);
    EXPECT_EQ(d["credit"], r.credit);
    EXPECT_EQ(d["FreeMultiHintCount"], r.freeMultiUses);
    ASSERT_TRUE(d["level"].is_object());
    EXPECT_EQ(FoundWords(d["level"]), r.foundWords);
    EXPECT_EQ(d["HintWordIndexes"], json::array()) << "no hinted letter is kept unpaid or carried to another level";
  }
}

// A saved level whose words are all found, or whose last word has every
// letter shown by hints, finishes as soon as it opens.
TEST(HintRace, ARestoredLevelWithNothingLeftToFindFinishesAtOnce) {
  const json level = LevelOf(kLevel);
  ASSERT_TRUE(level.is_object());
  const int words = static_cast<int>(level["PuzzleWords"].size());
  const int letters = static_cast<int>(level["PuzzleWords"][words - 1]["word"].get<std::string>().size());
  std::string all, allButLast, lastWord, lastLetters;
  for (int w = 0; w < words; ++w) {
    all += (w ? "," : "") + std::to_string(w);
    if (w + 1 < words) allButLast += (w ? "," : "") + std::to_string(w);
  }
  for (int k = 0; k < letters; ++k) {
    lastWord += (k ? "," : "") + std::to_string(words - 1);
    lastLetters += (k ? "," : "") + std::to_string(k);
  }
  const std::pair<const char*, TextKeys> saves[] = {
      {"every word saved as found", {{"PuzzleWordIndexes", all}}},
      {"the last word's letters all saved as hinted",
       {{"PuzzleWordIndexes", allButLast}, {"HintWordIndexes", lastWord}, {"HintWordCharcterIndexes", lastLetters}}},
  };
  int n = 0;
  for (const auto& [what, texts] : saves) {
    SCOPED_TRACE(what);
    const fs::path dir = SeededWith("restored-" + std::to_string(n++), {{"PuzzleIndexToSave", kLevel}}, texts);
    const GameRun run = games::RunGame(dir, std::string(kStart) + "wait 1\ndump\nwait 8\ntap nextButton\nwait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["ActiveScreen"], "LevelFinishPanel");
    EXPECT_EQ(run.dumps[0]["highestPuzzleIndex"], kLevel + 1);
    const json& next = run.dumps[1];
    EXPECT_EQ(next["currentPuzzleIndex"], kLevel + 1);
    ASSERT_TRUE(next["level"].is_object());
    EXPECT_EQ(FoundWords(next["level"]), 0);
    EXPECT_EQ(next["HintWordIndexes"], json::array());
  }
}


// The pick-a-cell screen opened while a multi-letter hint still shows its
// letters keeps the level screen locked when that hint ends: only the
// screen's own close (or a tapped cell) lifts its lock.
TEST(HintRace, APickACellScreenOpenedDuringAMultiLetterHintKeepsItsLockWhenThatHintEnds) {
  const fs::path dir = SeededWith("pick-over-multi", {});
  const GameRun run = games::RunGame(dir, std::string(kStart) +
                                           "tap MultiHintButton\nwait 0.3\ntap PickUpHintButton\nwait 2\ndump\n"
                                           "tap ClosePickUpHintButton\nwait 0.5\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  const json& open = run.dumps[0];
  EXPECT_EQ(open["FreeMultiHintCount"], 1) << "the multi-letter hint has ended and taken its free use";
  EXPECT_EQ(open["ActiveScreen"], "PickUpHintScreen");
  EXPECT_TRUE(open["hints"]["pickUpScreenOpen"]);
  EXPECT_TRUE(open["hints"]["uiBlocked"]);
  EXPECT_FALSE(open["hints"]["random"]["interactable"]) << "no random-letter hint bought under the pick-a-cell screen";
  EXPECT_FALSE(open["hints"]["multi"]["interactable"]);
  EXPECT_TRUE(open["screenFlow"]["backButtonDisabled"]);
  const json& closed = run.dumps[1];
  EXPECT_EQ(closed["ActiveScreen"], "Gameplayscreen");
  EXPECT_FALSE(closed["hints"]["uiBlocked"]);
  EXPECT_TRUE(closed["hints"]["random"]["interactable"]);
  EXPECT_TRUE(closed["hints"]["multi"]["interactable"]);
  EXPECT_FALSE(closed["screenFlow"]["backButtonDisabled"]);
  EXPECT_EQ(closed["credit"], 200) << "the free uses paid both hints";
  EXPECT_EQ(closed["FreePickUpHintCount"], 2) << "closed without a cell: nothing spent";
}
}  // namespace
}  // namespace games
