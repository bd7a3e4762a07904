// The settings panel, the rating panel, the support mail and sharing in
// scripted headless games.
#include <gtest/gtest.h>

#include <fstream>

#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

// Plays the real game headless from text scripts and judges it by the JSON dumps the scripts ask
// for. A test first prepares the data folder, then calls Run, then reads the dumps in script
// order. The data folder outlives a run, so a second Run in the same test sees what the first one
// stored; that is how the tests of kept values work. For tests that must finish a level, PlayLevel
// looks the words up in trial runs on a copy of the folder and returns a script for the real run.
class SettingsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("gt-e2e-settings-" + std::to_string(getpid()) + "-" + info->name());
    Fresh();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Removes the settings file too, so Settings must be called after Fresh, not before it. Tests
  // that loop over cases call it to start a case with nothing stored by the last one.
  void Fresh() {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  // Replaces the whole file: a second call drops the keys of the first. The temporary stream
  // closes at the end of the statement, so the file is complete before a run starts.
  void Settings(const nlohmann::json& s) { std::ofstream(dir_ / "data" / "settings.json") << s.dump(); }
  // Pass "" as extra for a start without a set level, as a new player would have.
  gt_testing::HeadlessRun Run(const std::string& script, const std::string& extra = "--start-level 2") {
    return gt_testing::RunHeadless(dir_, dir_ / "data", script, "", 7, extra);
  }
  // Matches the whole name exactly. The dump is const, so it must have a "visible" entry: reading
  // a missing key of a const JSON object is undefined.
  static bool Visible(const nlohmann::json& dump, const std::string& name) {
    for (const auto& v : dump["visible"]) {
      if (v == name) return true;
    }
    return false;
  }
  // Plays the level with index 3 to its end, so that the game reaches index
  // 4, a rating level; the level's words are read from a first run.
  std::string PlayToTheRatingLevel() { return PlayLevel(4); }
  // A script that plays level `number` (from --start-level `number`) to its
  // end; the words are read from a run on a copy of the data folder.
  std::string PlayLevel(int number) {
    // The one-time explanations the level opens with are closed first, one
    // after another as they come up.
    const std::vector<std::pair<std::string, std::string>> explanations = {
        {"BonusWordInformPanel", "tap BonusWordInformPanel/BG/CloseButton\nwait 1\n"},
        {"ExtraWordInformPanel", "tap ExtraWordInformPanel/BG/CloseButton\nwait 1\n"},
        {"SecondLevelInfoPanel", "tap SecondLevelInfoPanel/BG/CloseButton\nwait 1\n"},
        {"CloseDictionaryTutorialButton", "tap CloseDictionaryTutorialButton\nwait 1\n"},
    };
    // Grows by one closing tap per attempt, and each look replays it from the start, because a
    // look leaves nothing behind.
    std::string script = "wait 8\ntap PlayButtonInMainScreen\nwait 3\n";
    // An attempt closes at most one explanation. With all four showing, four attempts close them
    // and the fifth reads the words, so six leaves one to spare.
    for (int attempt = 0; attempt < 6; ++attempt) {
      // Looking on a copy keeps the real data as it was: otherwise an explanation closed here
      // would already be marked as seen, and the tap for it would find nothing in the real run.
      // The copy lies beside "data", not in it, so the recursive copy does not meet itself.
      const fs::path copy = dir_ / "look";
      fs::remove_all(copy);
      fs::copy(dir_ / "data", copy, fs::copy_options::recursive);
      const auto look = gt_testing::RunHeadless(dir_, copy, script + "dump\n", "", 7,
                                                "--start-level " + std::to_string(number));
      fs::remove_all(copy);
      // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
      // value.
      EXPECT_EQ(look.exitCode, 0) << look.log;
      // An empty script means failure; callers assert that it is not empty before they run it.
      if (look.dumps.empty() || look.dumps[0]["level"].is_null()) return "";
      const auto& d = look.dumps[0];
      bool closed = false;
      for (const auto& [name, tap] : explanations) {
        if (Visible(d, name)) {
          script += tap;
          closed = true;
          // Stops at the first match, then looks again: the next explanation may come up only once
          // this one is closed.
          break;
        }
      }
      if (closed) continue;
      // Reached with no listed explanation in view. The words are traced in the order of the dump,
      // with a second between them.
      for (const auto& w : d["level"]["PuzzleWords"]) script += "trace " + w["word"].get<std::string>() + "\nwait 1\n";
      // The long wait lets the level's end play out before whatever the caller appends, usually a
      // dump.
      return script + "wait 12\n";
    }
    // Six looks were not enough: something was still covering the level.
    return "";
  }
  fs::path dir_;
};

}  // namespace

