// The shop in the real Main scene, in-process on the virtual clock: what it
// shows, the grants of the store's deliveries (the starter bundle's day, the
// free hint uses, the coin limit), deliveries that must wait, the loading
// overlay on the paths that start no purchase, the video offered when the
// shop closes, the play pass, and the room kept for the banner.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/Automation.h"
#include "app/GameBoot.h"
#include "economy/IAPManager.h"
#include "economy/ShopController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "platform/sdk/LocalStore.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"

namespace {

namespace fs = std::filesystem;
using economy::IAPManager;
using economy::RemoteConfigController;
using economy::ShopController;
using Screens = screens::GameManager::Screens;

// Lets the tests advance the engine without a window. Restart does nothing and Shot reports
// failure, so a test that relied on either would not get its effect; output is collected in
// memory.
class FrameHost : public app::ScriptHost {
 public:
  void RunFrames(long long count) override {
    // Every frame advances the game by the same 1/60 second however long it really takes. Sixty
    // frames are one second of game time, which makes the waits below repeatable.
    for (long long i = 0; i < count; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  void Restart() override {}
  bool Shot(const std::string&, std::string&) override { return false; }
  std::ostream& out() override { return out_; }

 private:
  std::ostringstream out_;
};

// Each test starts from a player with 300 coins whose preferences live in a folder of its own.
// Tests change settings or preferences either before Boot, for the game to load, or after it, to
// act on the running shop.
class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-shop-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Engine::Get().Reset();
    progress::StaticGameDataController::ResetForNewRun();
    RemoteConfigController::ResetToDefaults();
    // The preferences must be open before the progress values below are stored, so that they land
    // in this test's file.
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    // A returning player: no lesson covers the screens.
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, 20);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, 20);
    progress::StoreProgressValue(progress::kCreditKey, 300);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    // Some tests install lambdas here that capture their local variables by reference. Those
    // variables are gone once the test body ends, so the hooks must be emptied before anything can
    // call them.
    ShopController::rewardedVideos = {};
    ShopController::trustedDayOfYear = nullptr;
    progress::StaticGameDataController::IsPlayPassActive = false;
    RemoteConfigController::ResetToDefaults();
    // The preferences are closed before their folder is deleted.
    engine::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }

  // Boots the game and waits until the store is ready.
  void Boot() {
    std::string error;
    ASSERT_TRUE(app::BootMainGame(error)) << error;
    // Waits at most 120 frames, two seconds of game time. The manager pointer is tested on each
    // pass because the instance may not exist in the first frames.
    for (int i = 0; i < 120 && !(Iap() && Iap()->IsInitialized()); ++i) Frames(1);
    ASSERT_TRUE(Iap() && Iap()->IsInitialized());
    ASSERT_NE(Shop(), nullptr);
  }
  void Frames(int n) { host_.RunFrames(n); }
  // Adding one half rounds to the nearest frame. 0.2 seconds gives 12 frames even if the product
  // comes out a little below 12, where a plain cast would give 11.
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // These helpers read the static instance at each call and do not keep it, so a test that clears
  // or destroys an instance sees the change immediately. Credit and Active need a booted game,
  // since they do not check for null.
  static ShopController* Shop() { return ShopController::instance; }
  static IAPManager* Iap() { return IAPManager::instance; }
  static int Credit() { return progress::GameDataController::instance->credit(); }
  static Screens Active() { return screens::GameManager::instance->ActiveScreen; }
  // Looks only at the object's own active flag. An object inside an inactive parent still counts
  // as shown, and a null pointer counts as hidden.
  static bool Shown(engine::GameObject* o) { return o && o->activeSelf(); }
  static bool OverlayOpen() { return economy::IAPLoadingPanel::instance && economy::IAPLoadingPanel::instance->IsOpen(); }

  // The store delivers `id` as after a purchase; the grant comes in the
  // next frame.
  void Deliver(const char* id) {
    ASSERT_TRUE(sdk::LocalStore::Deliver(id)) << id;
    // The second frame leaves a margin after the one in which the grant is made.
    Frames(2);
  }

  fs::path dir_;
  FrameHost host_;
};

