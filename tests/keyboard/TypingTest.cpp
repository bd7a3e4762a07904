// Typing a word on the keyboard: the letters light the wheel as a finger
// would, Enter sends the word down the same road as a trace, Backspace takes
// the last letter back, Escape drops what is typed, and with nothing typed
// Escape is the back key again. A plain N or C stands for Ñ or Ç when the
// wheel has no plain one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kStart = "wait 3\ntap PlayButtonInMainScreen\nwait 2\n";

class TypingTest : public ::testing::Test {
 protected:
  // A player on level `index` + 1 of `language` who has seen every
  // explanation, so that nothing covers the wheel.
  fs::path Seeded(int index, const std::string& language) {
    const fs::path dir = fs::temp_directory_path() /
                         ("gt-typing-" + std::to_string(::getpid()) + "-" + std::to_string(runs_++));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, index);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, index);
    engine::PlayerPrefs::SetString("language", language);
    for (const char* seen : {"isFirstTimeBonusWord", "isFirstTimeExtraWord", "isFirstTimeDictionaryInformPnael"}) {
      engine::PlayerPrefs::SetInt(seen, 1);
    }
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    dirs_.push_back(dir);
    return dir;
  }
  void TearDown() override {
    for (const auto& d : dirs_) fs::remove_all(d);
  }
  static gt_testing::HeadlessRun Run(const fs::path& dir, const std::string& script) {
    return gt_testing::RunHeadless(dir, dir / "data", std::string(kStart) + script);
  }
  static bool Found(const json& dump, const std::string& word) {
    for (const auto& w : dump["level"]["PuzzleWords"]) {
      if (w["word"] == word) return w["isFound"].get<bool>();
    }
    ADD_FAILURE() << word << " is not a word of the level: " << dump["level"].dump();
    return false;
  }
  int runs_ = 0;
  std::vector<fs::path> dirs_;
};

// Level 31 of the English pack: ORME, with the words ORE and MORE.
TEST_F(TypingTest, ATypedWordIsJudgedLikeATracedOneAndTheKeysTakeLettersBack) {
  const struct {
    const char* keys;
    const char* what;
    bool oreFound, moreFound;
  } cases[] = {
      {"type ore\nkey enter\n", "typed in small letters and sent", true, false},
      {"type MOREX\nkey enter\n", "a letter the wheel lacks does nothing", false, true},
      {"type MOO\nkey enter\n", "a wheel letter is used at most once: MO", false, false},
      {"type MOREE\nkey backspace\nkey backspace\nkey enter\n", "two letters taken back: MOR", false, false},
      {"type MORE\nkey backspace\ntype E\nkey enter\n", "taken back and typed again", false, true},
      {"type ORE\nkey escape\nkey enter\n", "dropped: Enter has nothing to send", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Seeded(30, "en");
    const auto run = Run(dir, std::string(c.keys) + "wait 1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& d = run.dumps[0];
    ASSERT_EQ(d["level"]["LettersInPuzzle"], "ORME") << "the pack changed: pick another level";
    EXPECT_EQ(Found(d, "ORE"), c.oreFound);
    EXPECT_EQ(Found(d, "MORE"), c.moreFound);
    EXPECT_EQ(d["ActiveScreen"], "Gameplayscreen") << "no key left the level screen";
  }
}

// With letters typed Escape only drops them; with nothing typed it is the
// back key and leaves the level screen as the window's Escape always did.
TEST_F(TypingTest, EscapeIsTheBackKeyOnceNothingIsTyped) {
  const fs::path dir = Seeded(30, "en");
  const auto run = Run(dir, "type MO\nkey escape\nwait 0.5\ndump\nkey escape\nwait 2\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "Gameplayscreen");
  EXPECT_NE(run.dumps[1]["ActiveScreen"], "Gameplayscreen");
}

// Spanish level 90: SROEÑ with SER, ESO and SEÑOR; the wheel has no plain N,
// so N stands for Ñ. Level 135 (SIÑNO) has both, and there N is only N.
TEST_F(TypingTest, APlainLetterStandsForTheAccentedOneOnlyWhenTheWheelLacksIt) {
  {
    const fs::path dir = Seeded(89, "es");
    const auto run = Run(dir, "type SENOR\nkey enter\nwait 1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    ASSERT_EQ(run.dumps[0]["level"]["LettersInPuzzle"], "SROEÑ") << "the pack changed: pick another level";
    EXPECT_TRUE(Found(run.dumps[0], "SEÑOR"));
  }
  {
    const fs::path dir = Seeded(134, "es");
    const auto run = Run(dir, "type NINO\nkey enter\nwait 1\ndump\ntype NIÑO\nkey enter\nwait 1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    ASSERT_EQ(run.dumps[0]["level"]["LettersInPuzzle"], "SIÑNO") << "the pack changed: pick another level";
    EXPECT_FALSE(Found(run.dumps[0], "NIÑO")) << "N is the wheel's own N here";
    EXPECT_TRUE(Found(run.dumps[1], "NIÑO")) << "the keyboard's own Ñ";
  }
}

TEST_F(TypingTest, AMalformedKeyLineStopsTheScript) {
  const fs::path dir = Seeded(30, "en");
  const auto run = Run(dir, "key tab\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.log.find("key needs one of enter, backspace, escape, space"), std::string::npos) << run.log;
}

}  // namespace
