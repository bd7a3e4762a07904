// The first level's lesson: the back key when an explanation opened over the
// lesson and was closed, and the lesson picked up after a restart or a kill.
#include <gtest/gtest.h>

#include "support/SeededGame.h"

namespace games {
namespace {

// The first extra word ever, found during the first level's lesson, opens
// its explanation over the lesson; closing it must leave the back key
// blocked until the lesson ends.
TEST(LessonBackKey, TheFirstLevelsLessonKeepsTheBackKeyAfterTheWordBagExplanation) {
  const json level = LevelOf(0);
  ASSERT_TRUE(level.is_object());
  const std::string extra = ExtraWordOf(level);
  ASSERT_FALSE(extra.empty()) << "no extra word for " << level.dump();
  const std::string word0 = level["PuzzleWords"][0]["word"];
  const GameRun run = games::RunGame(Seeded("lesson-back", 0), "wait 3\ntrace " + extra + "\nwait 1\n" +
                                                                kCloseWordBagExplanation +
                                                                "back\nwait 1\ndump\n"
                                                                // Word 0 ends the lesson at once.
                                                                "trace " + word0 + "\nwait 2\nback\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  const json& during = run.dumps[0];
  EXPECT_EQ(during["ActiveScreen"], "Gameplayscreen");
  EXPECT_TRUE(games::Visible(during, "tutorialPanel")) << "the lesson goes on";
  EXPECT_EQ(ScreenMismatch(during), "");
  const json& after = run.dumps[1];
  EXPECT_EQ(after["ActiveScreen"], "WelcomeScreen") << "once the lesson is over the back key works";
  EXPECT_EQ(ScreenMismatch(after), "");
}

// The lesson teaches word 1, then word 0. Stopped after word 1, the game
// opens the first level again with word 1 on the board: the lesson asks for
// word 0, and word 0 ends it.
TEST(LessonBackKey, AfterARestartTheLessonAsksOnlyForTheWordNotYetOnTheBoard) {
  const json level = LevelOf(0);
  ASSERT_TRUE(level.is_object());
  const std::string word0 = level["PuzzleWords"][0]["word"];
  const std::string word1 = level["PuzzleWords"][1]["word"];
  const std::string resume = "wait 3\ndump\ntrace " + word0 + "\nwait 1\ndump\n";
  int n = 0;
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "restarted");
    const fs::path dir = Seeded("lesson-restart-" + std::to_string(n++), 0);
    GameRun run = games::RunGame(dir, "wait 3\ntrace " + word1 + "\nwait 1\n" + (kill ? "kill\n" : "restart\n" + resume));
    if (kill) {
      ASSERT_NE(run.exitCode, 0) << "the game was killed";
      run = games::RunGame(dir, resume);
    }
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    const json& again = run.dumps[0];
    ASSERT_TRUE(again["tutorial"].is_object());
    EXPECT_EQ(again["tutorial"]["wordindex"], 1);
    EXPECT_EQ(again["tutorial"]["text1"], "") << "no request for " << word1 << ", which is on the board";
    EXPECT_NE(again["tutorial"]["text2"].get<std::string>().find(word0), std::string::npos);
    EXPECT_TRUE(again["level"]["PuzzleWords"][1]["isFound"]);
    EXPECT_EQ(run.dumps[1]["tutorial"], nullptr) << "word 0 ends the lesson";
    EXPECT_EQ(run.dumps[1]["ActiveScreen"], "LevelFinishPanel");
  }
}

}  // namespace
}  // namespace games
