// App-open ads over a scripted first ad network: the rules on return in their
// order, the cold-start ad and its stored date, expiry, the safe exit, and
// the cases where the plain rules would lose an answer or an ad.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AppOpenAdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/WallClock.h"
#include "util/ThreadDispatcher.h"

namespace {

namespace fn = sdk::firstnet;
namespace fs = std::filesystem;
using ads::AppOpenAdManager;
using ads::AppOpenAdRules;

// Show() only counts. The opened, clicked and closed reports come from the tests, so a test
// decides how long an ad stays up. CanShowAd() stays true until Destroy(), so this ad never
// expires by itself.
class ScriptedAppOpenAd : public fn::AppOpenAd {
 public:
  bool CanShowAd() const override { return !destroyed; }
  void Destroy() override { destroyed = true; }
  std::string GetResponseInfo() const override { return "scripted"; }
  void Show() override { ++shows; }
  bool destroyed = false;
  int shows = 0;
};

class ScriptedNotifier : public fn::AppStateNotifier {
 public:
  void SetAppStateChanged(std::function<void(fn::AppState)> l) override { listener = std::move(l); }
  std::function<void(fn::AppState)> listener;
};

// Only app-open ads and the app-state notifier are used here.
class ScriptedNetwork : public fn::FirstAdNetworkSdk {
 public:
  void SetRequestConfiguration(const fn::RequestConfiguration&) override {}
  void Initialize(std::function<void()> onComplete) override { onComplete(); }
  fn::AdSize AnchoredAdaptiveBannerSize() const override { return {}; }
  std::shared_ptr<fn::BannerView> CreateBannerView(const std::string&, fn::AdSize, fn::AdPosition) override {
    return nullptr;
  }
  void LoadInterstitialAd(const std::string&, fn::LoadCompletion<fn::InterstitialAd>) override {}
  void LoadRewardedAd(const std::string&, fn::LoadCompletion<fn::RewardedAd>) override {}
  void LoadAppOpenAd(const std::string&, fn::LoadCompletion<fn::AppOpenAd> completion) override {
    // Requests wait here until a test calls Fill or Fail, so loads.size() is the number of
    // requests still unanswered.
    loads.push_back(std::move(completion));
  }
  fn::AppStateNotifier& appStateNotifier() override { return notifier; }

  // Answers the oldest load still open, from another thread as the real SDK may.
  std::shared_ptr<ScriptedAppOpenAd> Fill() {
    auto ad = std::make_shared<ScriptedAppOpenAd>();
    Answer(ad, std::nullopt);
    return ad;
  }
  void Fail(const std::string& message) { Answer(nullptr, fn::AdError{3, message}); }
  void Answer(std::shared_ptr<ScriptedAppOpenAd> ad, std::optional<fn::AdError> error) {
    // A failed ASSERT leaves only this function: Fill still returns its ad, though no request
    // received it.
    ASSERT_FALSE(loads.empty());
    // The completion is taken out of the list before it runs, so a load requested from inside it
    // can append to the list without disturbing the call.
    auto completion = std::move(loads.front());
    loads.erase(loads.begin());
    // Joining at once keeps the order of events fixed although the call comes from another thread,
    // and keeps the captured references alive while it runs.
    std::thread([&] { completion(ad, error); }).join();
  }
  void State(fn::AppState s) {
    // A listener must be registered before this is called: calling an empty std::function throws,
    // and an exception leaving this thread ends the process.
    std::thread([&] { notifier.listener(s); }).join();
  }

  std::vector<fn::LoadCompletion<fn::AppOpenAd>> loads;
  ScriptedNotifier notifier;
};

struct Tuning {
  bool onResume = true;
  bool onStart = false;
  int startHours = 24;
  int resumeCooldown = 60;
  int safeExit = 2;
  bool otherAdOnScreen = false;
};

class AppOpenAdTest : public ::testing::Test {
 public:
  // Also called by hand between the rows of the table tests, so it must build a complete fresh
  // start: empty folder, new preferences, the clock back at 10:00 and this fixture's network
  // installed.
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    // The process id and test name keep tests that run in parallel out of each other's folders.
    dir_ = fs::temp_directory_path() / ("gt-appopen-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    sdk::WallClock::Set(*sdk::LocalDateTime::ParseIso("2026-12-23T10:00:00+01:00"));
    orvel::utilities::ThreadDispatcher::Init();
    sdk::InstallAdNetworks(&network_, nullptr);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    // The SDK was given a plain pointer to network_, a member of this fixture, so it is taken back
    // before the fixture is destroyed.
    sdk::InstallAdNetworks(nullptr, nullptr);
    engine::PlayerPrefs::Close();
    sdk::WallClock::UseSystem();
    fs::remove_all(dir_);
  }