// Plays up to the rating level, taps the stars of the case, sends, and compares the dumps before
// and after sending.
TEST_F(SettingsE2E, TheRatingPanelAtItsLevelSendsHappyPlayersToTheReviewOrTheStorePage) {
  struct Case {
    const char* name;
    const char* taps;  // star taps before Send
    bool reviewAvailable;
    const char* opened;  // the link handed on, "" none
    int reviews;
  };
  // Three stars lead nowhere. Sending without a star counts like five stars. With the review
  // service there, the review takes the place of the store link, so the two never both happen in a
  // case.
  const std::vector<Case> cases = {
      {"three stars", "tap Star3\n", false, "", 0},
      {"five stars, no review service", "tap Star5\n", false, "market://details?id=com.tallfern.glyphtrek", 0},
      {"no star at all", "", false, "market://details?id=com.tallfern.glyphtrek", 0},
      {"five stars with the review", "tap Star5\n", true, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "don't ask again" mark is stored in the data folder; left from the last case it could
    // keep the panel from opening.
    Fresh();
    Settings({{"review.available", c.reviewAvailable}});
    const std::string play = PlayToTheRatingLevel();
    ASSERT_FALSE(play.empty());
    // The start level must be the number PlayLevel was given, 4, or the traced words belong to
    // another level. Level 4 has index 3, so finishing it brings index 4.
    const auto run = Run(play + "dump\n" + c.taps + "tap SendRateButton\nwait 1\ndump\n", "--start-level 4");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    EXPECT_EQ(run.dumps[0]["currentPuzzleIndex"], 4);
    EXPECT_EQ(run.dumps[0]["ActiveScreen"], "RatePanel");
    EXPECT_TRUE(run.dumps[0]["rate"]["open"]);
    const auto& after = run.dumps[1];
    EXPECT_FALSE(after["rate"]["open"]);
    EXPECT_NE(after["ActiveScreen"], "RatePanel");
    // Set in all four cases, also after three stars or no star: sending is what ends the asking.
    EXPECT_EQ(after["rate"]["DontAskAgainRatePanel"], 1);
    EXPECT_EQ(after["rate"]["reviews"], c.reviews);
    // Made a string to compare the text; comparing the pointer with "" would compare addresses.
    if (std::string(c.opened).empty()) {
      EXPECT_TRUE(after["openedUrls"].empty()) << after["openedUrls"];
    } else {
      ASSERT_EQ(after["openedUrls"].size(), 1u) << after["openedUrls"];
      EXPECT_EQ(after["openedUrls"][0]["url"], c.opened);
    }
  }
}

// The model holds the two characters that have a meaning of their own in a link, "&" and "#", so a
// missing encoding shows at once.
TEST_F(SettingsE2E, TheSupportMailEncodesADeviceModelWithAmpersandAndHash) {
  Settings({{"device.model", "Pixel & Co #7"}});
  const auto run = Run("wait 8\ntap SettingsButtonInMainScreen\nwait 1\ntap SupportButtonOnSettings\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u) << run.output;
  const auto& opened = run.dumps[0]["openedUrls"];
  ASSERT_EQ(opened.size(), 1u) << opened;
  const std::string link = opened[0]["url"];
  const std::string head = "mailto:support@glyphtrek.example?subject=";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(link.rfind(head, 0), 0u) << link;
  // One "&" between subject and body, no "#" that would cut the link, no
  // space or line break left raw.
  EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1) << link;
  EXPECT_EQ(link.find('#'), std::string::npos) << link;
  EXPECT_EQ(link.find(' '), std::string::npos) << link;
  EXPECT_EQ(link.find('\n'), std::string::npos) << link;
  // Decoded, this reads "Model: Pixel & Co #7", a line break, an empty line and "OS: ". %26 and
  // %23 are the model's own "&" and "#".
  EXPECT_NE(link.find("Model%3A%20Pixel%20%26%20Co%20%237%0A%0AOS%3A%20"), std::string::npos) << link;
  EXPECT_NE(link.find("GlyphTrek%20support&body="), std::string::npos) << link;
  // The install id is stable across runs.
  const auto again = Run("wait 8\ntap SettingsButtonInMainScreen\nwait 1\ntap SupportButtonOnSettings\nwait 1\ndump\n");
  ASSERT_EQ(again.dumps.size(), 1u) << again.output;
  // The second run uses the same data folder, and comparing the whole link covers the id along
  // with the rest.
  EXPECT_EQ(again.dumps[0]["openedUrls"][0]["url"], link);
}

TEST_F(SettingsE2E, SettingsChangeTheMusicAndSwitchRemindersOffAndTheBackKeyCloses) {
  // The five dumps are: panel open, both controls tapped, panel closed by the back key, game in
  // the background, and after a restart.
  const auto run = Run(
      "wait 8\ntap SettingsButtonInMainScreen\nwait 1\ndump\ntap MusicSlider\ntap NotificationToggleButton\n"
      "wait 1\ndump\nback\nwait 1\ndump\npause\nwait 1\ndump\nresume\nrestart\nwait 8\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 5u) << run.output;
  const auto& opened = run.dumps[0];
  EXPECT_EQ(opened["ActiveScreen"], "SettingsPanel");
  EXPECT_TRUE(opened["settings"]["languageButton"]);
  // The starting volume differs from the middle, so the 0.5 below can come only from the tap.
  EXPECT_FLOAT_EQ(opened["settings"]["music"].get<float>(), 0.25f);
  const auto& changed = run.dumps[1];
  // A tap in the middle of the bar sets the middle value.
  EXPECT_NEAR(changed["settings"]["music"].get<float>(), 0.5f, 0.02f);
  EXPECT_EQ(changed["settings"]["AllowNotification"], 0);
  EXPECT_EQ(run.dumps[2]["ActiveScreen"], "WelcomeScreen");
  EXPECT_FALSE(run.dumps[2]["settings"]["open"]);
  // Away with reminders off: nothing is scheduled.
  EXPECT_EQ(run.dumps[3]["reminders"], nlohmann::json::array());
  // Both choices were kept.
  EXPECT_NEAR(run.dumps[4]["settings"]["music"].get<float>(), 0.5f, 0.02f);
  EXPECT_EQ(run.dumps[4]["settings"]["AllowNotification"], 0);
}

// A restore of purchases asked for while the settings panel is open closes
// the panel once the store has restored; the panel stays while it has not.
TEST_F(SettingsE2E, ARestoreTheStoreCarriedOutClosesTheSettingsPanel) {
  // The script has no closing tap and no back key after the first dump, so the panel can be closed
  // only by the restore.
  const auto run = Run("wait 8\ntap SettingsButtonInMainScreen\nwait 1\ndump\nstore restore\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  EXPECT_TRUE(run.dumps[0]["settings"]["open"]);
  EXPECT_FALSE(run.dumps[1]["settings"]["open"]) << "the restore's answer closes the panel";
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "WelcomeScreen");
}

TEST_F(SettingsE2E, TheVolumesAreKeptOnceThePanelClosesEvenIfTheGameIsKilledLater) {
  // The kill gives the game no chance to save on its way out, so the values must have been written
  // in the five seconds after the panel closed.
  const auto first = Run("wait 8\ntap SettingsButtonInMainScreen\nwait 1\ntap MusicSlider\ntap SoundSlider\n"
                         "tap CloseSettingsButton\nwait 5\nkill\n");
  // 137, the shell's way to report a process ended by signal 9.
  EXPECT_EQ(first.exitCode, 128 + 9) << "ended by SIGKILL\n" << first.log;
  const auto again = Run("wait 8\ndump settings\n");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  ASSERT_EQ(again.dumps.size(), 1u) << again.output;
  EXPECT_NEAR(again.dumps[0]["settings"]["music"].get<float>(), 0.5f, 0.02f);
  EXPECT_NEAR(again.dumps[0]["settings"]["sound"].get<float>(), 0.5f, 0.02f);
}

TEST_F(SettingsE2E, TheLanguageIsChangedFromTheSettingsPanelButNotOfferedDuringALevel) {
  // The panel is opened twice, from the main screen and inside a level. Both dumps name the same
  // active screen; what tells them apart is the language button.
  const auto run = Run(
      "wait 8\ntap SettingsButtonInMainScreen\nwait 1\ntap LanguageButtonOnSettings\nwait 1\ntap SpanishButton\n"
      "tap LanguageConfirmButton\nwait 3\ndump\ntap CloseSettingsButton\nwait 1\ntap PlayButtonInMainScreen\nwait 3\n"
      "tap SettingsButton\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  EXPECT_EQ(run.dumps[0]["language"], "es");
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "SettingsPanel");
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "SettingsPanel");
  EXPECT_FALSE(run.dumps[1]["settings"]["languageButton"]);
}

TEST_F(SettingsE2E, ShareCopiesTheShareTextAndTheSocialButtonIsUsableAgainWhenNothingOpened) {
  // The opener is made to fail before the social button is tapped. The second dump comes two
  // frames after the tap, while the button still waits, and the third two seconds later, when it
  // must be free again.
  const auto run = Run(
      "wait 8\ntap FaceBookInviteButtonInWelcomeScreen\nwait 1\ntap CopyLinkButton\nframes 2\ndump\nback\nwait 1\n"
      "opener fails\ntap SettingsButtonInMainScreen\nwait 1\ntap SocialButton\nframes 2\ndump\nwait 2\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u) << run.output;
  const auto& clip = run.dumps[0]["clipboard"];
  ASSERT_EQ(clip.size(), 1u) << clip;
  EXPECT_NE(clip[0].get<std::string>().find("https://"), std::string::npos) << clip;
  EXPECT_TRUE(run.dumps[1]["settings"]["twitterPending"]);
  EXPECT_FALSE(run.dumps[2]["settings"]["twitterPending"]);
  // An opening that failed must not leave the game marked as safely left.
  EXPECT_FALSE(run.dumps[2]["appOpen"]["IsSafeExit"]);
}

TEST_F(SettingsE2E, AMilestoneIsSentOnceOverAReplayAndANewPlayerIsTimeGated) {
  // Reads the file anew at each call. A file that does not exist yet gives an empty list, so a
  // missing event fails the count and not the reading.
  const auto attribution = [this] {
    std::ifstream in(dir_ / "data" / "attribution.jsonl");
    std::vector<std::string> tokens;
    for (std::string line; std::getline(in, line);) tokens.push_back(nlohmann::json::parse(line)["event"]);
    return tokens;
  };
  // Level 20 gives one event to both players. Level 50 adds a second for the returning player, 1 +
  // 1 = 2, while the new player's count stays at 1.
  struct Case {
    const char* name;
    bool startsNew;
    std::size_t eventsAfterFifty;
  };
  for (const Case c : {Case{"a returning player", false, 2}, Case{"a new player", true, 1}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.startsNew) {
      // A first start with no progress: a new player.
      ASSERT_EQ(Run("wait 3\n", "").exitCode, 0);
    }
    // Both rounds use the same data folder, so the count of 1 after the second shows that the
    // replay sent nothing.
    for (int round = 0; round < 2; ++round) {  // level 20, then the same level replayed
      // The trial runs write their events to the copied folder, so they cannot raise the count.
      const std::string play = PlayLevel(20);
      ASSERT_FALSE(play.empty());
      const auto run = Run(play + "dump\n", "--start-level 20");
      ASSERT_EQ(run.exitCode, 0) << run.log;
      EXPECT_EQ(run.dumps.back()["currentPuzzleIndex"], 20);
      EXPECT_EQ(attribution().size(), 1u);
    }
    const std::string play = PlayLevel(50);
    ASSERT_FALSE(play.empty());
    const auto run = Run(play + "dump\n", "--start-level 50");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const auto tokens = attribution();
    EXPECT_EQ(tokens.size(), c.eventsAfterFifty);
    // The best and the last total score are kept on the board.
    EXPECT_GT(run.dumps.back()["leaderboard"]["best"].get<long long>(), 0);
    EXPECT_EQ(run.dumps.back()["leaderboard"]["last"], run.dumps.back()["score"]);
  }
}

TEST_F(SettingsE2E, PlayTimeIsKeptWhenTheGameGoesAwayAndCountedOnce) {
  // No exit code is checked here, because the kill ends this run.
  const auto run = Run("wait 30\npause\nwait 5\nresume\npause\nresume\nkill\n", "");
  const auto again = Run("wait 1\ndump\n", "");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  ASSERT_EQ(again.dumps.size(), 1u);
  // 35 s were kept before the kill (the second pause added nothing twice).
  const long long played = again.dumps[0]["playTime"];
  // 30 s and 5 s waited in the first run plus 1 s in the second make 36. Counting the first 30 s
  // again at the second pause would give over 60.
  EXPECT_GE(played, 35);
  EXPECT_LE(played, 37);
}

TEST_F(SettingsE2E, TheLeaderboardPanelShowsTheKeptScoresAndTheBackKeyClosesIt) {
  std::ofstream(dir_ / "data" / "leaderboard.json") << R"({"best": 1234, "last": 56})";
  const auto run = Run("wait 8\ntap LeaderboardButtonInMainScreen\nwait 1\ndump\nback\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  EXPECT_TRUE(run.dumps[0]["leaderboard"]["open"]);
  EXPECT_EQ(run.dumps[0]["leaderboard"]["best"], 1234);
  EXPECT_FALSE(run.dumps[1]["leaderboard"]["open"]);
  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "WelcomeScreen");  // not the exit question
  // A damaged board starts again instead of stopping the game.
  std::ofstream(dir_ / "data" / "leaderboard.json") << "{\"best\": \"lots\"";
  // The file is damaged twice over: "best" is text and the closing brace is missing.
  const auto damaged = Run("wait 8\ntap LeaderboardButtonInMainScreen\nwait 1\ndump\n");
  ASSERT_EQ(damaged.exitCode, 0) << damaged.log;
  EXPECT_EQ(damaged.dumps[0]["leaderboard"]["best"], 0);
}

TEST_F(SettingsE2E, APlayerWhoConsentedCanChangeTheAnswerFromThePrivacyOptions) {
  // Without a regulated region the script's consent buttons would have no form to act on.
  Settings({{"consent.regulatedRegion", true}});
  const auto run = Run(
      "wait 4\ntap ConsentAgreeButton\nwait 5\ndump\ntap PrivacySettingsButton\nwait 1\ndump\n"
      "tap ConsentRefuseButton\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u) << run.output;
  EXPECT_EQ(run.dumps[0]["privacy"]["GdprType"], "Default");
  EXPECT_TRUE(Visible(run.dumps[0], "PrivacySettingsButton")) << run.dumps[0]["visible"];
  EXPECT_TRUE(run.dumps[1]["privacy"]["formOpen"]);
  // Compared with false itself, so an answer that is missing (null) fails too.
  EXPECT_EQ(run.dumps[2]["privacy"]["storedAnswer"], false);
  EXPECT_FALSE(run.dumps[2]["privacy"]["formOpen"]);
}

TEST_F(SettingsE2E, InvitingFriendsLogsInFirstAndTheSocialCardStopsGameTime) {
  // The first login is set to be cancelled, the second to ask on a card. That card needs two OK
  // taps, one for the login and one for the invite, with a dump after each.
  const auto run = Run(
      "wait 8\nsocial next cancel\ntap FaceBookInviteButtonInWelcomeScreen\nwait 1\ntap FacebookInviteButton\nwait 1\ndump\n"
      "social next ask\ntap FacebookInviteButton\nframes 2\ndump\ntap SocialOkButton\nframes 2\ndump\n"
      "tap SocialOkButton\nframes 2\ndump\nback\nwait 1\ntap SettingsButtonInMainScreen\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 5u) << run.output;
  // Cancelled login: the request is still asked for, and cancelled too.
  EXPECT_FALSE(run.dumps[0]["social"]["loggedIn"]);
  EXPECT_EQ(run.dumps[0]["social"]["invites"], 0);
  EXPECT_TRUE(run.dumps[0]["social"]["panelOpen"]);
  EXPECT_TRUE(Visible(run.dumps[0], "FacebookInviteButton"));
  // The card asks to log in; game time stands still under it.
  EXPECT_TRUE(run.dumps[1]["social"]["cardOpen"]);
  EXPECT_EQ(run.dumps[1]["social"]["timeScale"], 0.0);
  // Logged in, the invite question follows on the same card.
  EXPECT_TRUE(run.dumps[2]["social"]["loggedIn"]);
  EXPECT_TRUE(run.dumps[2]["social"]["cardOpen"]);
  EXPECT_FALSE(run.dumps[3]["social"]["cardOpen"]);
  // Still the first invite: the cancelled request did not count, and the first OK only logged in.
  EXPECT_EQ(run.dumps[3]["social"]["invites"], 1);
  // Closing the card must give game time back, or the game would stay frozen.
  EXPECT_EQ(run.dumps[3]["social"]["timeScale"], 1.0);
  // The back key closed the invite panel; the settings offer to log out.
  EXPECT_EQ(run.dumps[4]["ActiveScreen"], "SettingsPanel");
  EXPECT_FALSE(run.dumps[4]["social"]["panelOpen"]);
  EXPECT_EQ(run.dumps[4]["social"]["loginLabel"], "Log out");
}