TEST_F(ShopTest, TheBonusLabelComparesCoinsPerPriceWithPackOneAndNeedsEveryPrice) {
  struct Case {
    int k;
    float p1, pk;
    const char* label;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      // 800 coins for 2.99 against 240 for 0.99: about 10% more per unit.
      {2, 0.99f, 2.99f, "10% Bonus + "},
      {6, 0.99f, 49.99f, "65% Bonus + "},
      // The same share in a currency whose prices are large numbers.
      {2, 99.0f, 299.0f, "10% Bonus + "},
      // Prices not known yet (0 before the store is ready), or broken.
      {2, 0.0f, 2.99f, ""},
      {2, 0.99f, 0.0f, ""},
      {3, nan, 4.99f, ""},
      {3, 0.99f, inf, ""},
      {4, -1.0f, 9.99f, ""},
      // No bonus to show when pack k gives no more per unit than pack 1:
      // dearer per coin, the same rate, or a share that rounds to 0%.
      {2, 0.99f, 9.99f, ""},
      {2, 0.99f, 3.30f, ""},
      {2, 0.99f, 3.2995f, ""},
      {6, 0.99f, 1e30f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.p1) + " " + std::to_string(c.pk));
    EXPECT_EQ(ShopController::BonusLabel(c.k, c.p1, c.pk), c.label);
  }
  RemoteConfigController::CoinPack1 = 0;
  EXPECT_EQ(ShopController::BonusLabel(2, 0.99f, 2.99f), "") << "no coins in pack 1: nothing to compare with";
}

TEST_F(ShopTest, TheStarterBundleIsGrantedAtOnceAndHiddenOnceItsDayIsKnown) {
  Boot();
  ShopController::trustedDayOfYear = [] { return 0; };  // no trusted date yet
  auto* pick = wordplay::PickUpHintController::instance;
  auto* multi = wordplay::MultiHintController::instance;
  auto* random = wordplay::RandomHintController::instance;
  ASSERT_TRUE(pick && multi && random);
  // The free uses are read before the delivery so that the checks below measure the increase,
  // whatever number the game starts with.
  const int freePick = pick->freeUses(), freeMulti = multi->freeUses(), freeRandom = random->freeUses();
  Deliver(IAPManager::STARTER_BUNDLE);
  // Coins and hints at once, without waiting for the date.
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::StarterKitCoinCount);
  EXPECT_EQ(pick->freeUses(), freePick + RemoteConfigController::StarterKitHintCount);
  EXPECT_EQ(multi->freeUses(), freeMulti + RemoteConfigController::StarterKitHintCount);
  EXPECT_EQ(random->freeUses(), freeRandom + RemoteConfigController::StarterKitHintCount);
  // The fallback of -1 makes a missing key fail instead of passing as a count of zero. The literal
  // 2 also ties the stored number to a starter kit of two hints.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FreePickUpHintCount", -1), freePick + 2);
  // While the day is unknown nothing may be stored, not even 0, because the bundle has to stay on
  // offer until a real day arrives.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(economy::kStarterBundleDateKey));
  Shop()->OpenShopPanel();
  EXPECT_TRUE(Shown(Shop()->StarterBundle)) << "without a known day the bundle stays on offer";

  // The date becomes known while the shop is open: the day is stored and
  // the bundle leaves the shop.
  ShopController::trustedDayOfYear = [] { return 45; };
  // Ninety frames with the shop left open: the day must be picked up by the running shop, without
  // a new delivery or a reopened panel.
  Wait(1.5f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(economy::kStarterBundleDateKey, 0), 45);
  EXPECT_FALSE(Shown(Shop()->StarterBundle));
  Shop()->CloseShopPanel();

  // A later bundle on a known day stores it at once.
  Deliver(IAPManager::HUGE_BUNDLE);
  // This bundle stores its day under its own key, apart from the starter bundle's, and the balance
  // below is the sum of both grants.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(economy::kWeeklyBundleDateKey, 0), 45);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::StarterKitCoinCount + RemoteConfigController::WeeklyBundleCoinCount);
}

