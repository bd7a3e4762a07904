// The ad facade over both adapters and the local ad network, in this process.
#include <gtest/gtest.h>

#include <map>

#include "ads/AdTypes.h"
#include "ads/AdHarness.h"

using ads::RewardedAdResult;
using ads_test::AdTest;
using ads_test::local::Format;
using ads_test::local::Network;

// The delay is 2 to the power of the failure count, held at 64 s: 5 failures give 32, 6 give 64,
// and 7 give 64 instead of 128. The jump to 20 checks that a long run of failures stays at the
// cap.
TEST(AdRules, RetryDelayDoublesUpToSixtyFourSeconds) {
  const std::map<int, float> expected = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {20, 64}};
  for (const auto& [failures, seconds] : expected) {
    EXPECT_FLOAT_EQ(ads::RetryDelaySeconds(failures), seconds) << failures << " failures";
  }
}

TEST(AdRules, InterstitialInterval) {
  struct Case {
    int interval;
    float lastShown, now;
    bool allowed;
    const char* what;
  };
  // The boundary is inclusive: 160 - 100 = 60 s is enough for an interval of 60, while 159.9 - 100
  // = 59.9 s is not. With an interval of 0, even 0.5 s after the last one is allowed.
  const Case cases[] = {
      {60, 0, 500, true, "before the first interstitial"},
      {60, 100, 159.9f, false, "59.9 s after the last"},
      {60, 100, 160, true, "exactly 60 s after the last"},
      {0, 100, 100.5f, true, "an interval of 0 never blocks"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ads::AdManager::IntervalAllows(c.interval, c.lastShown, c.now), c.allowed) << c.what;
  }
}

TEST_F(AdTest, BeforeInitEveryRequestIsAnsweredWithoutSettings) {
  // Init is left out on purpose: Instance() alone must give a facade that can be asked anything,
  // with no settings and empty ad unit ids behind it.
  ads::AdManager& facade = *ads::AdManager::Instance();
  EXPECT_EQ(ads::AdManager::ADManagerSettings(), nullptr);
  EXPECT_FALSE(facade.IsRewardedAdReady());
  EXPECT_FALSE(facade.IsInterstitialAdReady());
  EXPECT_EQ(facade.maxAdManager()->RewardedAdUnitId(), "");
  EXPECT_EQ(facade.adMobManager()->InterstitialAdUnitId(), "");
  facade.ShowInterstitial();  // no callback: nothing to call, nothing breaks
  std::vector<bool> shown;
  facade.ShowInterstitial([&](bool s) { shown.push_back(s); });
  std::vector<RewardedAdResult> results;
  facade.ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
  facade.ShowBanner();
  // The vectors are compared whole after a second of frames, so a late second answer would show up
  // as an extra element.
  Seconds(1);
  EXPECT_EQ(shown, std::vector<bool>{false});
  EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::NotInitialized});
  EXPECT_FALSE(net().onScreen());
  EXPECT_FALSE(net().bannerOnScreen());
}

