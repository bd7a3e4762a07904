// The local ad network on its own clock: how it is configured, and on which
// thread each network reports.
#include <gtest/gtest.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/sdk/LocalAdNetwork.h"

using namespace sdk::localads;

namespace {
// Time in seconds, moved by assigning now. The network notices a new time when Tick() is called.
struct Clock {
  double now = 0;
};
}  // namespace

TEST(LocalAdNetwork, SettingsApplyWhatTheyNameAndReportWhatTheyCannot) {
  engine::Log::SetEcho(false);
  LocalAdNetwork net;
  // Mixes valid entries with four bad ones, to show that Configure carries on past a problem and
  // still applies the rest.
  const auto settings = nlohmann::json::parse(R"({
    "first": {"initSeconds": 2, "rewarded": {"fill": false, "error": "Offline", "rewardAtSeconds": null}},
    "mediation": {"interstitial": {"loadSeconds": 0.5, "show": "failed", "failAfterSeconds": 1, "revenue": 0.02},
                  "banner": {"loadSeconds": "soon", "colour": "red"}, "rewarded": 7},
    "third": {}
  })");
  std::vector<std::string> problems;
  net.Configure(settings, problems);
  EXPECT_FLOAT_EQ(net.behaviour(Network::First).initSeconds, 2);
  const FormatBehaviour& rewarded = net.behaviour(Network::First)[Format::Rewarded];
  EXPECT_FALSE(rewarded.fill);
  EXPECT_EQ(rewarded.error, "Offline");
  EXPECT_FALSE(rewarded.rewardAtSeconds.has_value()) << "null: the video never rewards";
  const FormatBehaviour& inter = net.behaviour(Network::Mediation)[Format::Interstitial];
  EXPECT_FLOAT_EQ(inter.loadSeconds, 0.5f);
  EXPECT_TRUE(inter.failToDisplay);
  EXPECT_FLOAT_EQ(inter.failAfterSeconds, 1);
  EXPECT_DOUBLE_EQ(inter.revenue, 0.02);
  // Compared with DefaultBehaviour instead of a number, so the test survives a change of the
  // defaults.
  EXPECT_FLOAT_EQ(net.behaviour(Network::Mediation)[Format::Banner].loadSeconds,
                  DefaultBehaviour(Network::Mediation, false)[Format::Banner].loadSeconds)
      << "a bad value keeps the default";
  // One problem each for the unknown key, the text in place of a number, the 7 in place of an
  // object and the unknown network. The order is alphabetical, since nlohmann::json sorts object
  // keys: "colour" is reported before "loadSeconds" although the text has them the other way
  // round.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("adNetworks.mediation.banner.colour"), std::string::npos);
  EXPECT_NE(problems[1].find("adNetworks.mediation.banner.loadSeconds"), std::string::npos);
  EXPECT_NE(problems[2].find("adNetworks.mediation.rewarded"), std::string::npos);
  EXPECT_NE(problems[3].find("third"), std::string::npos);

  std::string error;
  // Set takes its values as text. Refused here are a negative time, a word that is not a boolean,
  // and a format setting given without a format.
  EXPECT_FALSE(net.Set(Network::First, Format::Banner, "loadSeconds", "-1", error));
  EXPECT_FALSE(net.Set(Network::First, Format::Banner, "fill", "yes", error));
  EXPECT_FALSE(net.Set(Network::First, std::nullopt, "fill", "true", error));
  // Also replaces the null from the configuration, so the video has a reward point again.
  EXPECT_TRUE(net.Set(Network::First, Format::Rewarded, "rewardAtSeconds", "12", error)) << error;
  EXPECT_FLOAT_EQ(*net.behaviour(Network::First)[Format::Rewarded].rewardAtSeconds, 12);
}

TEST(LocalAdNetwork, TheFirstNetworkReportsFromAnotherThreadTheMediationNetworkFromThisOne) {
  LocalAdNetwork net;
  Clock clock;
  net.SetClock([&] { return clock.now; });
  const auto main = std::this_thread::get_id();
  // A default-constructed id belongs to no thread, so it serves as the mark for "not called yet".
  std::thread::id firstReport, loadReport, mediationReport;
  net.first().Initialize([&] { firstReport = std::this_thread::get_id(); });
  std::shared_ptr<sdk::firstnet::RewardedAd> held;
  net.first().LoadRewardedAd("f-rewarded", [&](auto ad, auto error) {
    loadReport = std::this_thread::get_id();
    // Keeps the loaded ad alive after the callback returns; it is shown further down.
    held = ad;
    EXPECT_FALSE(error.has_value());
  });
  net.mediation().OnSdkInitialized.AddListener([&] { mediationReport = std::this_thread::get_id(); });
  net.mediation().InitializeSdk();
  clock.now = 0.5;
  net.Tick();
  EXPECT_EQ(firstReport, std::thread::id()) << "not before its start-up delay";
  clock.now = 5;
  // The ids are read right after this without a lock, so the test relies on Tick returning only
  // once the other thread's callbacks are done.
  net.Tick();
  EXPECT_NE(firstReport, std::thread::id());
  EXPECT_NE(firstReport, main);
  EXPECT_NE(loadReport, main);
  EXPECT_EQ(mediationReport, main);
  ASSERT_TRUE(held);

  // A shown video: earned at its reward point, closed by the player.
  std::vector<std::string> reports;
  held->OnAdFullScreenContentClosed = [&] { reports.push_back("closed"); };
  held->Show([&](const sdk::firstnet::Reward&) { reports.push_back("reward"); });
  ASSERT_TRUE(net.onScreen());
  EXPECT_FALSE(held->CanShowAd()) << "a shown ad is spent";
  // Fifteen seconds after the ad was shown at 5. Reaching the reward point does not close the
  // video; that takes CloseOnScreen.
  clock.now = 5 + 15;
  net.Tick();
  EXPECT_TRUE(net.onScreen()->rewardEarned);
  EXPECT_TRUE(net.CloseOnScreen());
  EXPECT_EQ(reports, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(net.onScreen());
  EXPECT_FALSE(net.CloseOnScreen());
}