// Without the booster buttons in the scene (or after they are gone) a
// bundle's hints go to the stored counts, which stop at the largest count.
TEST_F(ShopTest, WithoutTheBoosterButtonsABundlesHintsGoToTheStoredCounts) {
  Boot();
  // The three pointers are copied into the list before anything is destroyed, so the loop does not
  // depend on the instances it is removing.
  for (engine::Component* c : std::initializer_list<engine::Component*>{
           wordplay::PickUpHintController::instance, wordplay::MultiHintController::instance,
           wordplay::RandomHintController::instance}) {
    ASSERT_NE(c, nullptr);
    engine::GameObject::Destroy(c);
  }
  // One frame passes before the instances are checked, giving the destruction time to take effect.
  // The delivery below must find all three null to reach the stored counts.
  Frames(1);
  ASSERT_EQ(wordplay::PickUpHintController::instance, nullptr);
  ASSERT_EQ(wordplay::MultiHintController::instance, nullptr);
  ASSERT_EQ(wordplay::RandomHintController::instance, nullptr);
  engine::PlayerPrefs::SetInt("FreePickUpHintCount", 1);
  // One below the largest int: adding two or more hints would overflow, so the count has to stop
  // at the maximum.
  engine::PlayerPrefs::SetInt("FreeMultiHintCount", std::numeric_limits<int>::max() - 1);
  engine::PlayerPrefs::DeleteKey("FreeRandomHintCount");
  Deliver(IAPManager::STARTER_BUNDLE);
  const int hints = RemoteConfigController::StarterKitHintCount;
  // With a single hint the sum would be exactly the maximum and the limit would not be tested, so
  // the test insists on more than one.
  ASSERT_GT(hints, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FreePickUpHintCount", -1), 1 + hints);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FreeMultiHintCount", -1), std::numeric_limits<int>::max());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FreeRandomHintCount", -1), hints);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::StarterKitCoinCount);
}

TEST_F(ShopTest, TheSuperBundleRemovesAdsAndTheDailyBundleIsSoldAsSuperBundle) {
  Boot();
  // The product constants and the coin settings are named one step apart: SUPER_BUNDLE pays
  // DailyBundleCoinCount and leaves the ads, while MEGA_BUNDLE pays SuperBundleCoinCount and
  // removes them. Matching them by name would grant the wrong amount.
  Deliver(IAPManager::SUPER_BUNDLE);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::DailyBundleCoinCount);
  EXPECT_FALSE(progress::StaticGameDataController::IsAdsRemoved());
  Deliver(IAPManager::MEGA_BUNDLE);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::DailyBundleCoinCount + RemoteConfigController::SuperBundleCoinCount);
  EXPECT_TRUE(progress::StaticGameDataController::IsAdsRemoved());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(economy::kStarterBundleDateKey));
}

TEST_F(ShopTest, CoinsStopAtTheLargestBalanceInsteadOfWrapping) {
  // Stored before Boot so that the game starts with this balance. Only 100 coins of room remain,
  // fewer than the pack brings.
  progress::StoreProgressValue(progress::kCreditKey, std::numeric_limits<int>::max() - 100);
  Boot();
  Deliver(IAPManager::COIN_PACK6);
  EXPECT_EQ(Credit(), std::numeric_limits<int>::max());
  ShopController::rewardedVideos.isReady = [] { return true; };
  // Reports a fully watched video from inside the show call itself, so the reward path also has to
  // cope with a callback that arrives before show returns.
  ShopController::rewardedVideos.show = [](std::function<void(bool)> done) { done(true); };
  Shop()->WatchRevardedVideo(economy::RewardedVideoSource::InGame);
  // Three seconds of game time let the reward finish; even then the full balance must not wrap to
  // a negative number.
  Wait(3);
  EXPECT_EQ(Credit(), std::numeric_limits<int>::max());
}

