// The back key on each screen that can be in front, pressed once it shows
// and during its opening or closing animation, and with the app paused and
// resumed in between: where it leads, and that the screen the game names as
// in front is the one showing.
#include <gtest/gtest.h>

#include "support/SeededGame.h"

namespace games {
namespace {

TEST(BackKeyTable, EachScreenAnswersTheBackKeyAsItsRowSays) {
  // The thirty-eighth level (index 37): every hint unlocked, no lesson.
  const json level = LevelOf(37);
  ASSERT_TRUE(level.is_object());
  std::vector<std::string> words;
  for (const auto& w : level["PuzzleWords"]) words.push_back(w["word"]);
  ASSERT_GE(words.size(), 2u);
  std::string solve;
  for (const auto& w : words) solve += "trace " + w + "\nwait 1\n";
  const std::string play = std::string(kStart) + kCloseDictionaryExplanation;
  const std::string oneWord = play + "trace " + words[0] + "\nwait 2\n";
  // The forty-second level (index 41): its last word is short enough for
  // one multi-letter hint to show it whole.
  const json hinted = LevelOf(41);
  ASSERT_TRUE(hinted.is_object());
  std::string upToLast = std::string(kStart) + kCloseDictionaryExplanation;
  const std::size_t hintedWords = hinted["PuzzleWords"].size();
  for (std::size_t i = 0; i + 1 < hintedWords; ++i) {
    upToLast += "trace " + hinted["PuzzleWords"][i]["word"].get<std::string>() + "\nwait 1\n";
  }
  const std::string hintedLast = hinted["PuzzleWords"][hintedWords - 1]["word"];
  // The first level, its lesson played, and the tap on Next.
  const json first = LevelOf(0);
  ASSERT_TRUE(first.is_object());
  const std::string toNext = "wait 3\ntrace " + first["PuzzleWords"][1]["word"].get<std::string>() + "\ntrace " +
                             first["PuzzleWords"][0]["word"].get<std::string>() + "\nwait 6\ntap nextButton\n";
  // The eleventh level (index 10), played and Next tapped: the twelfth
  // opens with the bonus-word explanation a few frames later, which must not
  // open over the welcome screen when the back key was quicker.
  const json eleventh = LevelOf(10);
  ASSERT_TRUE(eleventh.is_object());
  std::string toBonus = play;
  for (const auto& w : eleventh["PuzzleWords"]) toBonus += "trace " + w["word"].get<std::string>() + "\nwait 1\n";
  toBonus += "wait 7\ntap nextButton\n";
  // An extra word traced on that level while a multi-letter hint shows its
  // first letters (too few to end the level): the word-bag explanation
  // opens, and the hint ends under it.
  const std::string hintedExtra = ExtraWordOf(hinted);
  ASSERT_FALSE(hintedExtra.empty());
  struct Case {
    const char* what;
    std::string before;  // brings the screen to front; `back` follows
    std::string after;   // between the back key and the dump
    const char* screen;  // ActiveScreen then
    int level = 37;      // the player's level index
  };
  const Case cases[] = {
      {"welcome screen", "wait 3\n", "wait 0.5\n", "ExitConfirmPopUp"},
      {"exit confirmation while it opens", "wait 3\nback\n", "wait 0.5\n", "WelcomeScreen"},
      {"exit confirmation, paused and resumed", "wait 3\nback\nwait 0.5\npause\nresume\n", "wait 0.5\n",
       "WelcomeScreen"},
      {"level screen", play, "wait 1\n", "WelcomeScreen"},
      {"dictionary explanation", std::string(kStart), "wait 0.5\n", "DictionaryTutorialPanel"},
      {"pick-a-cell screen", play + "tap PickUpHintButton\n", "wait 0.5\n", "PickUpHintScreen"},
      {"dictionary list while it opens", oneWord + "tap DictionaryButton\n", "wait 0.6\n", "Gameplayscreen"},
      {"dictionary meaning from the list", oneWord + "tap DictionaryButton\nwait 0.6\ntap " + words[0] + "\n",
       "wait 0.6\n", "DictionaryPanelMain"},
      {"dictionary meaning from the board", oneWord + "tapcell 0 0\nwait 0.6\n", "wait 0.6\n", "Gameplayscreen"},
      {"level finish while the board clears", play + solve, "wait 6\n", "LevelFinishPanel"},
      {"level finish, next offered", play + solve + "wait 6\n", "wait 0.5\n", "LevelFinishPanel"},
      {"a hint-completed last word being placed", upToLast + "tap MultiHintButton\nwait 0.85\n", "wait 0.5\n",
       "LevelFinishPanel", 41},
      {"a hint button tapped as it shrinks after the last word",
       upToLast + "trace " + hintedLast + "\nframes 6\ntap PickUpHintButton\nwait 0.2\n", "wait 0.5\n",
       "LevelFinishPanel", 41},
      {"the frame after Next on the first level", toNext + "frames 1\n", "wait 0.5\n", "Gameplayscreen", 0},
      {"the frame after Next on the eleventh level, before its explanation", toBonus + "frames 1\n", "wait 0.5\n",
       "WelcomeScreen", 10},
      {"the word-bag explanation after a multi-letter hint has ended under it",
       play + "tap MultiHintButton\nwait 0.2\ntrace " + hintedExtra + "\nwait 2\n", "wait 0.5\n", "Gameplayscreen",
       41},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameRun run =
        games::RunGame(Seeded("back-" + std::to_string(n++), c.level), c.before + "back\n" + c.after + "dump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["ActiveScreen"], c.screen);
    EXPECT_EQ(ScreenMismatch(run.dumps[0]), "") << run.dumps[0]["visible"].dump();
  }
}

}  // namespace
}  // namespace games