  void Init() {
    // The rules read tuning_ through the fixture on each call, so a test can change a value after
    // Init and the next decision sees it.
    AppOpenAdRules r;
    r.mayShowOnResume = [this] { return tuning_.onResume; };
    r.mayShowOnColdStart = [this] { return tuning_.onStart; };
    r.coldStartIntervalHours = [this] { return tuning_.startHours; };
    r.resumeIntervalSeconds = [this] { return tuning_.resumeCooldown; };
    r.safeExitIntervalSeconds = [this] { return tuning_.safeExit; };
    r.fullScreenAdOnScreen = [this] { return tuning_.otherAdOnScreen; };
    r.sendAnalyticsEvent = [this](const std::string& e) { events_.push_back(e); };
    AppOpenAdManager::Init(std::move(r));
  }
  void Wait(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 0.3 s gives 18 frames, 61 s gives 3660.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  void Frame() { engine::Engine::Get().Frame(1.0f / 60.0f); }
  // Away for `seconds`, then back; one frame for the reports to arrive.
  void AwayAndBack(float seconds) {
    network_.State(fn::AppState::Background);
    // Reports come from another thread and take effect in a frame. Without this one, the time away
    // would begin before the game had heard that the player left.
    Frame();
    Wait(seconds);
    network_.State(fn::AppState::Foreground);
    Frame();
  }
  // The player watches the ad on screen to its end.
  void CloseAd(ScriptedAppOpenAd& ad) {
    std::thread([&] { ad.OnAdFullScreenContentClosed(); }).join();
    // The frame lets the report reach the game before the test checks its effects.
    Frame();
  }
  void OpenAd(ScriptedAppOpenAd& ad) {
    std::thread([&] { ad.OnAdFullScreenContentOpened(); }).join();
    Frame();
  }

  fs::path dir_;
  ScriptedNetwork network_;
  Tuning tuning_;
  std::vector<std::string> events_;
  // Kept in the fixture so that a row's `before` step can show the current ad and put a new one in
  // its place.
  std::shared_ptr<ScriptedAppOpenAd> held_;
};

}  // namespace

TEST_F(AppOpenAdTest, TheRulesOnReturnApplyInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(AppOpenAdTest&)> before;  // after the 60 s of the first cooldown
    float away;
    const char* logLine;  // nullptr: the ad is shown; "-": the return is not even looked at
    bool safeExitAfter;
  };
  const std::vector<Case> cases = {
      {"all clear", {}, 90, nullptr, false},
      {"watching a rewarded ad", [](AppOpenAdTest&) { AppOpenAdManager::SetWatchingAdsStatus(true); }, 90,
       "Player is already watching ads", false},
      {"watching ads comes before the safe exit, which stays for later",
       [](AppOpenAdTest&) {
         // SetSafeExit(0) starts no timed reset: the flag is still set after 90 s away. The return
         // stops at the watching-ads rule first and so does not use the flag up.
         AppOpenAdManager::SetWatchingAdsStatus(true);
         AppOpenAdManager::SetSafeExit(0);
       },
       90, "Player is already watching ads", true},
      {"a rewarded video answered but still on screen",
       [](AppOpenAdTest& t) { t.tuning_.otherAdOnScreen = true; }, 90, "Player is already watching ads", false},
      {"safe exit", [](AppOpenAdTest&) { AppOpenAdManager::SetSafeExit(0); }, 90, "Player previously exited safely",
       false},
      {"safe exit comes before a fast return", [](AppOpenAdTest&) { AppOpenAdManager::SetSafeExit(0); }, 1,
       "Player previously exited safely", false},
      {"back within the safe-exit seconds", {}, 1, "Player returned very fast", false},
      {"within the cooldown after an ad closed",
       [](AppOpenAdTest& t) {
         // A full show and close restarts the cooldown. The 25 s waited here and the 5 s away make
         // about 30 s, longer than the 2 s of a fast return but well inside the 60 s cooldown.
         t.AwayAndBack(90);
         t.OpenAd(*t.held_);
         t.CloseAd(*t.held_);
         t.held_ = t.network_.Fill();
         t.Frame();
         t.Wait(25);
       },
       5, "Still in cooldown", false},
      {"resume ads switched off", [](AppOpenAdTest& t) { t.tuning_.onResume = false; }, 90, "-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework sets up once per test, not per row. Without this pair, a flag, a cooldown or a
    // held ad from one row would decide the next.
    TearDown();
    SetUp();
    tuning_ = Tuning{};
    Init();
    held_ = network_.Fill();
    Frame();
    // One second past the cooldown that starts with the game, so a row fails only for its own
    // reason.
    Wait(61);
    if (c.before) c.before(*this);
    // Read after `before`, which may have replaced held_ with another ad.
    const int showsBefore = held_->shows;
    // Capturing starts after the preparation, because the cooldown row already logs a shown ad
    // there.
    engine::LogCapture log;
    AwayAndBack(c.away);
    if (c.logLine == nullptr) {
      EXPECT_EQ(held_->shows, showsBefore + 1);
      EXPECT_TRUE(log.Contains("Showing app open ad."));
    } else {
      EXPECT_EQ(held_->shows, showsBefore);
      if (std::string(c.logLine) == "-") EXPECT_FALSE(log.Contains("App State changed"));
      else EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
    }
    // A return turned away by the safe exit uses the flag up, so the one after it may show an ad.
    EXPECT_EQ(AppOpenAdManager::IsSafeExit(), c.safeExitAfter);
  }
}

TEST_F(AppOpenAdTest, NoResumeAdInTheFirstMinuteAndTheEventsOfAShownAd) {
  Init();
  auto ad = network_.Fill();
  Frame();
  engine::LogCapture log;
  AwayAndBack(30);  // 30 s after the start: still in the first cooldown
  EXPECT_TRUE(log.Contains("Still in cooldown"));
  EXPECT_EQ(ad->shows, 0);
  // 30 s and 40 s away add up to 70 s since the start, past the 60 s cooldown. The refused return
  // did not restart it.
  AwayAndBack(40);
  ASSERT_EQ(ad->shows, 1);
  OpenAd(*ad);
  std::thread([&] { ad->OnAdClicked(); }).join();
  Frame();
  CloseAd(*ad);
  // The impression event comes last, after the click.
  EXPECT_EQ(events_, (std::vector<std::string>{AppOpenAdManager::SHOW_ONRESUME_EVENT_NAME,
                                               AppOpenAdManager::AD_CLICK_EVENT_NAME,
                                               AppOpenAdManager::AD_IMPRESSION_EVENT_NAME}));
  // The closed ad is spent: it is destroyed and a new one is asked for.
  EXPECT_TRUE(ad->destroyed);
  // Fill removed the first request from the list, so the one left is the request for the
  // replacement.
  EXPECT_EQ(network_.loads.size(), 1u);
}

TEST_F(AppOpenAdTest, MinimisingDuringTheAdShowsNoSecondAdAndKeepsTheFirstAnswer) {
  Init();
  auto ad = network_.Fill();
  Frame();
  Wait(61);
  std::vector<bool> answers;
  // Show() alone does not answer the caller; the first callback waits until the ad reports that it
  // has opened.
  AppOpenAdManager::ShowAd([&](bool shown) { answers.push_back(shown); });
  ASSERT_EQ(ad->shows, 1);
  // A second show while the first waits for its report: answered at once.
  AppOpenAdManager::ShowAd([&](bool shown) { answers.push_back(shown); });
  // Only the second caller has its answer by now, so the answers arrive in the opposite order to
  // the calls: false, then true.
  EXPECT_EQ(answers, std::vector<bool>{false});
  OpenAd(*ad);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  // The player minimises the game while the ad is up and comes back.
  AwayAndBack(90);
  // 90 s away passes both the cooldown and the fast-return limit, so only the ad already on screen
  // holds a second show back.
  EXPECT_EQ(ad->shows, 1);
  EXPECT_TRUE(AppOpenAdManager::IsShowing());
  CloseAd(*ad);
  EXPECT_FALSE(AppOpenAdManager::IsShowing());
}

TEST_F(AppOpenAdTest, AFailedLoadIsTriedAgainAtTheNextReturn) {
  Init();
  network_.Fail("No fill");
  Frame();
  // A failure starts no new request by itself; the next one waits for a return.
  EXPECT_TRUE(network_.loads.empty());
  Wait(61);
  engine::LogCapture log;
  AwayAndBack(90);
  // This return has no ad to show, but asks for one for the next.
  EXPECT_TRUE(log.Contains("App open ad cannot be shown!"));
  ASSERT_EQ(network_.loads.size(), 1u);
  // A return while that load is on its way asks for no second one.
  AwayAndBack(90);
  EXPECT_EQ(network_.loads.size(), 1u);
  auto ad = network_.Fill();
  Frame();
  // The earlier returns showed nothing, so they started no cooldown and this one can show the ad.
  AwayAndBack(90);
  EXPECT_EQ(ad->shows, 1);
}

TEST_F(AppOpenAdTest, AnAdOlderThanFourHoursIsNotShown) {
  Init();
  auto ad = network_.Fill();
  Frame();
  Wait(61);
  sdk::WallClock::Set(*sdk::LocalDateTime::ParseIso("2026-12-23T14:00:30+01:00"));
  engine::LogCapture log;
  const std::size_t loadsBefore = network_.loads.size();
  AwayAndBack(90);
  EXPECT_EQ(ad->shows, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "App open ad cannot be shown!"));
  // The expired ad is replaced: a new one is asked for at once, and the
  // next return shows it.
  ASSERT_EQ(network_.loads.size(), loadsBefore + 1);
  AwayAndBack(90);
  EXPECT_EQ(network_.loads.size(), loadsBefore + 1);  // not again while it loads
  auto fresh = network_.Fill();
  Frame();
  AwayAndBack(90);
  EXPECT_EQ(fresh->shows, 1);
}