TEST_F(ShopTest, ADeliveryThatCannotBeGrantedYetStaysWithTheStoreUntilItIs) {
  Boot();
  ShopController* shop = Shop();
  // Only the static pointer is cleared. The shop object lives on in the scene, so the saved
  // pointer can be put back below.
  ShopController::instance = nullptr;  // as before the shop is made
  Deliver(IAPManager::COIN_PACK1);
  EXPECT_EQ(Credit(), 300);
  // The product has to remain pending with the store as well as in the manager. If it were
  // confirmed now, a game closed at this point would lose a paid purchase.
  EXPECT_EQ(sdk::LocalStore::PendingProducts(), std::vector<std::string>{IAPManager::COIN_PACK1});
  EXPECT_EQ(Iap()->PendingGrants(), 1u);
  ShopController::instance = shop;
  Frames(2);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::CoinPack1);
  EXPECT_TRUE(sdk::LocalStore::PendingProducts().empty()) << "confirmed once granted";
  EXPECT_EQ(Iap()->PendingGrants(), 0u);
  // Extra frames after the confirmation would expose a grant that is repeated on each pass through
  // the queue.
  Frames(5);
  EXPECT_EQ(Credit(), 300 + RemoteConfigController::CoinPack1) << "granted once";
}

TEST_F(ShopTest, TheLoadingOverlayClosesOnEveryPathThatStartsNoPurchase) {
  Boot();
  engine::LogCapture log;
  // Three paths use group numbers outside the range on sale and the fourth asks for an unknown
  // product id. None of them leads to a store callback that could close the overlay later.
  const std::pair<const char*, std::function<void()>> paths[] = {
      {"coin group 7", [] { Iap()->BuyCoin(7); }},
      {"coin group 0", [] { Iap()->BuyCoin(0); }},
      {"bundle 5", [] { Iap()->BuyBundle(5); }},
      {"a product the store lacks", [] { Iap()->BuyProductID("com.tallfern.glyphtrek.coinpack99"); }},
  };
  for (const auto& [what, buy] : paths) {
    SCOPED_TRACE(what);
    // The overlay is opened by hand, because these calls go straight to the manager and not
    // through a shop button.
    economy::IAPLoadingPanel::instance->Open();
    ASSERT_TRUE(OverlayOpen());
    buy();
    Frames(1);
    EXPECT_FALSE(OverlayOpen());
  }
  EXPECT_EQ(log.Lines().size() > 0, true);
  int invalid = 0;
  // Adds one for each line whose text matches exactly. Two coin groups and one bundle give 3, and
  // the unknown product logs a different message.
  for (const auto& l : log.Lines()) invalid += l.text == "Invalid group number";
  EXPECT_EQ(invalid, 3);
  EXPECT_TRUE(log.Contains("BuyProductID: FAIL. Not purchasing product"));
  EXPECT_EQ(Credit(), 300);
}

