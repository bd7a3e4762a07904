// Return reminders in scripted headless games: scheduled when the game goes
// to the background, withdrawn when it comes back, shown on a private
// session bus when their time comes while the game is away.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "services/PrivateBus.h"
#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

class RemindersE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Short: the private bus's socket lives in it (a socket path has at
    // most 107 characters, and the temporary folder may be deeper than /tmp).
    dir_ = fs::temp_directory_path() / ("gt-e2e-remind-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::hash<std::string>{}(info->name()) % 100000));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  gt_testing::HeadlessRun Run(const std::string& script, const std::string& env = "", const char* extra = "") {
    return gt_testing::RunHeadless(dir_, dir_ / "data", script, env, 7, extra);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(RemindersE2E, AReminderDueWhileAwayIsShownOnTheBusWithTheCityOfTheNextLevel) {
  gt_testing::PrivateBus bus(dir_ / "bus");
  ASSERT_TRUE(bus.running());
  ASSERT_TRUE(bus.StartService());
  // Saturday 18:50 on the welcome screen: the weekly reminder is due at 18:55.
  const auto run = Run(
      "clock 2026-12-26T18:50:00+01:00\nwait 3\ndump\npause\ndump\nwait 330\ndump\nresume\nwait 1\ndump\n",
      "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "'", "--start-level 2");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 4u) << run.output;
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "WelcomeScreen");
  EXPECT_EQ(run.dumps[0]["reminders"], nlohmann::json::array());
  const auto& set = run.dumps[1]["reminders"];
  ASSERT_EQ(set.size(), 2u) << set;
  EXPECT_EQ(set[0]["fire"], "2026-12-26T18:55:00+01:00");
  EXPECT_EQ(set[0]["repeatDays"], 7);
  EXPECT_EQ(set[0]["channel"], "channel_id_001");
  EXPECT_EQ(set[1]["fire"], "2026-12-28T18:55:00+01:00");  // two days on
  EXPECT_EQ(set[1]["repeatDays"], 0);
  for (const auto& r : set) {
    const std::string text = r["text"];
    // Under 24 hours ahead the weekly one names the city; neither text is
    // left with an empty city.
    EXPECT_EQ(text.find("***"), std::string::npos) << text;
    EXPECT_NE(text.rfind(" is waiting", 0), 0u) << text;
  }
  EXPECT_NE(set[0]["text"].get<std::string>().find("London"), std::string::npos) << set[0];
  // While away the weekly reminder came, and it waits for next Saturday.
  const auto sent = bus.sent();
  ASSERT_EQ(sent.size(), 1u) << run.log;
  EXPECT_EQ(sent[0].summary, "GlyphTrek");
  EXPECT_EQ(sent[0].body, set[0]["text"]);
  EXPECT_EQ(run.dumps[2]["reminders"][0]["fire"], "2027-01-02T18:55:00+01:00");
  // Back in the game: nothing pending, the shown one taken down.
  EXPECT_EQ(run.dumps[3]["reminders"], nlohmann::json::array());
  EXPECT_EQ(bus.closed(), (std::vector<std::uint32_t>{sent[0].id}));
}

TEST_F(RemindersE2E, AHalfPlayedLevelsReminderNamesItsShortestMissingWord) {
  const std::string open = "clock 2026-12-21T10:00:00+01:00\nwait 3\ntap PlayButtonInMainScreen\nwait 2\n";
  const auto first = Run(open + "dump\n", "", "--start-level 2");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  ASSERT_EQ(first.dumps.size(), 1u);
  const auto& words = first.dumps[0]["level"]["PuzzleWords"];
  ASSERT_GE(words.size(), 2u);
  // Find the last (longest) word; the first one stays missing.
  const std::string longest = words[words.size() - 1]["word"];
  const std::string shortest = words[0]["word"];
  fs::remove_all(dir_ / "data");
  const auto run = Run(open + "trace " + longest + "\nwait 3\npause\ndump\n", "", "--start-level 2");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const auto& set = run.dumps.at(0)["reminders"];
  ASSERT_EQ(set.size(), 2u) << set;
  const std::string weekly = set[0]["text"];
  EXPECT_NE(weekly.find("\"" + shortest + "\""), std::string::npos) << weekly;
}

TEST_F(RemindersE2E, RemindersSwitchedOffScheduleNothing) {
  std::ofstream(dir_ / "data" / "prefs.json") << R"({"values": {"AllowNotification": {"i": 0}}})";
  const auto run = Run("wait 3\npause\ndump\nresume\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.dumps.at(0)["reminders"], nlohmann::json::array());
}

TEST_F(RemindersE2E, EveryWayARunEndsLeavesTwoRemindersAndTheNextStartWithdrawsThem) {
  // However the last run ended (quit in front, killed while away, quit while
  // away), the next start is a return: nothing stays pending while the
  // player plays, and going away again sets two reminders, not four.
  const struct {
    const char* name;
    const char* ending;
  } endings[] = {
      {"quit in front", "wait 3\n"},
      {"killed while away", "wait 3\npause\nkill\n"},
      {"quit while away", "wait 3\npause\nwait 1\n"},
  };
  for (const auto& e : endings) {
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    Run(std::string("clock 2026-12-21T10:00:00+01:00\n") + e.ending);
    const auto stored = nlohmann::json::parse(std::ifstream(dir_ / "data" / "reminders.json"), nullptr, false);
    ASSERT_FALSE(stored.is_discarded()) << e.name;
    EXPECT_EQ(stored["pending"].size(), 2u) << e.name << ": " << stored;
    const auto next = Run("wait 3\ndump\npause\ndump\n");
    ASSERT_EQ(next.exitCode, 0) << next.log;
    ASSERT_EQ(next.dumps.size(), 2u) << e.name;
    EXPECT_EQ(next.dumps[0]["reminders"], nlohmann::json::array()) << e.name;
    EXPECT_EQ(next.dumps[1]["reminders"].size(), 2u) << e.name << ": " << next.dumps[1]["reminders"];
  }
}