TEST_F(AdTest, ABackFillInterstitialStartsTheIntervalToo) {
  Fill(Network::First, true);  // the mediation network has nothing
  ads::AdManager& facade = StartAds();
  Seconds(10);
  ASSERT_TRUE(facade.ShouldShowInterstitial()) << "allowed before the first interstitial";
  std::vector<bool> shown;
  facade.ShowInterstitial([&](bool s) { shown.push_back(s); });
  Seconds(0.1);
  ASSERT_TRUE(net().onScreen());
  EXPECT_EQ(net().onScreen()->network, Network::First);
  // Six seconds let the ad reach the point where it may be closed. They also set its display apart
  // from its close, which the interval checks below depend on.
  Seconds(6);
  ASSERT_TRUE(net().CloseOnScreen());
  Seconds(0.1);
  EXPECT_EQ(shown, std::vector<bool>{true});
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(facade.ShouldShowInterstitial()) << "the back-fill interstitial started the interval";
  // The interval counts from the close, not from the display: about 59.1 s have now passed since
  // the close but more than 65 s since the ad came up, and the answer is still no. The next 1.2 s
  // bring it to 60.3 s.
  Seconds(59);
  EXPECT_FALSE(facade.ShouldShowInterstitial());
  Seconds(1.2);
  EXPECT_TRUE(facade.ShouldShowInterstitial());
  // Refused while the interval runs: the request is answered false at once.
  facade.ShowInterstitial([&](bool s) { shown.push_back(s); });
  Seconds(6);
  net().CloseOnScreen();
  Seconds(0.1);
  facade.ShowInterstitial([&](bool s) { shown.push_back(s); });
  // No frame runs between the third request and this check, so its false has to be given inside
  // the call. The second true belongs to the ad closed just above.
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
  // The lambda handed to Init reads this member whenever it is called, so the new value counts
  // without another Init, although the last close was only 0.1 s ago.
  interval = 0;
  EXPECT_TRUE(facade.ShouldShowInterstitial()) << "an interval of 0 never blocks";
}

// When the reward report comes relative to the close decides the one answer.
TEST_F(AdTest, RewardAroundTheCloseGivesOneAnswer) {
  struct Case {
    Network network;
    // All in seconds: the reward is earned at rewardAt, reported at rewardAt + lag, and the player
    // closes at closeAt.
    float rewardAt, lag, closeAt;
    RewardedAdResult expected;
    const char* what;
  };
  // The networks differ after the close. A report at 2 + 1.5 = 3.5 s with a close at 3 s still
  // counts for the first network but not for mediation, whose answer is settled by the close. At 2
  // + 2.5 = 4.5 s the first network has stopped waiting too.
  const Case cases[] = {
      {Network::First, 2, 0, 2.5f, RewardedAdResult::Rewarded, "first: reward 0.5 s before the close"},
      {Network::First, 2, 1.5f, 3, RewardedAdResult::Rewarded, "first: reward report 0.5 s after the close"},
      {Network::First, 2, 2.5f, 3, RewardedAdResult::Cancelled, "first: reward report 1.5 s after the close"},
      {Network::First, 5, 0, 3, RewardedAdResult::Cancelled, "first: closed before the reward"},
      {Network::Mediation, 2, 0, 2.5f, RewardedAdResult::Rewarded, "mediation: reward 0.5 s before the close"},
      {Network::Mediation, 2, 1.5f, 3, RewardedAdResult::Cancelled, "mediation: reward report after the close"},
      {Network::Mediation, 5, 0, 3, RewardedAdResult::Cancelled, "mediation: closed before the reward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework sets the fixture up once per test, so each case rebuilds engine, prefs and
    // network by hand. TearDown goes first to release the previous set, and the framework's own
    // TearDown then matches the last SetUp.
    TearDown();
    SetUp();
    Fill(c.network, true);
    auto& b = Behaviour(c.network, Format::Rewarded);
    b.rewardAtSeconds = c.rewardAt;
    b.rewardLagSeconds = c.lag;
    // Without this the close at 2.5 or 3 s could come before the ad may be closed.
    b.closableAfterSeconds = 0;
    ads::AdManager& facade = StartAds();
    Seconds(10);
    ASSERT_TRUE(facade.IsRewardedAdReady());
    std::vector<RewardedAdResult> results;
    facade.ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
    Seconds(c.closeAt);
    ASSERT_TRUE(net().onScreen());
    EXPECT_EQ(net().onScreen()->network, c.network);
    net().CloseOnScreen();
    // Long enough for the latest report to arrive: the reward due at 5 s falls inside 3 + 4 = 7 s.
    // An answer given twice would therefore be seen.
    Seconds(4);
    EXPECT_EQ(results, std::vector<RewardedAdResult>{c.expected});
    ASSERT_FALSE(mutes.empty());
    // SetUp does not empty mutes, so entries of earlier cases are still in it; only the last one
    // says how this case ended.
    EXPECT_FALSE(mutes.back()) << "the music plays again";
    EXPECT_FALSE(facade.fullScreenPending());
  }
}

TEST_F(AdTest, ALoadFailureNeverAnswersTheAdOnScreen) {
  Fill(Network::Mediation, true);
  Fill(Network::First, true);
  // The reward is due at 4 s, so the failed load, over by about 2 s, falls while the request is
  // still unanswered.
  Behaviour(Network::Mediation, Format::Rewarded).rewardAtSeconds = 4;
  ads::AdManager& facade = StartAds();
  Seconds(10);
  std::vector<RewardedAdResult> results;
  facade.ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
  Seconds(0.5);
  ASSERT_TRUE(net().onScreen());
  // While the mediation ad plays, a load of its unit fails.
  Behaviour(Network::Mediation, Format::Rewarded).fill = false;
  Behaviour(Network::Mediation, Format::Rewarded).loadSeconds = 0.5f;
  // The load goes straight to the network interface, past the facade, and names the same unit id
  // as the settings, so its failure is reported for the very unit whose ad is playing.
  net().mediation().LoadRewardedAd("m-rewarded");
  Seconds(1.5);
  EXPECT_TRUE(results.empty()) << "the failed load is not the answer of the ad on screen";
  ASSERT_TRUE(net().onScreen());
  EXPECT_EQ(net().onScreen()->network, Network::Mediation);
  // This makes 0.5 + 1.5 + 3 = 5 s on screen, past the reward at 4 s.
  Seconds(3);
  net().CloseOnScreen();
  Seconds(2);
  EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Rewarded});
  // The first network was filled as well, so had the failure been taken for a failed show, its ad
  // would have been ready to play and would be counted here.
  EXPECT_EQ(net().impressions(Network::First, Format::Rewarded), 0) << "no second ad was played on top";
}