TEST_F(AppOpenAdTest, TheColdStartAdKeepsItsIntervalAndIgnoresADateAheadOfTheClock) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: none
    bool shown;
  };
  // The clock stands at 12/23/2026 10:00 and the interval is 24 hours: 3 hours is too soon, 25 is
  // enough. A stored date that cannot be used counts as never shown, so a bad value cannot block
  // the start ad for good.
  const std::vector<Case> cases = {
      {"never shown", nullptr, true},
      {"shown 3 hours ago", "12/23/2026 07:00:00", false},
      {"shown 25 hours ago", "12/22/2026 09:00:00", true},
      {"a date ahead of the clock", "12/24/2027 09:00:00", true},
      {"an unreadable date", "yesterday", true},
      {"a date that does not exist", "02/30/2026 09:00:00", true},
      {"never shown, but a video is still on screen", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    tuning_ = Tuning{};
    tuning_.onStart = true;
    // The row's name sets this flag: a row with "video" in its name runs with another ad on
    // screen, so renaming one can change what it tests.
    tuning_.otherAdOnScreen = std::string(c.name).find("video") != std::string::npos;
    events_.clear();
    // Must follow SetUp, which deletes the folder and opens new preferences.
    if (c.stored) engine::PlayerPrefs::SetString(AppOpenAdManager::LAST_SHOWN_DATE_KEY, c.stored);
    Init();
    auto ad = network_.Fill();
    Frame();
    // No return and no ShowAd call is involved: the start ad appears once its load has been
    // answered.
    EXPECT_EQ(ad->shows, c.shown ? 1 : 0);
    if (!c.shown) continue;
    OpenAd(*ad);
    EXPECT_EQ(events_, std::vector<std::string>{AppOpenAdManager::SHOW_ONSTART_EVENT_NAME});
    // The new date replaces whatever was stored, including one that was ahead of the clock or
    // unreadable.
    EXPECT_EQ(engine::PlayerPrefs::GetString(AppOpenAdManager::LAST_SHOWN_DATE_KEY), "12/23/2026 10:00:00");
  }
}

