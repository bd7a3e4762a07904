// The back key during the first level's lesson, when an explanation opened
// over the lesson and was closed.
#include <gtest/gtest.h>

#include "qa2/Qa2Run.h"

namespace qa2 {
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
  const GameRun run = qa::RunGame(Seeded("lesson-back", 0), "wait 3\ntrace " + extra + "\nwait 1\n" +
                                                                kCloseWordBagExplanation +
                                                                "back\nwait 1\ndump\n"
                                                                // Word 0 ends the lesson at once.
                                                                "trace " + word0 + "\nwait 2\nback\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  const json& during = run.dumps[0];
  EXPECT_EQ(during["ActiveScreen"], "Gameplayscreen");
  EXPECT_TRUE(qa::Visible(during, "tutorialPanel")) << "the lesson goes on";
  EXPECT_EQ(ScreenMismatch(during), "");
  const json& after = run.dumps[1];
  EXPECT_EQ(after["ActiveScreen"], "WelcomeScreen") << "once the lesson is over the back key works";
  EXPECT_EQ(ScreenMismatch(after), "");
}

}  // namespace
}  // namespace qa2