TEST_F(AdTest, ARequestWhileAnAdIsPendingIsAnsweredAtOnce) {
  Fill(Network::Mediation, true);
  Fill(Network::First, true);
  Behaviour(Network::Mediation, Format::Rewarded).rewardAtSeconds = 3;
  ads::AdManager& facade = StartAds();
  Seconds(10);
  std::vector<std::string> answers;
  facade.ShowRewardedAd([&](RewardedAdResult r) { answers.push_back(std::string("1:") + ads::ToString(r)); });
  facade.ShowRewardedAd([&](RewardedAdResult r) { answers.push_back(std::string("2:") + ads::ToString(r)); });
  facade.ShowInterstitial([&](bool s) { answers.push_back(s ? "3:true" : "3:false"); });
  // No frame has run yet, so requests 2 and 3 were refused inside their own calls. Ads are loaded
  // and the rules allow them; the pending first request alone is the reason.
  EXPECT_EQ(answers, (std::vector<std::string>{"2:NotLoaded", "3:false"}));
  Seconds(4);
  net().CloseOnScreen();
  Seconds(2);
  EXPECT_EQ(answers, (std::vector<std::string>{"2:NotLoaded", "3:false", "1:Rewarded"}));
  int shows = 0;
  for (auto n : {Network::First, Network::Mediation}) {
    for (auto f : {Format::Interstitial, Format::Rewarded}) shows += net().impressions(n, f);
  }
  // Summed over both networks and both formats, so an extra ad is caught wherever it came from.
  EXPECT_EQ(shows, 1);
}

TEST_F(AdTest, ARewardedAdThatFailsAfterItsDisplayUnmutesAndAsksTheOtherNetwork) {
  Fill(Network::Mediation, true);
  auto& b = Behaviour(Network::Mediation, Format::Rewarded);
  // Together these two make the ad come up first and report its failure 2 s later, so the mute has
  // already happened and has to be undone.
  b.failToDisplay = true;
  b.failAfterSeconds = 2;
  ads::AdManager& facade = StartAds();
  Seconds(10);
  std::vector<RewardedAdResult> results;
  facade.ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
  Seconds(1);
  // One second in, the failure is still ahead: muted, with no unmute yet.
  EXPECT_EQ(mutes, std::vector<bool>{true});
  Seconds(2);
  EXPECT_FALSE(net().onScreen());
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
  // The first network had nothing either: its answer is the one.
  EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::NotLoaded});
}