TEST_F(ShopTest, ClosingTheShopOffersTheVideoUnlessThePlayPassIsActive) {
  Boot();
  bool ready = true;
  // Captured by reference, so setting ready to false further down changes the answer without
  // installing a new hook.
  ShopController::rewardedVideos.isReady = [&ready] { return ready; };
  std::function<void(bool)> pending;
  // The callback is kept instead of being called, which lets the test look at the button while the
  // video is still playing and then choose how it ends.
  ShopController::rewardedVideos.show = [&pending](std::function<void(bool)> done) { pending = std::move(done); };
  const Screens before = Active();
  Shop()->OpenShopPanel();
  EXPECT_EQ(Active(), Screens::ShopPanel);
  Shop()->CloseShopPanel();
  EXPECT_EQ(Active(), before);
  // The offer is not up immediately after closing; thirty frames give it time to appear, and the
  // same wait is used below when it has to stay away.
  Wait(0.5f);
  ASSERT_TRUE(Shown(Shop()->VideoPanel));
  EXPECT_EQ(Active(), Screens::WatchPanel);
  EXPECT_TRUE(Shop()->WatchButton->interactable);
  EXPECT_NE(Shop()->VideoPanelText->text.find("20"), std::string::npos) << Shop()->VideoPanelText->text;
  // Watched to the end: paid, and the button offers to watch again.
  Shop()->OnWatchButtonOnWatchClicked();
  EXPECT_EQ(Shop()->WatchButtonText->text, "...");
  EXPECT_FALSE(Shop()->WatchButton->interactable);
  ASSERT_TRUE(pending);
  // The exchange empties pending before the callback runs. A second use of an old callback is then
  // impossible, and a video started from inside the callback would keep its own.
  std::exchange(pending, nullptr)(true);
  Frames(1);
  // 300 coins plus the 20 the panel promised. The cancelled video below leaves the balance at 320.
  EXPECT_EQ(Credit(), 320);
  EXPECT_TRUE(Shop()->WatchButton->interactable);
  // Not watched to the end: nothing, and the label stays "...".
  Shop()->OnWatchButtonOnWatchClicked();
  std::exchange(pending, nullptr)(false);
  Frames(1);
  EXPECT_EQ(Credit(), 320);
  EXPECT_EQ(Shop()->WatchButtonText->text, "...");
  Shop()->OnBack(Screens::WatchPanel);
  Wait(0.5f);
  EXPECT_FALSE(Shown(Shop()->VideoPanel));
  EXPECT_EQ(Active(), before);

  // No video ready: no offer.
  ready = false;
  // Opening and closing again repeats the steps that produced an offer above; only the readiness
  // of the video has changed.
  Shop()->OpenShopPanel();
  Shop()->CloseShopPanel();
  Wait(0.5f);
  EXPECT_FALSE(Shown(Shop()->VideoPanel));

  // The play pass: no no-ads item, no packs 3-6, no super bundle, no offer.
  ready = true;
  // Set before the shop is opened again, so that the panel is laid out with the pass active. The
  // video is ready once more, which leaves the pass as the only reason for no offer.
  progress::StaticGameDataController::IsPlayPassActive = true;
  Shop()->OpenShopPanel();
  EXPECT_FALSE(Shown(Shop()->Noads));
  for (int k = 3; k <= 6; ++k) EXPECT_FALSE(Shown(Shop()->Pack[k])) << k;
  EXPECT_TRUE(Shown(Shop()->Pack[1]) && Shown(Shop()->Pack[2]));
  EXPECT_FALSE(Shown(Shop()->SuperBundle));
  Shop()->CloseShopPanel();
  Wait(0.5f);
  EXPECT_FALSE(Shown(Shop()->VideoPanel));
}

TEST_F(ShopTest, WithAdsRemovedTheNoAdsItemIsHiddenAndEveryPackShown) {
  Boot();
  Deliver(IAPManager::NO_ADS);
  EXPECT_TRUE(progress::StaticGameDataController::IsAdsRemoved());
  Shop()->OpenShopPanel();
  EXPECT_FALSE(Shown(Shop()->Noads));
  // Removing ads hides only their own item. Packs 3 to 6 and the super bundle, which the play pass
  // hides, must still be on sale.
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(Shown(Shop()->Pack[k])) << k;
  EXPECT_TRUE(Shown(Shop()->SuperBundle));
}

TEST_F(ShopTest, TheBannerRoomIsMadeOnceAndGivenBackWhenAdsAreRemoved) {
  Boot();
  Wait(0.2f);
  engine::RectTransform& panel = Shop()->GamePanel->rect();
  // The share is the part of the height given to the banner. It must be above zero here, or the
  // later checks would pass without any room having been made.
  const float share = Shop()->bannerShare;
  EXPECT_GT(share, 0.0f);
  const float anchor = panel.anchorMin.y;
  // Three more calls must change nothing. If each added its share, the panel's lower edge would
  // rise by four shares in total.
  for (int i = 0; i < 3; ++i) Shop()->AdjustLayoutForBanner();
  EXPECT_FLOAT_EQ(panel.anchorMin.y, anchor) << "adjusting again adds no room";
  EXPECT_FLOAT_EQ(Shop()->bannerShare, share);
  Deliver(IAPManager::NO_ADS);
  EXPECT_FLOAT_EQ(Shop()->bannerShare, 0.0f);
  // The lower anchor returns to where it was before the banner: the adjusted value less the share
  // saved earlier, as bannerShare itself is zero by now.
  EXPECT_FLOAT_EQ(panel.anchorMin.y, anchor - share);
}

}  // namespace
