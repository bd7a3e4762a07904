// The game's ad policy: its rules by level and purchase state, its start-up
// order, and the watching flag around a request.
#include <gtest/gtest.h>

#include "ads/AdHarness.h"
#include "ads/AppOpenAdManager.h"
#include "ads/ConsentStep.h"
#include "ads/MyAdManager.h"
#include "progress/StaticGameDataController.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"

using ads::MyAdManager;
using ads::RewardedAdResult;
using ads_test::AdTest;
using ads_test::local::Format;
using ads_test::local::Network;
using progress::StaticGameDataController;

namespace {

// The rules read progress, purchases and tuning that the base fixture does not reset, so they are
// put back here to keep one test from deciding the next.
class RulesTest : public AdTest {
 protected:
  void TearDown() override {
    // The key is deleted before the base TearDown runs, because that closes the prefs.
    engine::PlayerPrefs::DeleteKey(progress::kAdsRemovedKey);
    StaticGameDataController::ResetForNewRun();
    economy::RemoteConfigController::ResetToDefaults();
    AdTest::TearDown();
  }
};

// Says "may start" when told to, like the consent flow once it has settled.
class HeldConsent : public ads::ConsentStep {
 public:
  // The callback is only stored; the test calls it itself and so picks the moment when ads may
  // start.
  void Init(std::function<void()> onAdsMayStart) override { pending = std::move(onAdsMayStart); }
  bool IsDoNotSell() const override { return false; }
  bool HasUserConsent() const override { return true; }
  std::function<void()> pending;
};

}  // namespace

TEST_F(RulesTest, BannerAndInterstitialRulesByLevelAndPurchases) {
  struct Case {
    int highest;
    int bannerBegin;
    bool removed, pass;
    bool banner, interstitial;
  };
  const int start = economy::FirebaseRemoteConfigController::InterstitialStartLevel();  // 7
  // The banner needs an index above banner_ads_begin: 3 against 3 gives none, 4 against 3 gives
  // one. The interstitial already comes at the start level itself: 7 passes, 6 does not. Removed
  // ads or an active play pass switch off both.
  const Case cases[] = {
      {0, 0, false, false, false, false},         {1, 0, false, false, true, false},
      {start - 1, 0, false, false, true, false},  {start, 0, false, false, true, true},
      {start, 0, true, false, false, false},      {start, 0, false, true, false, false},
      {3, 3, false, false, false, false},         {4, 3, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("highest " + std::to_string(c.highest) + ", banner_ads_begin " + std::to_string(c.bannerBegin) +
                 (c.removed ? ", ads removed" : "") + (c.pass ? ", play pass" : ""));
    StaticGameDataController::SetHighestPuzzleIndex(c.highest);
    economy::RemoteConfigController::banner_ads_begin = c.bannerBegin;
    // The flag is only ever set below, so without this delete the case with ads removed would
    // carry over into those after it.
    engine::PlayerPrefs::DeleteKey(progress::kAdsRemovedKey);
    if (c.removed) StaticGameDataController::SetAdsRemovedFlag();
    StaticGameDataController::IsPlayPassActive = c.pass;
    EXPECT_EQ(MyAdManager::BannerRule(), c.banner);
    EXPECT_EQ(MyAdManager::InterstitialRule(), c.interstitial);
  }
}

TEST_F(RulesTest, AdsStartThreeSecondsAfterConsentAndEveryRequestClearsTheWatchingFlag) {
  auto consent = std::make_shared<HeldConsent>();
  ads::InstallConsentStep(consent);
  Fill(Network::Mediation, true);
  Behaviour(Network::Mediation, Format::Rewarded).rewardAtSeconds = 2;
  // Opened before the component is added, so that the line it logs on starting is caught.
  engine::LogCapture log;
  auto& holder = engine::Engine::Get().scene().CreateRoot("MyAdManager");
  auto& policy = holder.AddComponent<MyAdManager>();
  // Filled in before the first frame runs, while the component has not yet started its work.
  policy.adManagerSettings = settings_;
  Seconds(0.1);
  EXPECT_TRUE(log.Contains("MyAdManager Started..."));
  std::vector<RewardedAdResult> results;
  MyAdManager::ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
  // Checked with no frame in between: a request before the start is answered inside the call, and
  // the flag is down again by then.
  EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::NotInitialized}) << "asked before the start";
  EXPECT_FALSE(MyAdManager::IsWatchingAds());
  Seconds(10);
  EXPECT_FALSE(MyAdManager::adsStarted()) << "nothing starts before the consent step says so";
  // Stands for the settled consent flow. It is empty until Init has been called on the step, and
  // calling an empty std::function throws.
  consent->pending();
  // 2.9 s and then 0.2 s more bracket the three-second delay: not started at 2.9, started by 3.1.
  Seconds(2.9);
  EXPECT_FALSE(MyAdManager::adsStarted());
  Seconds(0.2);
  EXPECT_TRUE(MyAdManager::adsStarted());
  EXPECT_TRUE(net().mediationHasUserConsent());
  Seconds(12);
  ASSERT_TRUE(MyAdManager::IsRewardedAdReady());
  MyAdManager::ShowRewardedAd([&](RewardedAdResult r) { results.push_back(r); });
  EXPECT_TRUE(MyAdManager::IsWatchingAds());
  Seconds(3);
  net().CloseOnScreen();
  Seconds(0.1);
  EXPECT_FALSE(MyAdManager::IsWatchingAds());
  EXPECT_EQ(results, (std::vector<RewardedAdResult>{RewardedAdResult::NotInitialized, RewardedAdResult::Rewarded}));
  // A show that fails still clears the flag and reports the failure.
  MyAdManager::ShowInterstitial([&](bool) {});
  Seconds(0.1);
  EXPECT_FALSE(MyAdManager::IsWatchingAds());
  // The step is installed outside the fixture and no TearDown takes it out, so the test does it.
  ads::InstallConsentStep(nullptr);
}