TEST_F(AdTest, OfflineLoadsWaitForTheirRetryInsteadOfPilingUp) {
  // Nothing fills. Requests every ten seconds for five minutes, as level
  // ends and offers would make them.
  ads::AdManager& facade = StartAds();
  facade.ShowBanner();
  for (int i = 0; i < 30; ++i) {
    facade.ShowInterstitial([](bool) {});
    facade.ShowRewardedAd([](RewardedAdResult) {});
    Seconds(10);
  }
  for (auto n : {Network::First, Network::Mediation}) {
    for (auto f : {Format::Banner, Format::Interstitial, Format::Rewarded}) {
      // Counted from the first load, the retries fall at about 2, 6, 14, 30, 62, 126, 190 and 254
      // s; the next, near 318 s, is past the end. If each of the thirty requests started a load of
      // its own, the count would go far beyond ten.
      const int loads = net().loadRequests(n, f);
      SCOPED_TRACE(std::string(ads_test::local::ToString(n)) + " " + ads_test::local::ToString(f));
      // One load, then retries after 2, 4, ... 64, 64 s: nine in five minutes.
      EXPECT_LE(loads, 10);
      EXPECT_GE(loads, 5) << "failed loads go on being retried";
    }
  }
}

TEST_F(AdTest, AdsTurnedOffStopBannerAndInterstitialLoadsButNotRewarded) {
  ads::AdManager& facade = StartAds();
  facade.ShowBanner();
  // With nothing filling, a minute of failures puts every format into its retry cycle before ads
  // are turned off.
  Seconds(60);
  adsAllowed = false;  // ads removed or the play pass found
  facade.HideBanner();
  const auto count = [&](Format f) {
    return net().loadRequests(Network::First, f) + net().loadRequests(Network::Mediation, f);
  };
  // The baseline is taken after the switch, so the loads made during the first minute do not count
  // against the rule.
  const int banners = count(Format::Banner), interstitials = count(Format::Interstitial),
            rewarded = count(Format::Rewarded);
  // Retries are at most 64 s apart, so several would have come in this time if the rule did not
  // stop them.
  Seconds(300);
  EXPECT_EQ(count(Format::Banner), banners);
  EXPECT_EQ(count(Format::Interstitial), interstitials);
  EXPECT_GT(count(Format::Rewarded), rewarded);
  // A rewarded video is still there once the network fills again.
  Fill(Network::Mediation, true);
  // Just over the longest retry delay of 64 s, so the next rewarded load falls within it and has
  // time to finish.
  Seconds(70);
  EXPECT_TRUE(facade.IsRewardedAdReady());
}

TEST_F(AdTest, TheMediationBannerWinsAndEachImpressionIsReported) {
  std::vector<std::pair<std::string, std::vector<ads::AdManager::AnalyticsParameter>>> events;
  // The sender is static and holds a reference to the local events vector. It has to be replaced
  // before that vector goes, which is why it is cleared ahead of the first ASSERT that could leave
  // the test early.
  ads::AdManager::SetAnalyticsSender([&](const std::string& name, const auto& parameters) {
    events.emplace_back(name, parameters);
  });
  Fill(Network::First, true);
  Fill(Network::Mediation, true);
  ads::AdManager& facade = StartAds();
  Seconds(1);
  facade.ShowBanner();
  // The repeated call must not count as another showing: one impression is expected below.
  facade.ShowBanner();
  Seconds(5);
  EXPECT_EQ(net().bannerOnScreen(), Network::Mediation);
  EXPECT_TRUE(facade.IsBannerViewVisible());
  // The first network can fill a banner too, but its own must stay hidden while the mediation
  // banner is up.
  EXPECT_FALSE(facade.adMobManager()->IsBannerViewVisible());
  EXPECT_EQ(net().impressions(Network::Mediation, Format::Banner), 1);
  facade.HideBanner();
  Seconds(0.1);
  EXPECT_FALSE(net().bannerOnScreen());
  facade.ShowBanner();
  Seconds(0.1);
  EXPECT_EQ(net().bannerOnScreen(), Network::Mediation) << "shown again after a hide";
  ads::AdManager::SetAnalyticsSender({});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].first, "ad_impression");
  std::vector<std::string> keys;
  for (const auto& [k, v] : events[0].second) keys.push_back(k);
  // The order is part of the check, and the lines below rely on it when they pick values by index.
  EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                            "currency"}));
  EXPECT_EQ(events[0].second[0].second, "AppLovin");
  EXPECT_EQ(events[0].second[2].second, "m-banner");
  EXPECT_EQ(events[0].second[3].second, "BANNER");
  EXPECT_EQ(events[0].second[5].second, "USD");
}

