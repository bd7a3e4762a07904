// The one-time explanations of the level screen come one after another: the
// ones that fall due at the same level opening wait for the one on screen to
// close instead of opening on top of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/HeadlessRun.h"
#include "support/TempFolders.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool Visible(const json& dump, const std::string& name) {
  for (const auto& v : dump["visible"]) {
    if (v == name) return true;
  }
  return false;
}

// The explanations on screen in a dump.
std::vector<std::string> Shown(const json& d) {
  std::vector<std::string> shown;
  if (d["dictionaryTutorialOpen"] == true) shown.push_back("dictionary");
  for (const char* panel : {"BonusWordInformPanel", "ExtraWordInformPanel", "SecondLevelInfoPanel"}) {
    if (Visible(d, panel)) shown.push_back(panel);
  }
  if (!d["hints"]["pickUp"]["bubble"].get<std::string>().empty()) shown.push_back("pick-a-cell lesson");
  if (!d["hints"]["multi"]["bubble"].get<std::string>().empty()) shown.push_back("multi-letter lesson");
  return shown;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The tenth level, reached for the first time: the dictionary explanation
// (due from the fourth level) and the pick-a-cell lesson (due at the level
// that unlocks it) fall due at its opening. They wait for the board, then
// come in turn: the dictionary explanation, and the lesson once it has
// closed (its bubble a second later).
TEST(Explanations, ThoseDueAtOneLevelOpeningComeOneAfterAnother) {
  const fs::path dir = gt_testing::FreshTempFolder("expl", "ten");
  const auto run = gt_testing::RunHeadless(dir, dir / "data",
                                           "frames 200\n"
                                           "tap PlayButtonInMainScreen\n"
                                           "wait 3\n"
                                           "dump\n"
                                           "tap CloseDictionaryTutorialButton\n"
                                           "wait 2\n"
                                           "dump\n",
                                           "env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", 7, "--start-level 10");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  const json& first = run.dumps[0];
  const json& second = run.dumps[1];
  EXPECT_EQ(Shown(first), std::vector<std::string>{"dictionary"}) << Join(Shown(first));
  EXPECT_EQ(first["explanations"]["waiting"], json::array({"PickUpHintController lesson"})) << first["explanations"];
  EXPECT_EQ(Shown(second), std::vector<std::string>{"pick-a-cell lesson"}) << Join(Shown(second));
  EXPECT_EQ(second["explanations"]["waiting"], json::array());
}

// The first level with a bonus word, opened by a player past the third
// level: the bonus word's explanation (about the board) comes first, the
// dictionary explanation after it.
TEST(Explanations, TheBoardsOwnExplanationComesBeforeTheDictionarys) {
  const fs::path dir = gt_testing::FreshTempFolder("expl", "bonus");
  const auto run = gt_testing::RunHeadless(dir, dir / "data",
                                           "frames 200\n"
                                           "tap PlayButtonInMainScreen\n"
                                           "wait 3\n"
                                           "dump\n"
                                           "tap BonusWordInformPanel/BG/CloseButton\n"
                                           "wait 1\n"
                                           "dump\n",
                                           "env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", 7, "--start-level 12");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  bool bonus = false;
  for (const auto& w : run.dumps[0]["level"]["PuzzleWords"]) bonus = bonus || w["isBonusWord"].get<bool>();
  ASSERT_TRUE(bonus) << "the twelfth level has no bonus word any more: " << run.dumps[0]["level"];
  EXPECT_EQ(Shown(run.dumps[0]), std::vector<std::string>{"BonusWordInformPanel"}) << Join(Shown(run.dumps[0]));
  EXPECT_EQ(Shown(run.dumps[1]), std::vector<std::string>{"dictionary"}) << Join(Shown(run.dumps[1]));
}

}  // namespace
