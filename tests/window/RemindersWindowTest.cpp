// Return reminders in the real window: a reminder due while the window is
// minimised is shown then, a start withdraws what the last run left
// scheduled, and quitting from the front schedules the reminders as user
// timers. The clock is put on a chosen Saturday evening with libfaketime;
// the session bus is a private one with a recording notification service;
// systemd-run and systemctl are stand-ins on PATH that write down their
// arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "services/PrivateBus.h"
#include "support/RealWindow.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

class RemindersWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Short: the private bus's socket lives in it (a socket path has at
    // most 107 characters).
    dir_ = fs::temp_directory_path() /
           ("gt-wrem-" + std::to_string(getpid()) + "-" + std::to_string(std::hash<std::string>{}(info->name()) % 100000));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    if (!fs::exists(kFakeTimeLibrary)) GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The game's environment: the clock from `fakeTime` on ("@2026-12-26
  // 18:54:40"), the private bus, and with `userSession` a systemd user
  // session whose two programs only write down how they were called.
  std::vector<std::pair<std::string, std::string>> Environment(const std::string& fakeTime, const std::string& bus,
                                                               bool userSession) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"LD_PRELOAD", kFakeTimeLibrary}, {"FAKETIME", fakeTime}, {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        {"TZ", "UTC"},                    {"DBUS_SESSION_BUS_ADDRESS", bus}};
    if (userSession) {
      const fs::path bin = dir_ / "bin";
      fs::create_directories(bin);
      for (const char* tool : {"systemd-run", "systemctl"}) {
        const fs::path script = bin / tool;
        std::ofstream(script) << "#!/bin/sh\n"
                              << "{ printf '%s' '" << tool << "'; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; "
                              << "printf '\\n'; } >> '" << (dir_ / "systemd-calls.txt").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
      }
      env.push_back({"PATH", bin.string() + ":" + std::getenv("PATH")});
      // The runtime folder the harness gives the game, with the sign of a
      // systemd user manager in it.
      fs::create_directories(dir_ / "data" / "runtime" / "systemd");
      std::ofstream(dir_ / "data" / "runtime" / "systemd" / "private");
    }
    return env;
  }
  // The stand-ins' calls, each a list of arguments (the tool's name first).
  std::vector<std::vector<std::string>> SystemdCalls() const {
    std::vector<std::vector<std::string>> calls;
    std::ifstream in(dir_ / "systemd-calls.txt");
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> args;
      std::size_t at = 0;
      for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        args.push_back(line.substr(at, tab - at));
      }
      args.push_back(line.substr(at));
      calls.push_back(args);
    }
    return calls;
  }
  json Schedule() const {
    std::ifstream in(dir_ / "data" / "reminders.json");
    return json::parse(in, nullptr, false);
  }
  fs::path dir_;
};

std::size_t Count(const std::vector<std::vector<std::string>>& calls, const std::string& tool,
                  const std::string& arg = "") {
  std::size_t n = 0;
  for (const auto& c : calls) {
    if (c[0] == tool && (arg.empty() || std::find(c.begin(), c.end(), arg) != c.end())) ++n;
  }
  return n;
}

}  // namespace

TEST_F(RemindersWindow, AReminderDueWhileTheWindowIsMinimisedIsShownAndWithdrawnOnReturn) {
  realwindow::Screen screen(1280, 1024);
  ASSERT_TRUE(screen.ok()) << screen.error();
  gt_testing::PrivateBus bus(dir_ / "bus");
  ASSERT_TRUE(bus.running());
  ASSERT_TRUE(bus.StartService());
  // Saturday 18:54:30: the weekly reminder falls at 18:55, half a minute on (a
  // slow start under load still minimises before it).
  realwindow::Game game(screen, dir_ / "data", json::object(), {"--start-level", "2"},
                        Environment("@2026-12-26 18:54:30", bus.address(), false));
  ASSERT_TRUE(game.ok()) << game.error();
  const json welcome = game.Until([](const json& d) { return d["ActiveScreen"] == "WelcomeScreen"; });
  ASSERT_EQ(welcome["ActiveScreen"], "WelcomeScreen") << welcome;
  screen.Minimise(game.window());
  ASSERT_TRUE(game.WaitForLog("Reminder for 2026-12-26T18:55:00")) << game.Log();
  // No frame runs while the window is minimised; the reminder still comes.
  const auto end = realwindow::Clock::now() + std::chrono::seconds(60);
  while (bus.sent().empty() && realwindow::Clock::now() < end) realwindow::Sleep(0.1);
  const auto sent = bus.sent();
  ASSERT_EQ(sent.size(), 1u) << game.Log();
  EXPECT_NE(sent[0].body.find("London"), std::string::npos) << sent[0].body;
  EXPECT_EQ(sent[0].icon, "glyphtrek");
  // Back in front: nothing pending, and the shown one taken down.
  screen.Activate(game.window());
  ASSERT_TRUE(game.WaitForLog("Window: app comes back")) << game.Log();
  const json back = game.Until([](const json& d) { return d["reminders"].empty(); });
  EXPECT_EQ(back["reminders"], json::array()) << back["reminders"];
  const auto closeEnd = realwindow::Clock::now() + std::chrono::seconds(10);
  while (bus.closed().empty() && realwindow::Clock::now() < closeEnd) realwindow::Sleep(0.1);
  EXPECT_EQ(bus.closed(), (std::vector<std::uint32_t>{sent[0].id}));
  EXPECT_EQ(game.Stop(), 0);
}