TEST_F(AdTest, TheMediationNetworkHearsOfConsentOnlyWhenItWasGiven) {
  for (bool consent : {false, true}) {
    TearDown();
    SetUp();
    StartAds(consent);
    Seconds(0.1);
    // Each pass has a fresh network, so the value can only come from the flag given to this Init.
    EXPECT_EQ(net().mediationHasUserConsent(), consent);
  }
}

// A rewarded ad may report its reward while it is still on screen: the
// answer comes then, but the ad is not over. Until it closes, every other
// full-screen request is refused at once and no second ad plays on top.
TEST_F(AdTest, AnAdAnsweredButStillOnScreenKeepsOtherRequestsOut) {
  for (Network shown : {Network::Mediation, Network::First}) {
    SCOPED_TRACE(ads_test::local::ToString(shown));
    TearDown();
    SetUp();
    Fill(shown, true);
    // When mediation shows the ad, this gives the facade a second ad it could wrongly play on top.
    Fill(Network::First, true);  // the back-fill network holds ads of its own
    auto& b = Behaviour(shown, Format::Rewarded);
    // Reward at 1 s and close from 5 s on leave a window of 4 s in which the request is answered
    // but the ad is still up. The requests below are made 2 s in.
    b.rewardAtSeconds = 1;
    b.closableAfterSeconds = 5;
    ads::AdManager& facade = StartAds();
    Seconds(10);
    std::vector<std::string> answers;
    facade.ShowRewardedAd([&](RewardedAdResult r) { answers.push_back(std::string("1:") + ads::ToString(r)); });
    Seconds(2);
    ASSERT_EQ(answers, std::vector<std::string>{"1:Rewarded"});
    ASSERT_TRUE(net().onScreen());
    facade.ShowRewardedAd([&](RewardedAdResult r) { answers.push_back(std::string("2:") + ads::ToString(r)); });
    facade.ShowInterstitial([&](bool s) { answers.push_back(s ? "3:true" : "3:false"); });
    EXPECT_EQ(answers, (std::vector<std::string>{"1:Rewarded", "2:NotLoaded", "3:false"}));
    EXPECT_TRUE(facade.fullScreenPending());
    // A second ad started by mistake would have time to take the screen here.
    Seconds(1);
    ASSERT_TRUE(net().onScreen());
    EXPECT_EQ(net().onScreen()->network, shown);
    EXPECT_EQ(net().onScreen()->format, Format::Rewarded);
    // 2 + 1 + 3 = 6 s, past the 5 s before which the ad may not be closed.
    Seconds(3);
    net().CloseOnScreen();
    Seconds(2);
    EXPECT_FALSE(facade.fullScreenPending()) << "the close ends the full-screen state";
    int shows = 0;
    for (auto n : {Network::First, Network::Mediation}) {
      for (auto f : {Format::Interstitial, Format::Rewarded}) shows += net().impressions(n, f);
    }
    EXPECT_EQ(shows, 1) << "no second ad was played over the first";
  }
}
