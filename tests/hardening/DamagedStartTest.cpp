// Starts on a damaged data folder: the game must come up on a playable
// first level with a clear log line instead of a dead board.
#include <gtest/gtest.h>

#include "support/GameRun.h"

namespace games {
namespace {

// A stored "language" that the game ships no level pack for (a damaged
// store, a hand edit, a language no longer shipped).
TEST(DamagedStartTest, AStoredLanguageWithoutALevelPackFallsBackToAPlayableLanguage) {
  const std::string cases[] = {"xx", "", "../en", "EN", "en/", "./en"};
  int n = 0;
  for (const std::string& stored : cases) {
    SCOPED_TRACE("stored language \"" + stored + "\"");
    const fs::path dir = FreshDir("language-" + std::to_string(n++));
    std::ofstream(dir / "data" / "prefs.json")
        << json{{"version", 1}, {"values", {{"language", {{"s", stored}}}}}}.dump();
    const GameRun run = RunGame(dir, "wait 3\ndump\n", "LC_ALL=C LANG=C");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& d = run.dumps[0];
    EXPECT_EQ(d["language"], "en");
    ASSERT_FALSE(d["level"].is_null()) << "a level is on the board";
    EXPECT_EQ(d["level"]["LettersInPuzzle"], LettersOf(Pack("en")[0]));
    EXPECT_NE(run.log.find("has no level pack"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[error]"), std::string::npos) << run.log;
  }
}

}  // namespace
}  // namespace games