TEST_F(AppOpenAdTest, ASafeExitWithADelayClearsItselfAndAReplacedAdsReportsChangeNothing) {
  Init();
  auto first = network_.Fill();
  Frame();
  // The two waits of 0.3 s fall on either side of the 0.5 s delay: at 0.3 s the flag still holds,
  // at 0.6 s it is gone.
  AppOpenAdManager::SetSafeExit(0.5f);
  EXPECT_TRUE(AppOpenAdManager::IsSafeExit());
  Wait(0.3f);
  EXPECT_TRUE(AppOpenAdManager::IsSafeExit());
  Wait(0.3f);
  EXPECT_FALSE(AppOpenAdManager::IsSafeExit());
  // Setting the flag by hand stops a pending reset.
  AppOpenAdManager::SetSafeExit(0.5f);
  AppOpenAdManager::SetIsSafeExit(true);
  // Twice the delay, so a reset that was still pending would have cleared the flag by now.
  Wait(1);
  EXPECT_TRUE(AppOpenAdManager::IsSafeExit());

  // A new load replaces the held ad; the old one's late reports are dropped.
  AppOpenAdManager::LoadAd();
  EXPECT_TRUE(first->destroyed);
  // For an ad still held, this report would send the impression event; the empty event list below
  // shows that it was ignored.
  std::thread([&] { first->OnAdFullScreenContentClosed(); }).join();
  Frame();
  EXPECT_TRUE(events_.empty());
}