TEST_F(RulesTest, TheAwaitableFormsEndWithTheAnswerOfTheCallbackForm) {
  Fill(Network::Mediation, true);
  Behaviour(Network::Mediation, Format::Rewarded).rewardAtSeconds = 2;
  // Turned off again after Fill, which covers every format; the first network was never filled.
  Behaviour(Network::Mediation, Format::Interstitial).fill = false;
  ads::AdManager& facade = StartAds();
  Seconds(10);
  // Shared because the coroutine writes the answer frames later while the test keeps reading it.
  auto rewarded = std::make_shared<ads::AdAnswer<RewardedAdResult>>();
  std::vector<RewardedAdResult> seen;
  facade.StartCoroutine(MyAdManager::ShowRewardedAdAsync([&](RewardedAdResult r) { seen.push_back(r); }, rewarded));
  // One second in, the reward at 2 s is still to come, so the coroutine has to be waiting.
  Seconds(1);
  EXPECT_FALSE(rewarded->answered);
  EXPECT_TRUE(MyAdManager::IsWatchingAds());
  Seconds(2);
  net().CloseOnScreen();
  Seconds(0.2);
  EXPECT_TRUE(rewarded->answered);
  EXPECT_EQ(rewarded->value, RewardedAdResult::Rewarded);
  EXPECT_EQ(seen, std::vector<RewardedAdResult>{RewardedAdResult::Rewarded});
  // Neither network has an interstitial: false, at once.
  auto shown = std::make_shared<ads::AdAnswer<bool>>();
  // Set to true beforehand, so the false expected below must have been written by the coroutine
  // and cannot be a leftover default.
  shown->value = true;
  facade.StartCoroutine(facade.ShowInterstitialAsync(shown));
  Seconds(0.1);
  EXPECT_TRUE(shown->answered);
  EXPECT_FALSE(shown->value);
}

// The ad object may go (a teardown, a destroyed root) while a request waits
// for its answer: the game still gets exactly one answer, and the watching
// flag does not stay up for the rest of the run.
TEST_F(RulesTest, ARequestPendingWhenTheFacadeGoesIsStillAnsweredOnce) {
  for (bool rewarded : {true, false}) {
    SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
    TearDown();
    SetUp();
    Fill(Network::Mediation, true);
    // The facade goes 0.5 s into the ad, well before this reward, so no success can have been
    // earned by then.
    Behaviour(Network::Mediation, Format::Rewarded).rewardAtSeconds = 4;
    ads::AdManager& facade = StartAds();
    Seconds(10);
    std::vector<std::string> answers;
    if (rewarded) {
      MyAdManager::ShowRewardedAd([&](RewardedAdResult r) { answers.push_back(ads::ToString(r)); });
    } else {
      MyAdManager::ShowInterstitial([&](bool s) { answers.push_back(s ? "true" : "false"); });
    }
    Seconds(0.5);
    ASSERT_TRUE(net().onScreen());
    ASSERT_TRUE(MyAdManager::IsWatchingAds());
    engine::GameObject::Destroy(&facade.gameObject());
    Seconds(1);
    // Stops the test here when there is no answer, since the next lines index the first element.
    ASSERT_EQ(answers.size(), 1u);
    // Which failure is reported is left open; it just must not claim a success.
    EXPECT_NE(answers[0], "Rewarded");
    EXPECT_NE(answers[0], "true");
    EXPECT_FALSE(MyAdManager::IsWatchingAds());
    // Now 6.5 s after the request, past the reward time of 4 s: nothing the network still reports
    // may reach the game as a second answer.
    Seconds(5);
    EXPECT_EQ(answers.size(), 1u) << "one answer only";
  }
}
