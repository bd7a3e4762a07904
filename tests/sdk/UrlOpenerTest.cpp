/*
 * Checks the way of a link from the game to the program that opens it. Url first decides whether a
 * link may be opened, then hands it to the installed opener and keeps a record with the answer.
 * The tests replace that opener with a recorder, or run XdgUrlOpener against a small shell script
 * that writes down its arguments. The installed opener and the record are static, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/sdk/UrlOpener.h"

using sdk::RecordingUrlOpener;
using sdk::Url;
using sdk::XdgUrlOpener;

namespace {

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    Url::ClearHanded();
    // Process id and test name keep the directories of parallel runs and of different tests apart.
    dir_ = std::filesystem::temp_directory_path() / ("gt-url-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Repeated here because a failed ASSERT ends a test before its own Install(nullptr).
    Url::Install(nullptr);
    Url::ClearHanded();
    std::filesystem::remove_all(dir_);
  }
  // A stand-in opener program that writes each argument on a line of its own.
  std::filesystem::path FakeOpener(int exitCode) {
    const auto program = dir_ / "opener";
    // One line per argument makes a split link visible as extra lines. The temporary stream closes
    // at the end of this statement, so the script is fully written before it is run.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  (dir_ / "args").string() + "'\nexit " + std::to_string(exitCode) + "\n";
    // Adds the execute permission, which a newly written file lacks.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
  }
  std::string Args() const {
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(UrlOpenerTest, OnlyWebMailAndStoreLinksAreAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The refused rows cover other schemes, a missing host, white space inside the link, and text
  // that a program could take for an option or a path.
  const Case cases[] = {
      {"https://tallfern.example/privacy", true},
      {"HTTP://tallfern.example", true},
      {"mailto:support@tallfern.example?subject=GlyphTrek", true},
      {"market://details?id=com.tallfern.glyphtrek", true},
      {"itms-apps://apps.apple.com/app/id1", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"http:///etc/passwd", false},
      {"https://tallfern.example/a b", false},
      {"https://tallfern.example/\n--help", false},
      {"--help", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(Url::IsAllowed(c.url, &why), c.allowed) << c.url;
    if (!c.allowed) {
      EXPECT_FALSE(why.empty()) << c.url;
    }
  }
}

TEST_F(UrlOpenerTest, OpenHandsOnOnlyAllowedLinksAndReportsTheOpenersAnswer) {
  RecordingUrlOpener recorder;
  Url::Install(&recorder);
  engine::LogCapture log;
  EXPECT_TRUE(Url::Open("https://tallfern.example/terms"));
  EXPECT_FALSE(Url::Open("javascript:alert(1)"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused \"javascript:alert(1)\""));
  // From here the opener reports failure: the link still counts as launched and handed on, but
  // with opened = false. The refused link appears in neither list.
  recorder.answer = false;
  EXPECT_FALSE(Url::Open("mailto:support@tallfern.example"));
  EXPECT_EQ(recorder.launched,
            (std::vector<std::string>{"https://tallfern.example/terms", "mailto:support@tallfern.example"}));
  ASSERT_EQ(Url::Handed().size(), 2u);
  EXPECT_TRUE(Url::Handed()[0].opened);
  EXPECT_FALSE(Url::Handed()[1].opened);
  Url::Install(nullptr);
  EXPECT_FALSE(Url::Open("https://tallfern.example/terms"));  // no opener: nothing opened
}

TEST_F(UrlOpenerTest, TheDesktopOpenerGetsTheLinkAsOneArgumentWithoutAShell) {
  XdgUrlOpener opener(FakeOpener(0).string());
  // Full of characters that a shell would act on. If one saw this text, the link would arrive
  // altered or a file "pwned" would appear in the working directory.
  const std::string tricky = "https://tallfern.example/?q=$(touch${IFS}pwned);rm&x='\"`id`\"'";
  EXPECT_TRUE(opener.Launch(tricky));
  EXPECT_EQ(Args(), tricky + "\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
  // A store link opens the store's web page on a desktop.
  EXPECT_TRUE(opener.Launch("market://details?id=com.tallfern.glyphtrek"));
  EXPECT_EQ(Args(), "https://play.google.com/store/apps/details?id=com.tallfern.glyphtrek\n");
}

TEST_F(UrlOpenerTest, TheDesktopOpenerReportsNothingOpenedWhenItFailsOrIsMissing) {
  // A non-zero exit code counts as not opened, and so does a program that cannot be started.
  XdgUrlOpener failing(FakeOpener(3).string());
  EXPECT_FALSE(failing.Launch("https://tallfern.example"));
  XdgUrlOpener missing((dir_ / "no-such-opener").string());
  EXPECT_FALSE(missing.Launch("https://tallfern.example"));
}