TEST_F(RemindersWindow, QuittingFromTheFrontSetsTwoTimersAndTheNextStartStopsThem) {
  realwindow::Screen screen(1280, 1024);
  ASSERT_TRUE(screen.ok()) << screen.error();
  gt_testing::PrivateBus bus(dir_ / "bus");
  ASSERT_TRUE(bus.running());
  ASSERT_TRUE(bus.StartService());
  const auto env = Environment("@2026-12-21 10:00:00", bus.address(), true);  // a Monday morning
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::size_t callsBefore = SystemdCalls().size();
    realwindow::Game game(screen, dir_ / "data", json::object(), {"--start-level", "2"}, env);
    ASSERT_TRUE(game.ok()) << game.error();
    const json welcome = game.Until([](const json& d) { return d["ActiveScreen"] == "WelcomeScreen"; });
    ASSERT_EQ(welcome["ActiveScreen"], "WelcomeScreen") << welcome;
    // A start is a return: what the last run left is withdrawn, its timers
    // stopped, before the player plays.
    EXPECT_EQ(welcome["reminders"], json::array()) << welcome["reminders"];
    const auto atStart = SystemdCalls();
    if (run == 2) {
      std::size_t stops = 0;
      for (std::size_t i = callsBefore; i < atStart.size(); ++i) stops += atStart[i][0] == "systemctl";
      EXPECT_EQ(stops, 2u) << "the two timers of the first run are stopped at the start";
    }
    // Closed from the front (SIGTERM, as a session's end or the window
    // manager's close ends it): the going-away step runs before it quits.
    EXPECT_EQ(game.Stop(), 0) << game.Stderr();
    const auto calls = SystemdCalls();
    std::vector<std::vector<std::string>> timers;
    for (std::size_t i = atStart.size(); i < calls.size(); ++i) {
      if (calls[i][0] == "systemd-run") timers.push_back(calls[i]);
    }
    ASSERT_EQ(timers.size(), 2u) << "two timers, not more: " << calls.size() << " calls";
    const json schedule = Schedule();
    ASSERT_TRUE(schedule.is_object());
    ASSERT_EQ(schedule["pending"].size(), 2u) << schedule;
    for (std::size_t i = 0; i < timers.size(); ++i) {
      const auto& t = timers[i];
      const json& p = schedule["pending"][i];
      EXPECT_TRUE(p["afterQuit"]) << p;
      // The unit runs the game itself with fixed options: no shell, and no
      // text that came from data (the reminder's words, a city's name).
      const auto program = std::find(t.begin(), t.end(), realwindow::GameProgram().string());
      ASSERT_NE(program, t.end());
      const std::vector<std::string> command(program, t.end());
      ASSERT_EQ(command.size(), 5u);
      EXPECT_EQ(command[1], "--send-reminder");
      EXPECT_EQ(command[2], std::to_string(p["id"].get<int>()));
      EXPECT_EQ(command[3], "--data-dir");
      EXPECT_EQ(command[4], fs::absolute(dir_ / "data").string());
      for (const auto& arg : t) {
        EXPECT_EQ(arg.find(p["text"].get<std::string>()), std::string::npos) << arg;
        EXPECT_NE(arg, "sh");
        EXPECT_NE(arg, "-c");
      }
      EXPECT_EQ(std::find(t.begin(), t.end(), "--description=GlyphTrek reminder") == t.end(), false);
    }
    EXPECT_EQ(timers[0][std::find_if(timers[0].begin(), timers[0].end(),
                                     [](const std::string& a) { return a.rfind("--on-calendar=", 0) == 0; }) -
                        timers[0].begin()],
              "--on-calendar=Sat *-*-* 18:55:00");
  }
  EXPECT_EQ(Count(SystemdCalls(), "systemd-run"), 4u) << "two timers for each run that quit";
}