TEST_F(AppOpenAdTest, ReportsBeforeInitAreLoggedAndASecondInitIsRefused) {
  engine::LogCapture log;
  // Called directly, since before Init the manager has not been set up to hear the notifier. It
  // must log an error and return.
  AppOpenAdManager::OnAppStateChanged(fn::AppState::Foreground);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AppOpenAdManager --> not initialized yet!"));
  Init();
  Init();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AppOpenAdManager --> already initialized!"));
  // Each accepted Init asks for one ad, so a single open request shows that the refused call had
  // no effect.
  EXPECT_EQ(network_.loads.size(), 1u);
}

// The network keeps its requests across a restart of the game's run: an
// answer to a load of the old run is never taken for the first load of the
// new one, however the loads are numbered.
TEST_F(AppOpenAdTest, ALoadOfTheOldRunIsNotTakenAfterAReset) {
  tuning_.onStart = true;
  Init();
  ASSERT_EQ(network_.loads.size(), 1u);
  engine::Engine::Get().Reset();
  orvel::utilities::ThreadDispatcher::Init();
  Init();
  ASSERT_EQ(network_.loads.size(), 2u);
  auto old = network_.Fill();  // the old run's load answers first
  Frame();
  EXPECT_TRUE(old->destroyed) << "dropped: nobody in this run asked for it";
  EXPECT_EQ(old->shows, 0);
  EXPECT_FALSE(AppOpenAdManager::CanShowAd());
  EXPECT_TRUE(AppOpenAdManager::IsLoading()) << "the new run's load is still on its way";
  auto fresh = network_.Fill();
  Frame();
  EXPECT_FALSE(fresh->destroyed);
  EXPECT_EQ(fresh->shows, 1) << "the cold-start ad of the new run, once";
}

// A network that reports neither the opening nor a failure of the ad it was
// told to show does not keep app-open ads away for the rest of the run (an
// ad that opened stays up as long as the player keeps it: see above).
TEST_F(AppOpenAdTest, AShowTheNetworkNeverOpensIsGivenUpAfterAMinute) {
  Init();
  held_ = network_.Fill();
  Frame();
  Wait(60);
  AwayAndBack(90);
  ASSERT_EQ(held_->shows, 1);
  ASSERT_TRUE(AppOpenAdManager::IsShowing());
  Wait(59);
  EXPECT_TRUE(AppOpenAdManager::IsShowing()) << "a slow network gets its minute";
  engine::LogCapture log;
  Wait(2);
  EXPECT_FALSE(AppOpenAdManager::IsShowing());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "App open ad"));
  ASSERT_EQ(network_.loads.size(), 1u) << "a new ad is loaded in its place";
  auto next = network_.Fill();
  Frame();
  Wait(60);
  AwayAndBack(90);
  EXPECT_EQ(next->shows, 1);
  // A late close of the given-up ad changes nothing.
  CloseAd(*held_);
  EXPECT_TRUE(AppOpenAdManager::IsShowing());
}
