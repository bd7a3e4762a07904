// The consent step in scripted headless games: the local consent service's
// form answered by the player, an update error, the answer kept across a
// restart, and the region lookup against a local HTTP server.
#include <gtest/gtest.h>

#include <fstream>

#include "support/HeadlessRun.h"
#include "support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;

// Plays whole headless games from scripts and checks the consent, privacy and ads state they dump
// as JSON. A test writes a settings file into its own data folder, runs a script, then asserts on
// the exit code, the number of dumps and the dumps by position. The settings must be on disk
// before the run starts. Each dump command adds one entry, so a script and the indices read after
// it have to change together. A restart inside a script keeps the data folder, which is how a
// stored answer is observed.
class ConsentE2E : public ::testing::Test {
 protected:
  // The process id and the test's name keep folders of parallel runs apart, and a leftover under
  // the same name is removed first. The data subfolder has to be made here because the stream in
  // Settings creates a file but no directories.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-consent-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Each call replaces the whole file, so keys from an earlier call are gone. The temporary stream
  // closes at the end of the statement, which puts the text on disk before Run starts the game.
  void Settings(const nlohmann::json& s) { std::ofstream(dir_ / "data" / "settings.json") << s.dump(); }
  gt_testing::HeadlessRun Run(const std::string& script, const std::string& extra = "") {
    return gt_testing::RunHeadless(dir_, dir_ / "data", script, "", 7, extra);
  }
  // Compares whole names, and an absent name gives false, so it serves negative checks too. The
  // dump is const and the JSON library's const operator[] inserts nothing, so the "visible" key
  // has to be present.
  static bool Visible(const nlohmann::json& dump, const std::string& name) {
    for (const auto& v : dump["visible"]) {
      if (v == name) return true;
    }
    return false;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(ConsentE2E, ARequiredFormGivenStartsTheAdsAndIsNotAskedAgain) {
  Settings({{"consent.regulatedRegion", true}});
  // The three dumps are taken with the form open, after agreeing, and after a restart on the same
  // data folder.
  const auto run = Run("wait 4\ndump\ntap ConsentAgreeButton\nwait 5\ndump\nrestart\nwait 8\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // An ASSERT, because the indices below would read past the end of the vector if a dump were
  // missing.
  ASSERT_EQ(run.dumps.size(), 3u) << run.output;
  const auto& asked = run.dumps[0];
  EXPECT_EQ(asked["privacy"]["status"], "Required");
  EXPECT_TRUE(asked["privacy"]["formOpen"]);
  EXPECT_TRUE(Visible(asked, "ConsentAgreeButton")) << asked["visible"];
  EXPECT_FALSE(asked["privacy"]["consentStepEnded"]);
  const auto& given = run.dumps[1];
  EXPECT_EQ(given["privacy"]["status"], "Obtained");
  EXPECT_TRUE(given["privacy"]["hasUserConsent"]);
  EXPECT_FALSE(given["privacy"]["formOpen"]);
  EXPECT_FALSE(Visible(given, "ConsentAgreeButton"));
  EXPECT_TRUE(given["ads"]["started"]);
  EXPECT_EQ(given["privacy"]["GdprType"], "Default");
  // The answer was kept: the next start shows no second form and starts the ads.
  const auto& again = run.dumps[2];
  // The count runs on across the scripted restart, so 1 is the form shown before it; a second form
  // would make it 2.
  EXPECT_EQ(again["privacy"]["formsShown"], 1);
  EXPECT_EQ(again["privacy"]["status"], "Obtained");
  EXPECT_TRUE(again["ads"]["started"]);
}

TEST_F(ConsentE2E, ARefusedFormStartsNoAdsInThatRun) {
  Settings({{"consent.regulatedRegion", true}});
  // The wait after the refusal is twice the one that is enough for the ads to start after
  // agreeing, so a late start would still be caught.
  const auto run = Run("wait 4\ntap ConsentRefuseButton\nwait 10\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u) << run.output;
  const auto& d = run.dumps[0];
  EXPECT_EQ(d["privacy"]["status"], "Required");
  // Comparing with false demands a real JSON boolean: a null, which would mean no answer was kept,
  // is not equal to it.
  EXPECT_EQ(d["privacy"]["storedAnswer"], false);
  EXPECT_FALSE(d["privacy"]["consentStepEnded"]);
  EXPECT_FALSE(d["ads"]["started"]);
  EXPECT_EQ(d["privacy"]["GdprType"], "None");
}

TEST_F(ConsentE2E, AnUpdateErrorStartsTheAdsWithoutConsent) {
  // The region is regulated, so a form would be due if the update succeeded; formsShown at 0 below
  // shows that the error path skips it.
  Settings({{"consent.regulatedRegion", true}, {"consent.updateError", "Consent server unreachable"}});
  const auto run = Run("wait 8\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u) << run.output;
  const auto& d = run.dumps[0];
  EXPECT_TRUE(d["privacy"]["consentStepEnded"]);
  EXPECT_FALSE(d["privacy"]["hasUserConsent"]);
  EXPECT_EQ(d["privacy"]["formsShown"], 0);
  EXPECT_TRUE(d["ads"]["started"]);
  EXPECT_NE(run.log.find("Consent server unreachable"), std::string::npos) << run.log;
}

TEST_F(ConsentE2E, ThePrivacyButtonFollowsTheRegionAndAGarbageAnswerIsNotStored) {
  struct Case {
    const char* name;
    gt_testing::HttpReply reply;
    // True if the region gets the custom panel. It is separate from stored because Texas is a
    // usable answer without being custom.
    bool custom;
    bool stored;
  };
  // The last three replies are unusable, so they are neither custom nor stored. The 503 carries a
  // body that would count as California, so only its status can rule it out.
  const std::vector<Case> cases = {
      {"California", gt_testing::HttpReply().Body(R"({"country":"US","region":"California","city":"Fresno"})"), true,
       true},
      {"Texas", gt_testing::HttpReply().Body(R"({"country":"US","region":"Texas"})"), false, true},
      {"a captive portal's page", gt_testing::HttpReply().Body("<html><body>Sign in to the Wi-Fi</body></html>"),
       false, false},
      {"a region that is not a text", gt_testing::HttpReply().Body(R"({"country":"US","region":7})"), false, false},
      {"a server error", gt_testing::HttpReply().Status(503).Body(R"({"country":"US","region":"California"})"), false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a region stored by the case before would answer for this one and the new
    // server would not be asked.
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    // A new server for each case starts with an empty request list, so the count checked below
    // belongs to this case alone. It must exist before Settings asks it for its address.
    gt_testing::LocalHttpServer server;
    server.Route("/json", c.reply);
    Settings({{"privacy.regionLookupUrl", server.Url("/json")}});
    // The privacy button sits on the welcome screen; a custom region opens
    // the custom panel, whose do-not-sell switch is kept at once.
    // The game's clock runs faster than the server answers: the script
    // waits for the answer before it looks.
    std::string script = "wait 4\nwebwait\ndump\n";
    // Only a custom region shows the button, so only then is it tapped. The two extra dumps fall
    // between the first one and the one after the restart, giving 4 instead of 2.
    if (c.custom) script += "tap PrivacySettingsButton\nframes 2\ndump\ntap DoNotSellToggle\nframes 2\ndump\n";
    script += "restart\nwait 4\nwebwait\ndump\n";
    const auto run = Run(script, "--start-level 2");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), c.custom ? 4u : 2u) << run.output;
    const auto& first = run.dumps[0];
    EXPECT_EQ(first["ActiveScreen"], "WelcomeScreen");
    EXPECT_EQ(first["privacy"]["IsCustomGdprRegion"], c.custom);
    EXPECT_EQ(first["privacy"]["GdprType"], c.custom ? "Custom" : "None");
    EXPECT_EQ(Visible(first, "PrivacySettingsButton"), c.custom) << first["visible"];
    if (c.custom) {
      EXPECT_TRUE(Visible(run.dumps[1], "CustomGdprPanel")) << run.dumps[1]["visible"];
      EXPECT_TRUE(run.dumps[2]["privacy"]["IsDoNotSell"]);
    }
    // A stored answer is not asked again; an unstored one is.
    EXPECT_EQ(server.Requests().size(), c.stored ? 1u : 2u);
    // The last dump is the one after the restart in both script shapes, at index 3 or 1. For a
    // custom region the values must come from the data folder, as no second request is made.
    const auto& later = run.dumps.back();
    EXPECT_EQ(later["privacy"]["IsCustomGdprRegion"], c.custom);
    if (c.custom) {
      EXPECT_TRUE(later["privacy"]["IsDoNotSell"]);
    }
  }
}

TEST_F(ConsentE2E, TheConsentFormAndTheCustomPanelKeepTheBackKey) {
  // The back key pressed over the consent form or the custom privacy panel
  // must not reach the screen behind (whose exit question would appear once
  // the form is answered).
  {
    SCOPED_TRACE("consent form");
    Settings({{"consent.regulatedRegion", true}});
    // Two presses, so that a form swallowing only the first one fails as well. The second dump
    // comes after the answer, when a question opened behind the form would surface.
    const auto run = Run("wait 4\nback\nframes 2\nback\nframes 2\ndump\ntap ConsentAgreeButton\nwait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    EXPECT_TRUE(run.dumps[0]["privacy"]["formOpen"]) << "the back key does not answer the form";
    EXPECT_NE(run.dumps[0]["ActiveScreen"], "ExitConfirmPopUp");
    EXPECT_NE(run.dumps[1]["ActiveScreen"], "ExitConfirmPopUp");
  }
  {
    SCOPED_TRACE("custom panel");
    // Drops the consent answer and the settings of the first half, so that this half starts as a
    // new player.
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    gt_testing::LocalHttpServer server;
    server.Route("/json", gt_testing::HttpReply().Body(R"({"country":"US","region":"Virginia"})"));
    Settings({{"privacy.regionLookupUrl", server.Url("/json")}});
    const auto run = Run("wait 4\nwebwait\ntap PrivacySettingsButton\nframes 2\nback\nframes 2\ndump\nback\nframes 2\ndump\n",
                         "--start-level 2");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    // The first back closes the panel and nothing else; the next one is the
    // welcome screen's own (its exit question).
    EXPECT_FALSE(Visible(run.dumps[0], "CustomGdprPanel")) << run.dumps[0]["visible"];
    EXPECT_NE(run.dumps[0]["ActiveScreen"], "ExitConfirmPopUp");
    EXPECT_EQ(run.dumps[1]["ActiveScreen"], "ExitConfirmPopUp");
  }
}

TEST_F(ConsentE2E, AConsentWithdrawnInThePrivacyOptionsStopsPersonalisedAdsAndTheButtonKeepsWorking) {
  Settings({{"consent.regulatedRegion", true}});
  // The five dumps show consent given, the options form open, consent withdrawn, the form open
  // once more, and the state after a second refusal and a restart.
  const auto run = Run(
      "wait 4\ntap ConsentAgreeButton\nwait 5\ndump\n"
      "tap PrivacySettingsButton\nwait 2\ndump\ntap ConsentRefuseButton\nwait 3\ndump\n"
      "tap PrivacySettingsButton\nwait 2\ndump\ntap ConsentRefuseButton\nwait 2\nrestart\nwait 8\ndump\n",
      "--start-level 2");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 5u) << run.output;
  const auto& given = run.dumps[0];
  EXPECT_TRUE(given["privacy"]["hasUserConsent"]);
  EXPECT_TRUE(given["ads"]["mediationHasUserConsent"]);
  EXPECT_TRUE(run.dumps[1]["privacy"]["formOpen"]) << "the privacy options form opens";
  const auto& withdrawn = run.dumps[2];
  EXPECT_FALSE(withdrawn["privacy"]["hasUserConsent"]);
  EXPECT_FALSE(withdrawn["ads"]["mediationHasUserConsent"]) << "the ads ask for personalised ads no more";
  // Withdrawing leaves the type at Default, whereas refusing the first required form leaves it at
  // None.
  EXPECT_EQ(withdrawn["privacy"]["GdprType"], "Default");
  EXPECT_TRUE(Visible(withdrawn, "PrivacySettingsButton")) << withdrawn["visible"];
  EXPECT_TRUE(run.dumps[3]["privacy"]["formOpen"]) << "the button still opens the form";
  // The choice is kept: the next start asks nothing and starts the ads
  // without consent.
  const auto& later = run.dumps[4];
  EXPECT_EQ(later["privacy"]["formsShown"], 3) << "no form more after the restart (the count is the process's)";
  EXPECT_FALSE(later["privacy"]["formOpen"]);
  // The ads do start here, unlike in the run where the first form was refused; what changes is
  // that mediation is told there is no consent.
  EXPECT_TRUE(later["ads"]["started"]);
  EXPECT_FALSE(later["privacy"]["hasUserConsent"]);
  EXPECT_FALSE(later["ads"]["mediationHasUserConsent"]);
}

TEST_F(ConsentE2E, TheSettingsFileMayGroupItsKeys) {
  // {"consent": {"regulatedRegion": true}} means "consent.regulatedRegion";
  // a key given both ways keeps its dotted value, with a warning.
  const struct {
    const char* name;
    nlohmann::json settings;
    // The value the game should end up with. In the third case the dotted false beats the nested
    // true, so no form opens.
    bool regulated;
  } cases[] = {
      {"dotted", {{"consent.regulatedRegion", true}}, true},
      {"nested", {{"consent", {{"regulatedRegion", true}}}}, true},
      {"both, the dotted one wins", {{"consent.regulatedRegion", false}, {"consent", {{"regulatedRegion", true}}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    Settings(c.settings);
    const auto run = Run("wait 4\ndump privacy\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["privacy"]["formOpen"], c.regulated) << run.dumps[0];
    // The warning is due only when both spellings are given. That is also the one case with
    // regulated false, so the flag doubles as the test for it; a new case that breaks this pairing
    // needs a flag of its own.
    EXPECT_EQ(run.log.find("given both as a dotted key and nested") != std::string::npos, !c.regulated) << run.log;
  }
}
