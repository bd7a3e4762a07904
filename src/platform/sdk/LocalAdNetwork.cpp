/*
 * Plays two ad networks inside the process with made-up timings, outcomes and revenue. Loads,
 * start-ups, rewards and failures become timed events in one list, and they run only when Tick is
 * called, on the thread that calls it. Both networks share one slot for a full-screen ad, filled
 * by StartScreen and emptied by a close, a failure or Reset. The first network's reports then pass
 * through a worker thread while the caller waits, so listeners meet a foreign thread but the order
 * stays fixed; the mediation network invokes its events directly. Behaviours can be changed at run
 * time through Set and Configure.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace sdk::localads {

namespace fn = sdk::firstnet;
namespace med = sdk::mediation;

const char* ToString(Network network) { return network == Network::First ? "first" : "mediation"; }

const char* ToString(Format format) {
  switch (format) {
    case Format::Banner: return "banner";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::AppOpen: return "appOpen";
  }
  // Reached only for a value outside the enum; it keeps the result a valid string.
  return "banner";
}

std::optional<Network> ParseNetwork(const std::string& name) {
  if (name == "first") return Network::First;
  if (name == "mediation") return Network::Mediation;
  return std::nullopt;
}

// Walks the enum values from 0 to kFormatCount - 1 and compares with ToString, so a name is
// spelled in one place only. This needs the Format values to be contiguous from 0; a new format
// needs its case in ToString, or it would answer to "banner".
std::optional<Format> ParseFormat(const std::string& name) {
  for (int i = 0; i < kFormatCount; ++i) {
    if (name == ToString(static_cast<Format>(i))) return static_cast<Format>(i);
  }
  return std::nullopt;
}

// `quiet` leaves the timings alone and only turns off the fill, so a load still takes its time and
// then reports an error instead of an ad.
NetworkBehaviour DefaultBehaviour(Network network, bool quiet) {
  NetworkBehaviour b;
  b.initSeconds = network == Network::First ? 0.8f : 1.2f;
  FormatBehaviour& banner = b[Format::Banner];
  banner.loadSeconds = 1.5f;
  banner.revenue = 0.0004;
  FormatBehaviour& inter = b[Format::Interstitial];
  inter.loadSeconds = 2.0f;
  inter.lengthSeconds = 5;
  inter.closableAfterSeconds = 5;
  inter.revenue = 0.008;
  FormatBehaviour& rewarded = b[Format::Rewarded];
  rewarded.loadSeconds = 2.5f;
  rewarded.lengthSeconds = 15;
  rewarded.closableAfterSeconds = 5;  // the player may give up after five seconds, without the reward
  rewarded.rewardAtSeconds = 15;
  rewarded.revenue = 0.015;
  FormatBehaviour& appOpen = b[Format::AppOpen];
  appOpen.loadSeconds = 1.0f;
  appOpen.lengthSeconds = 4;
  appOpen.closableAfterSeconds = 2;
  appOpen.revenue = 0.005;
  if (network == Network::First) {
    // The first network earns a fifth less than the figures above: an interstitial pays 0.008 *
    // 0.8 = 0.0064 there and 0.008 at the mediation network.
    for (auto& f : b.formats) f.revenue *= 0.8;
  }
  if (quiet) {
    for (auto& f : b.formats) f.fill = false;
  }
  return b;
}

namespace {

const char* MediationFormatName(Format f) {
  switch (f) {
    case Format::Banner: return "BANNER";
    case Format::Interstitial: return "INTER";
    case Format::Rewarded: return "REWARDED";
    case Format::AppOpen: return "APPOPEN";
  }
  return "BANNER";
}

constexpr const char* kHouseNetworkName = "GlyphTrek house ads (local)";

// Runs work on one worker thread, one piece at a time, and lets the caller
// wait until it is done.
class Worker {
 public:
  Worker() : thread_([this] { Loop(); }) {}
  // The stop flag is set under the lock so that the loop cannot miss it between testing its
  // condition and going to sleep. Work still queued is run before the thread ends, because the
  // loop returns only on an empty queue.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Runs `work` on the worker and returns when it has run.
  void Run(std::function<void()> work) {
    // Must not be called from work that is itself running on the worker: the wait below ends only
    // after the loop has finished that work, so both would wait forever.
    std::unique_lock<std::mutex> lock(mutex_);
    // Tickets count posted pieces and `finished_` counts completed ones. With one thread and a
    // first-in, first-out queue the two match: after two finished pieces the next gets ticket 3,
    // and its caller wakes when `finished_` reaches 3.
    const std::uint64_t ticket = ++posted_;
    queue_.push_back(std::move(work));
    wake_.notify_all();
    done_.wait(lock, [&] { return finished_ >= ticket; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // The lock is released while the work runs, since a listener may take long and other threads
      // must be able to post meanwhile.
      lock.unlock();
      try {
        work();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Local ad network: a report's listener failed: ") + e.what());
      }
      lock.lock();
      // Counted also when the listener threw a standard exception, otherwise the caller waiting in
      // Run would never be released.
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> queue_;
  std::uint64_t posted_ = 0, finished_ = 0;
  bool stop_ = false;
  // Declared last because the thread starts in the constructor and uses the mutex, the queue and
  // the counters at once; they have to be constructed before it.
  std::thread thread_;
};

}  // namespace

// ---------------------------------------------------------------------------------------

struct LocalAdNetwork::Impl {
  // `due` is an absolute time on the clock of Now, not a delay. `seq` grows with each event and
  // settles the order of events due at the same moment: first scheduled, first run.
  struct Scheduled {
    double due = 0;
    std::uint64_t seq = 0;
    std::function<void()> action;
  };
  // The full-screen ad on screen and what its end tells the network's
  // listener.
  struct Screen {
    Screenful info;
    double shownAt = 0;
    FormatBehaviour behaviour;
    // Timed events of a show remember this id and compare it when they run. A close does not
    // remove them from the list; they simply find no screen, or one with another id, and do
    // nothing.
    std::uint64_t id = 0;
    std::function<void()> reportClosed;
    std::function<void(const std::string& error)> reportFailed;
    std::function<void()> reportReward;
    std::function<void()> reportClicked;  // none: the ad reports no click
  };
  struct MediationUnit {
    bool ready = false;
    bool loading = false;
  };
  // `visible` and `loaded` may become true in either order, and the impression is paid when both
  // hold. `paid` stops a second payment for the same load.
  struct MediationBanner {
    bool created = false, loaded = false, visible = false, paid = false;
  };

  class FirstBanner;
  class FirstInterstitial;
  class FirstRewarded;
  class FirstAppOpen;
  class FirstSdk;
  class MediationSdk;
  class AppState : public fn::AppStateNotifier {
   public:
    void SetAppStateChanged(std::function<void(fn::AppState)> listener) override { listener_ = std::move(listener); }
    std::function<void(fn::AppState)> listener_;
  };

  explicit Impl(bool quiet);

  // The clock set from outside wins; without one the engine's unscaled time counts.
  double Now() const { return clock ? clock() : engine::Time::unscaledTimeExact(); }
  void Schedule(double delaySeconds, std::function<void()> action) {
    // A negative delay counts as zero. Even with zero delay the action does not run here but in
    // Tick, so a caller gets its return value before the report arrives.
    events.push_back({Now() + std::max(0.0, delaySeconds), ++seq, std::move(action)});
  }
  // A report of the first network: delivered on its worker thread.
  void ReportFirst(std::function<void()> report) { worker.Run(std::move(report)); }

  // Puts a full-screen ad on screen (or fails it when another is up).
  // Returns false when the show failed at once.
  bool StartScreen(Network network, Format format, const std::string& unit, std::function<void()> reportOpened,
                   std::function<void()> reportPaid, std::function<void()> reportClosed,
                   std::function<void(const std::string&)> reportFailed, std::function<void()> reportReward);
  void EndScreen() { screen.reset(); }

  NetworkBehaviour behaviours[2];
  std::function<double()> clock;
  std::vector<Scheduled> events;
  std::uint64_t seq = 0;
  std::uint64_t screenIds = 0;
  std::optional<Screen> screen;
  // Counted when a load is requested, whatever its outcome; `shown` counts the banners and
  // full-screen ads that really appeared. The first index is the network, the second the format.
  int loads[2][kFormatCount] = {};
  int shown[2][kFormatCount] = {};
  // First network: every banner view made (weak: the adapter owns them).
  std::vector<std::weak_ptr<FirstBanner>> firstBanners;
  // Mediation network: state per unit id.
  std::map<std::string, MediationUnit> medInterstitials, medRewarded;
  std::map<std::string, MediationBanner> medBanners;
  bool medInitialized = false;
  AppState appState;
  std::unique_ptr<FirstSdk> firstSdk;
  std::unique_ptr<MediationSdk> mediationSdk;
  // Declared last, so it is destroyed first: its thread is joined while the other members still
  // exist.
  Worker worker;
};

// Both networks mark their ad as used before they call this, so a show that fails here has still
// consumed the ad. A refusal is reported through an event, after the call has returned false, and
// exactly one of the two early exits can apply.
bool LocalAdNetwork::Impl::StartScreen(Network network, Format format, const std::string& unit,
                                       std::function<void()> reportOpened, std::function<void()> reportPaid,
                                       std::function<void()> reportClosed,
                                       std::function<void(const std::string&)> reportFailed,
                                       std::function<void()> reportReward) {
  const FormatBehaviour& b = behaviours[static_cast<int>(network)][format];
  if (screen) {
    Schedule(0, [reportFailed] { reportFailed("Another ad is already on screen"); });
    return false;
  }
  // A display failure without a delay means the ad never appears. With a delay, say 3 seconds, the
  // show starts normally, is counted and paid, and is broken off by the event at the end of this
  // method.
  if (b.failToDisplay && b.failAfterSeconds <= 0) {
    Schedule(0, [reportFailed] { reportFailed("The ad could not be displayed"); });
    return false;
  }
  Screen s;
  s.info.network = network;
  s.info.format = format;
  s.info.adUnitId = unit;
  s.info.length = b.lengthSeconds;
  s.info.rewardAt = format == Format::Rewarded ? b.rewardAtSeconds : std::nullopt;
  // A limit of zero or less makes the ad closable from its first moment; otherwise Tick sets
  // `closable` once enough time has passed.
  s.info.closableAt = std::max(0.0f, b.closableAfterSeconds);
  s.info.closable = b.closableAfterSeconds <= 0;
  s.shownAt = Now();
  // A copy, so that later changes to the network's behaviour do not alter when the ad already on
  // screen becomes closable.
  s.behaviour = b;
  s.id = ++screenIds;
  s.reportClosed = std::move(reportClosed);
  s.reportFailed = std::move(reportFailed);
  s.reportReward = std::move(reportReward);
  const std::uint64_t id = s.id;
  screen = std::move(s);
  ++shown[static_cast<int>(network)][static_cast<int>(format)];
  engine::Log::Info(std::string("Local ad network: ") + ToString(network) + " " + ToString(format) + " on screen (" +
                    unit + ")");
  // Called after the screen has been filled, so a listener that asks what is on screen already
  // finds this ad. The opening is reported before the payment.
  if (reportOpened) reportOpened();
  if (reportPaid) reportPaid();
  if (format == Format::Rewarded && b.rewardAtSeconds) {
    const float lag = std::max(0.0f, b.rewardLagSeconds);
    // With the default 15 seconds, a player who closes the ad after 5 gets nothing: at 15 this
    // event finds the screen empty or holding another id. With a lag of 2 seconds the reward is
    // earned at 15 and reported at 17, even when the ad was closed at 16.
    Schedule(*b.rewardAtSeconds, [this, id, lag] {
      if (!screen || screen->id != id || screen->info.rewardEarned) return;
      screen->info.rewardEarned = true;
      auto report = screen->reportReward;
      // The report may lag behind: it goes out even if the ad is closed by then.
      Schedule(lag, [report] {
        if (report) report();
      });
    });
  }
  if (b.failToDisplay) {
    Schedule(b.failAfterSeconds, [this, id] {
      if (!screen || screen->id != id) return;
      // The callback is copied first because EndScreen destroys the record that holds it. The
      // screen is emptied before the report, so the listener may start another ad. No closed
      // report follows a failure.
      auto report = screen->reportFailed;
      EndScreen();
      if (report) report("The ad stopped playing");
    });
  }
  return true;
}

// ---- the first network's objects -----------------------------------------------------------

class LocalAdNetwork::Impl::FirstBanner : public fn::BannerView,
                                          public std::enable_shared_from_this<LocalAdNetwork::Impl::FirstBanner> {
 public:
  FirstBanner(Impl* impl, std::string unit) : impl_(impl), unit_(std::move(unit)) {}
  // Fill and error text are fixed when the load is requested; changing the behaviour while the
  // load is under way affects only later loads. An empty unit id fails whatever `fill` says.
  void LoadAd() override {
    if (destroyed) return;
    ++impl_->loads[0][static_cast<int>(Format::Banner)];
    const FormatBehaviour& b = impl_->behaviours[0][Format::Banner];
    const bool fill = b.fill && !unit_.empty();
    const std::string error = unit_.empty() ? "Invalid ad unit id" : b.error;
    // The waiting event holds only a weak pointer, so it does not keep alive a view the game has
    // dropped. In that case, or after Destroy, the load ends without a report.
    std::weak_ptr<FirstBanner> weak = weak_from_this();
    impl_->Schedule(b.loadSeconds, [weak, fill, error] {
      auto me = weak.lock();
      if (!me || me->destroyed) return;
      // A later load that fails clears this too, which takes the banner off the screen.
      me->loaded = fill;
      if (fill) {
        me->impl_->ReportFirst([me] {
          if (me->OnBannerAdLoaded) me->OnBannerAdLoaded();
        });
        // Covers the game that called Show before the load was done; when the load comes first,
        // Show triggers the payment instead.
        me->MaybePay();
      } else {
        me->impl_->ReportFirst([me, error] {
          if (me->OnBannerAdLoadFailed) me->OnBannerAdLoadFailed(fn::AdError{3, error});
        });
      }
    });
  }
  void Show() override {
    if (destroyed) return;
    visible = shownByCall = true;
    MaybePay();
  }
  void Hide() override { visible = shownByCall = false; }
  void Destroy() override {
    destroyed = true;
    visible = false;
  }
  std::string GetResponseInfo() const override { return std::string("local first network, unit ") + unit_; }
  bool OnScreen() const { return !destroyed && loaded && visible; }
  void Click() {
    // The strong pointer keeps the view alive until the worker has run the listener.
    auto me = shared_from_this();
    impl_->ReportFirst([me] {
      if (me->OnAdClicked) me->OnAdClicked();
    });
  }

  // A new view appears by itself once it has loaded (`visible`), as the
  // network's views do; an impression is paid only for one the game showed.
  bool destroyed = false, loaded = false, visible = true, shownByCall = false, paid = false;

 private:
  // One paid impression per loaded ad, when it first appears.
  void MaybePay() {
    if (!OnScreen() || !shownByCall || paid) return;
    // Set before the report goes out, so that nothing the listener leads to can pay for the same
    // impression again.
    paid = true;
    ++impl_->shown[0][static_cast<int>(Format::Banner)];
    // Revenue is kept in dollars, but this network reports millionths: 0.00032 dollars become
    // about 320. The cast drops the fraction of a micro.
    const long long micros = static_cast<long long>(impl_->behaviours[0][Format::Banner].revenue * 1e6);
    auto me = shared_from_this();
    impl_->ReportFirst([me, micros] {
      if (me->OnAdPaid) me->OnAdPaid(fn::AdValue{micros, "USD"});
    });
  }
  Impl* impl_;
  std::string unit_;
};

namespace {
// Shared by the first network's three full-screen kinds.
template <class Base>
class FirstFullScreen : public Base, public std::enable_shared_from_this<FirstFullScreen<Base>> {
 public:
  // How to show is handed in as a function, which keeps these classes free of the network's
  // internals. The ad passes itself as the first argument, and the shared pointer to it is taken
  // on the other side, so it has to be owned by a shared_ptr.
  FirstFullScreen(std::function<bool(FirstFullScreen*, std::function<void(const fn::Reward&)>)> show,
                  std::string unit)
      : show_(std::move(show)), unit_(std::move(unit)) {}
  // `spent` is set by the first attempt to show, even one that fails, so an ad object serves for
  // one attempt.
  bool CanShowAd() const override { return !spent && !destroyed; }
  void Destroy() override { destroyed = true; }
  std::string GetResponseInfo() const override { return std::string("local first network, unit ") + unit_; }
  bool StartShow(std::function<void(const fn::Reward&)> onReward) { return show_(this, std::move(onReward)); }
  const std::string& unit() const { return unit_; }
  bool spent = false, destroyed = false;

 private:
  std::function<bool(FirstFullScreen*, std::function<void(const fn::Reward&)>)> show_;
  std::string unit_;
};

class LocalInterstitial : public FirstFullScreen<fn::InterstitialAd> {
 public:
  using FirstFullScreen::FirstFullScreen;
  // No reward callback here; the empty function is tested before it would be called.
  void Show() override { StartShow({}); }
};
class LocalRewarded : public FirstFullScreen<fn::RewardedAd> {
 public:
  using FirstFullScreen::FirstFullScreen;
  void Show(std::function<void(const fn::Reward&)> onUserEarnedReward) override {
    StartShow(std::move(onUserEarnedReward));
  }
};
class LocalAppOpen : public FirstFullScreen<fn::AppOpenAd> {
 public:
  using FirstFullScreen::FirstFullScreen;
  void Show() override { StartShow({}); }
};
}  // namespace

class LocalAdNetwork::Impl::FirstSdk : public fn::FirstAdNetworkSdk {
 public:
  explicit FirstSdk(Impl* impl) : impl_(impl) {}
  void SetRequestConfiguration(const fn::RequestConfiguration&) override {}
  void Initialize(std::function<void()> onComplete) override {
    Impl* impl = impl_;
    impl_->Schedule(impl_->behaviours[0].initSeconds, [impl, onComplete] {
      engine::Log::Info("Local ad network: the first network is ready");
      impl->ReportFirst([onComplete] {
        if (onComplete) onComplete();
      });
    });
  }
  fn::AdSize AnchoredAdaptiveBannerSize() const override { return {540, 75}; }
  // The size and position are ignored, since only the state of the banner is simulated and nothing
  // is drawn here.
  std::shared_ptr<fn::BannerView> CreateBannerView(const std::string& adUnitId, fn::AdSize, fn::AdPosition) override {
    auto view = std::make_shared<FirstBanner>(impl_, adUnitId);
    auto& list = impl_->firstBanners;
    // Views the game has released leave expired pointers behind; clearing them on each creation
    // keeps the list from growing.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(view);
    return view;
  }
  void LoadInterstitialAd(const std::string& adUnitId, fn::LoadCompletion<fn::InterstitialAd> completion) override {
    Load<LocalInterstitial, fn::InterstitialAd>(Format::Interstitial, adUnitId, std::move(completion));
  }
  void LoadRewardedAd(const std::string& adUnitId, fn::LoadCompletion<fn::RewardedAd> completion) override {
    Load<LocalRewarded, fn::RewardedAd>(Format::Rewarded, adUnitId, std::move(completion));
  }
  void LoadAppOpenAd(const std::string& adUnitId, fn::LoadCompletion<fn::AppOpenAd> completion) override {
    Load<LocalAppOpen, fn::AppOpenAd>(Format::AppOpen, adUnitId, std::move(completion));
  }
  fn::AppStateNotifier& appStateNotifier() override { return impl_->appState; }

 private:
  template <class Ad, class Base>
  void Load(Format format, const std::string& unit, fn::LoadCompletion<Base> completion) {
    // The event captures this pointer rather than the SDK object. `completion` has to be callable:
    // unlike the ads' optional callbacks it is not tested first.
    Impl* impl = impl_;
    ++impl->loads[0][static_cast<int>(format)];
    const FormatBehaviour& b = impl->behaviours[0][format];
    const bool fill = b.fill && !unit.empty();
    const std::string error = unit.empty() ? "Invalid ad unit id" : b.error;
    impl->Schedule(b.loadSeconds, [impl, format, unit, fill, error, completion] {
      if (!fill) {
        impl->ReportFirst([completion, error] { completion(nullptr, fn::AdError{3, error}); });
        return;
      }
      // The ad object comes into being only when the load time has passed. The function given to
      // it leads to Show below and carries the format, which the ad itself does not know.
      auto ad = std::make_shared<Ad>(
          [impl, format](auto* self, std::function<void(const fn::Reward&)> onReward) {
            return Show(impl, format, self, std::move(onReward));
          },
          unit);
      impl->ReportFirst([completion, ad] { completion(ad, std::nullopt); });
    });
  }

  template <class Ad>
  static bool Show(Impl* impl, Format format, Ad* raw, std::function<void(const fn::Reward&)> onReward) {
    // The callbacks below capture this shared pointer, so the ad lives until its show has ended
    // even when the game lets go of it. They read the listeners when the report is delivered, so
    // one set after Show still counts.
    auto ad = std::static_pointer_cast<Ad>(raw->shared_from_this());
    auto failed = [impl, ad](const std::string& error) {
      impl->ReportFirst([ad, error] {
        if (ad->OnAdFullScreenContentFailed) ad->OnAdFullScreenContentFailed(fn::AdError{1, error});
      });
    };
    // True for a spent and for a destroyed ad alike; both get the same message, sent by the next
    // event run.
    if (!ad->CanShowAd()) {
      impl->Schedule(0, [failed] { failed("The ad was already shown"); });
      return false;
    }
    // Set before StartScreen, so an ad refused because another is on screen is used up as well and
    // has to be loaded anew.
    ad->spent = true;
    const long long micros =
        static_cast<long long>(impl->behaviours[0][format].revenue * 1e6);
    const bool started = impl->StartScreen(
        Network::First, format, ad->unit(),
        [impl, ad] {
          impl->ReportFirst([ad] {
            if (ad->OnAdFullScreenContentOpened) ad->OnAdFullScreenContentOpened();
            // An app-open ad also reports the impression it recorded.
            if constexpr (std::is_base_of_v<fn::AppOpenAd, Ad>) {
              if (ad->OnAdImpressionRecorded) ad->OnAdImpressionRecorded();
            }
          });
        },
        [impl, ad, micros] {
          impl->ReportFirst([ad, micros] {
            if (ad->OnAdPaid) ad->OnAdPaid(fn::AdValue{micros, "USD"});
          });
        },
        [impl, ad] {
          impl->ReportFirst([ad] {
            if (ad->OnAdFullScreenContentClosed) ad->OnAdFullScreenContentClosed();
          });
        },
        failed,
        [impl, onReward] {
          impl->ReportFirst([onReward] {
            if (onReward) onReward(fn::Reward{1, "coins"});
          });
        });
    // Of the first network's full-screen ads only the app-open ad reports a
    // click on it.
    if constexpr (std::is_base_of_v<fn::AppOpenAd, Ad>) {
      // StartScreen has no parameter for clicks, so the callback is added to the record it made.
      // The test guards the access, as a failed show leaves no record of this ad.
      if (started && impl->screen) {
        impl->screen->reportClicked = [impl, ad] {
          impl->ReportFirst([ad] {
            if (ad->OnAdClicked) ad->OnAdClicked();
          });
        };
      }
    }
    return started;
  }

  Impl* impl_;
};

// ---- the mediation network ----------------------------------------------------------------

class LocalAdNetwork::Impl::MediationSdk : public med::MediationAdSdk {
 public:
  explicit MediationSdk(Impl* impl) : impl_(impl) {}

  void SetSdkKey(const std::string& key) override { key_ = key; }
  void SetHasUserConsent(bool consent) override {
    engine::Log::Info(std::string("Local ad network: mediation consent flag ") + (consent ? "true" : "false"));
    consent_ = consent;
  }
  void SetDoNotSell(bool doNotSell) override { doNotSell_ = doNotSell; }
  void SetCreativeDebuggerEnabled(bool) override {}
  void InitializeSdk() override {
    // An empty key only causes this warning; the start goes on and completes as usual.
    if (key_.empty()) engine::Log::Warning("Local ad network: the mediation SDK was started without a key");
    Impl* impl = impl_;
    impl_->Schedule(impl_->behaviours[1].initSeconds, [impl, this] {
      // Set before the event is invoked, so a listener that asks IsInitialized gets true.
      impl->medInitialized = true;
      engine::Log::Info("Local ad network: the mediation network is ready");
      OnSdkInitialized.Invoke();
    });
  }
  bool IsInitialized() const override { return impl_->medInitialized; }
  void ShowMediationDebugger() override { engine::Log::Info("Local ad network: no mediation debugger here"); }

  void CreateBanner(const std::string& adUnitId, med::BannerPosition) override {
    // Creating a banner again for the same unit starts it over as not loaded, hidden and unpaid.
    // Unlike a view of the first network, it stays hidden until ShowBanner is called.
    impl_->medBanners[adUnitId] = MediationBanner{true, false, false, false};
  }
  void SetBannerBackgroundColor(const std::string&, med::Color color) override { background_ = color; }
  void LoadBanner(const std::string& unit) override {
    auto it = impl_->medBanners.find(unit);
    // A load for a unit without a banner is dropped: no count, no report.
    if (it == impl_->medBanners.end()) return;
    ++impl_->loads[1][static_cast<int>(Format::Banner)];
    const FormatBehaviour& b = impl_->behaviours[1][Format::Banner];
    const bool fill = b.fill && !unit.empty();
    const std::string error = unit.empty() ? "Invalid ad unit id" : b.error;
    Impl* impl = impl_;
    impl_->Schedule(b.loadSeconds, [impl, this, unit, fill, error] {
      auto found = impl->medBanners.find(unit);
      if (found == impl->medBanners.end()) return;  // destroyed meanwhile
      found->second.loaded = fill;
      if (fill) {
        // Each filled load is a new ad and may be paid again: a visible banner loaded three times
        // at 0.0004 brings 0.0012 in total.
        found->second.paid = false;
        OnBannerLoaded.Invoke(unit, Info(unit, Format::Banner));
        // PayBanner looks the unit up again instead of using `found`, because the listener just
        // invoked may have destroyed the banner.
        PayBanner(unit);
      } else {
        OnBannerLoadFailed.Invoke(unit, med::ErrorInfo{204, error});
      }
    });
  }
  void ShowBanner(const std::string& unit) override {
    auto it = impl_->medBanners.find(unit);
    if (it == impl_->medBanners.end()) return;
    it->second.visible = true;
    PayBanner(unit);
  }
  void HideBanner(const std::string& unit) override {
    auto it = impl_->medBanners.find(unit);
    if (it != impl_->medBanners.end()) it->second.visible = false;
  }
  void DestroyBanner(const std::string& unit) override { impl_->medBanners.erase(unit); }

  void LoadInterstitial(const std::string& unit) override { LoadFullScreen(Format::Interstitial, unit); }
  bool IsInterstitialReady(const std::string& unit) const override { return Ready(impl_->medInterstitials, unit); }
  void ShowInterstitial(const std::string& unit) override { ShowFullScreen(Format::Interstitial, unit); }
  void LoadRewardedAd(const std::string& unit) override { LoadFullScreen(Format::Rewarded, unit); }
  bool IsRewardedAdReady(const std::string& unit) const override { return Ready(impl_->medRewarded, unit); }
  void ShowRewardedAd(const std::string& unit) override { ShowFullScreen(Format::Rewarded, unit); }

  void ClickBanner(const std::string& unit) { OnBannerClicked.Invoke(unit, Info(unit, Format::Banner)); }
  bool consent() const { return consent_; }

 private:
  // Reads the revenue as it is set now. Banner reports build this anew each time, while a
  // full-screen show builds it once and reuses it.
  med::AdInfo Info(const std::string& unit, Format format) const {
    return med::AdInfo{unit, kHouseNetworkName, MediationFormatName(format),
                       impl_->behaviours[1][format].revenue};
  }
  void PayBanner(const std::string& unit) {
    auto it = impl_->medBanners.find(unit);
    if (it == impl_->medBanners.end()) return;
    MediationBanner& b = it->second;
    if (!b.loaded || !b.visible || b.paid) return;
    // Set before the event is invoked: a listener that calls ShowBanner comes back here and must
    // find the impression already paid.
    b.paid = true;
    ++impl_->shown[1][static_cast<int>(Format::Banner)];
    OnBannerRevenuePaid.Invoke(unit, Info(unit, Format::Banner));
  }
  // Uses find, so asking about an unknown unit answers false without creating an entry for it.
  static bool Ready(const std::map<std::string, MediationUnit>& units, const std::string& unit) {
    auto it = units.find(unit);
    return it != units.end() && it->second.ready;
  }
  std::map<std::string, MediationUnit>& Units(Format format) {
    return format == Format::Rewarded ? impl_->medRewarded : impl_->medInterstitials;
  }
  // Readiness is a flag per unit, not a count: two filled loads in a row still allow one show. A
  // failed load leaves an ad that was ready before in place.
  void LoadFullScreen(Format format, const std::string& unit) {
    ++impl_->loads[1][static_cast<int>(format)];
    const FormatBehaviour& b = impl_->behaviours[1][format];
    const bool fill = b.fill && !unit.empty();
    const std::string error = unit.empty() ? "Invalid ad unit id" : b.error;
    Units(format)[unit].loading = true;
    Impl* impl = impl_;
    impl_->Schedule(b.loadSeconds, [impl, this, format, unit, fill, error] {
      (void)impl;
      MediationUnit& u = Units(format)[unit];
      u.loading = false;
      if (fill) u.ready = true;
      if (format == Format::Rewarded) {
        if (fill) OnRewardedLoaded.Invoke(unit, Info(unit, format));
        else OnRewardedLoadFailed.Invoke(unit, med::ErrorInfo{204, error});
      } else {
        if (fill) OnInterstitialLoaded.Invoke(unit, Info(unit, format));
        else OnInterstitialLoadFailed.Invoke(unit, med::ErrorInfo{204, error});
      }
    });
  }
  void ShowFullScreen(Format format, const std::string& unit) {
    // Taken once at the start, so the payment, the reward and the closing of one show carry the
    // same revenue even if the setting changes in between.
    const med::AdInfo info = Info(unit, format);
    const bool rewarded = format == Format::Rewarded;
    auto failed = [this, unit, info, rewarded](const std::string& error) {
      const med::ErrorInfo e{-23, error};
      if (rewarded) OnRewardedDisplayFailed.Invoke(unit, e, info);
      else OnInterstitialDisplayFailed.Invoke(unit, e, info);
    };
    MediationUnit& u = Units(format)[unit];
    if (!u.ready) {
      impl_->Schedule(0, [failed] { failed("No ad is loaded for this unit"); });
      return;
    }
    // Cleared before the attempt, so a display failure also uses up the load and the unit has to
    // be loaded again.
    u.ready = false;
    impl_->StartScreen(
        Network::Mediation, format, unit,
        [this, unit, info, rewarded] {
          // An interstitial has no displayed report here; its listener first hears of the show
          // through the payment.
          if (rewarded) OnRewardedDisplayed.Invoke(unit, info);
        },
        [this, unit, info, rewarded] {
          if (rewarded) OnRewardedRevenuePaid.Invoke(unit, info);
          else OnInterstitialRevenuePaid.Invoke(unit, info);
        },
        [this, unit, info, rewarded] {
          if (rewarded) OnRewardedHidden.Invoke(unit, info);
          else OnInterstitialHidden.Invoke(unit, info);
        },
        failed,
        [this, unit, info] { OnRewardedReceivedReward.Invoke(unit, med::Reward{"coins", 1}, info); });
  }

  Impl* impl_;
  std::string key_;
  bool consent_ = false, doNotSell_ = false;
  med::Color background_;
};

LocalAdNetwork::Impl::Impl(bool quiet) {
  behaviours[0] = DefaultBehaviour(Network::First, quiet);
  behaviours[1] = DefaultBehaviour(Network::Mediation, quiet);
  firstSdk = std::make_unique<FirstSdk>(this);
  mediationSdk = std::make_unique<MediationSdk>(this);
}

// ---- LocalAdNetwork ------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(bool quiet) : impl_(std::make_unique<Impl>(quiet)) {}
// Defined here because unique_ptr can only destroy Impl where its type is complete.
LocalAdNetwork::~LocalAdNetwork() = default;

firstnet::FirstAdNetworkSdk& LocalAdNetwork::first() { return *impl_->firstSdk; }
mediation::MediationAdSdk& LocalAdNetwork::mediation() { return *impl_->mediationSdk; }
// A reference to the live settings. Changes reach later loads and shows; a load under way keeps
// its delay, fill and error text.
NetworkBehaviour& LocalAdNetwork::behaviour(Network network) { return impl_->behaviours[static_cast<int>(network)]; }
// Waiting events and the ad on screen hold absolute times of the old clock, so a clock with
// another starting point shifts them. Set it before the first load.
void LocalAdNetwork::SetClock(std::function<double()> now) { impl_->clock = std::move(now); }

// Runs due events by time, then by sequence: with events for 2.0 and 1.5 and the clock at 3, the
// one for 1.5 goes first. `now` is read once, and an event added by an action runs in the same
// call if it is due by then. Delays added by an action count from the current clock, not from the
// planned time: a reward due at 15 but handled at 16 with a lag of 2 is reported at 18.
void LocalAdNetwork::Tick() {
  const double now = impl_->Now();
  auto& events = impl_->events;
  for (;;) {
    auto due = events.end();
    for (auto it = events.begin(); it != events.end(); ++it) {
      if (it->due > now) continue;
      if (due == events.end() || it->due < due->due || (it->due == due->due && it->seq < due->seq)) due = it;
    }
    if (due == events.end()) break;
    // Moved out and erased before it runs, because the action may add events or clear the list,
    // which would invalidate the iterator. For the same reason the search starts afresh each time.
    auto action = std::move(due->action);
    events.erase(due);
    action();
  }
  if (impl_->screen) {
    auto& s = *impl_->screen;
    s.info.elapsed = static_cast<float>(now - s.shownAt);
    // Only ever switched on, so the ad does not become unclosable again.
    if (s.info.elapsed >= s.behaviour.closableAfterSeconds) s.info.closable = true;
  }
}

// Drops waiting events and the ad on screen without any report. Behaviours, counters, the clock,
// the key and the consent flag stay as they are.
void LocalAdNetwork::Reset() {
  impl_->events.clear();
  impl_->screen.reset();
  for (auto& w : impl_->firstBanners) {
    // The game may still hold these views; destroying them makes sure that they no longer count as
    // on screen.
    if (auto b = w.lock()) b->Destroy();
  }
  impl_->firstBanners.clear();
  impl_->medBanners.clear();
  impl_->medInterstitials.clear();
  impl_->medRewarded.clear();
  impl_->medInitialized = false;
  impl_->appState.listener_ = nullptr;
}

// Returns a copy, with `elapsed` and `closable` as the last Tick left them.
std::optional<Screenful> LocalAdNetwork::onScreen() const {
  if (!impl_->screen) return std::nullopt;
  return impl_->screen->info;
}

// Closes the ad whatever `closable` says; a caller who wants to respect it reads onScreen first. A
// reward not yet earned is lost, while one already earned still arrives.
bool LocalAdNetwork::CloseOnScreen() {
  if (!impl_->screen) return false;
  auto report = impl_->screen->reportClosed;
  engine::Log::Info(std::string("Local ad network: the player closed the ") + ToString(impl_->screen->info.format) +
                    " ad after " + std::to_string(impl_->screen->info.elapsed) + " s");
  // The slot is freed before the report, so a listener may show the next ad right away without
  // being told that another is on screen.
  impl_->EndScreen();
  if (report) report();
  return true;
}

bool LocalAdNetwork::ClickOnScreen() {
  if (!impl_->screen) return false;
  engine::Log::Info(std::string("Local ad network: the player clicked the ") + ToString(impl_->screen->info.format) +
                    " ad after " + std::to_string(impl_->screen->info.elapsed) + " s");
  // Most formats have no click callback; the result is still true, since it tells that an ad was
  // there, not that a click was reported.
  if (auto report = impl_->screen->reportClicked) report();
  return true;
}

// When both networks have a banner up, the mediation network's is named. ClickBanner searches in
// the same order, so a click goes to the banner named here.
std::optional<Network> LocalAdNetwork::bannerOnScreen() const {
  for (const auto& [unit, b] : impl_->medBanners) {
    if (b.loaded && b.visible) return Network::Mediation;
  }
  for (const auto& w : impl_->firstBanners) {
    if (auto b = w.lock(); b && b->OnScreen()) return Network::First;
  }
  return std::nullopt;
}

bool LocalAdNetwork::ClickBanner() {
  for (const auto& [unit, b] : impl_->medBanners) {
    if (b.loaded && b.visible) {
      impl_->mediationSdk->ClickBanner(unit);
      return true;
    }
  }
  for (const auto& w : impl_->firstBanners) {
    if (auto b = w.lock(); b && b->OnScreen()) {
      b->Click();
      return true;
    }
  }
  return false;
}

void LocalAdNetwork::NotifyAppState(firstnet::AppState state) {
  // Works on a copy, so the listener may be replaced or removed while its report is being
  // delivered.
  auto listener = impl_->appState.listener_;
  if (!listener) return;
  impl_->ReportFirst([listener, state] { listener(state); });
}

int LocalAdNetwork::loadRequests(Network network, Format format) const {
  return impl_->loads[static_cast<int>(network)][static_cast<int>(format)];
}
bool LocalAdNetwork::mediationHasUserConsent() const { return impl_->mediationSdk->consent(); }
int LocalAdNetwork::impressions(Network network, Format format) const {
  return impl_->shown[static_cast<int>(network)][static_cast<int>(format)];
}

// ---- behaviour from settings and scripts ----------------------------------------------------

namespace {

bool ParseSeconds(const std::string& value, float& out) {
  try {
    std::size_t used = 0;
    const float v = std::stof(value, &used);
    // The whole text must be the number, so "2s" is refused. The negated comparison also catches
    // NaN, and the upper limit catches infinity. Text that is no number makes stof throw and ends
    // in the catch; `out` is written only on success.
    if (used != value.size() || !(v >= 0) || v > 3600) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Checks the value before storing it, so a false result leaves the behaviour unchanged and
// explains itself in `error`. On success `error` is not touched.
bool LocalAdNetwork::Set(Network network, std::optional<Format> format, const std::string& key,
                         const std::string& value, std::string& error) {
  NetworkBehaviour& nb = behaviour(network);
  const std::string secondsHint = "expected seconds from 0 to 3600, got \"" + value + "\"";
  if (!format) {
    if (key != "initSeconds") {
      error = "\"" + key + "\" needs a format (banner, interstitial, rewarded, appOpen); only initSeconds belongs to the network";
      return false;
    }
    if (!ParseSeconds(value, nb.initSeconds)) {
      error = secondsHint;
      return false;
    }
    return true;
  }
  FormatBehaviour& b = nb[*format];
  if (key == "fill") {
    if (value != "true" && value != "false") {
      error = "fill is true or false, got \"" + value + "\"";
      return false;
    }
    b.fill = value == "true";
  } else if (key == "error") {
    if (value.empty()) {
      error = "error needs a text";
      return false;
    }
    b.error = value;
  } else if (key == "show") {
    if (value != "closed" && value != "failed") {
      error = "show is closed or failed, got \"" + value + "\"";
      return false;
    }
    // Only chooses the outcome; failAfterSeconds decides whether the ad fails at once or after it
    // has appeared.
    b.failToDisplay = value == "failed";
  } else if (key == "rewardAtSeconds") {
    if (value == "never") {
      // Without a time no reward event is scheduled, so the ad can be watched to its end and
      // closed without earning anything.
      b.rewardAtSeconds.reset();
    } else {
      float s = 0;
      if (!ParseSeconds(value, s)) {
        error = secondsHint + " or never";
        return false;
      }
      b.rewardAtSeconds = s;
    }
  } else if (key == "revenue") {
    try {
      std::size_t used = 0;
      const double v = std::stod(value, &used);
      // Thrown into the catch just below, so a number out of range and a text that is no number
      // share one message.
      if (used != value.size() || !(v >= 0) || v > 1000) throw std::invalid_argument("range");
      b.revenue = v;
    } catch (...) {
      error = "revenue is US dollars from 0 to 1000, got \"" + value + "\"";
      return false;
    }
  } else {
    // The remaining keys are all plain durations, so they share one range check and differ only in
    // the field they write.
    float* target = key == "loadSeconds"             ? &b.loadSeconds
                    : key == "failAfterSeconds"     ? &b.failAfterSeconds
                    : key == "lengthSeconds"        ? &b.lengthSeconds
                    : key == "closableAfterSeconds" ? &b.closableAfterSeconds
                    : key == "rewardLagSeconds"     ? &b.rewardLagSeconds
                                                    : nullptr;
    if (!target) {
      error = "unknown key \"" + key +
              "\" (fill, error, loadSeconds, show, failAfterSeconds, lengthSeconds, closableAfterSeconds, "
              "rewardAtSeconds, rewardLagSeconds, revenue)";
      return false;
    }
    if (!ParseSeconds(value, *target)) {
      error = secondsHint;
      return false;
    }
  }
  return true;
}

// A bad entry is noted with its path and skipped, and the rest still applies, so one mistake in
// the settings does not discard the others.
void LocalAdNetwork::Configure(const nlohmann::json& adNetworks, std::vector<std::string>& problems) {
  if (!adNetworks.is_object()) {
    problems.push_back("\"adNetworks\" should be an object");
    return;
  }
  for (const auto& [networkName, networkValue] : adNetworks.items()) {
    const auto network = ParseNetwork(networkName);
    if (!network) {
      problems.push_back("adNetworks: unknown network \"" + networkName + "\" (first, mediation)");
      continue;
    }
    if (!networkValue.is_object()) {
      problems.push_back("adNetworks." + networkName + " should be an object");
      continue;
    }
    for (const auto& [name, value] : networkValue.items()) {
      const std::string where = "adNetworks." + networkName + "." + name;
      std::optional<Format> format;
      // The only entry directly under a network that is a plain value. `format` stays empty for
      // it, which is how Set recognises a setting of the whole network.
      if (name != "initSeconds") {
        format = ParseFormat(name);
        if (!format) {
          problems.push_back(where + ": unknown (initSeconds, banner, interstitial, rewarded, appOpen)");
          continue;
        }
        if (!value.is_object()) {
          problems.push_back(where + " should be an object");
          continue;
        }
      }
      // Turns the JSON value into text so that Set does the checking for settings too. Numbers go
      // through double: 2 becomes "2.0", a valid time, but `fill` given as 1 becomes "1.0" and is
      // refused. A null is accepted only for rewardAtSeconds, where it means never.
      auto apply = [&](const std::string& key, const nlohmann::json& v, const std::string& at) {
        std::string text;
        if (v.is_string()) text = v.get<std::string>();
        else if (v.is_boolean()) text = v.get<bool>() ? "true" : "false";
        else if (v.is_number()) text = nlohmann::json(v.get<double>()).dump();
        else if (v.is_null() && key == "rewardAtSeconds") text = "never";
        else {
          problems.push_back(at + ": a value of the wrong type");
          return;
        }
        std::string error;
        if (!Set(*network, format, key, text, error)) problems.push_back(at + ": " + error);
      };
      if (!format) {
        apply("initSeconds", value, where);
        continue;
      }
      for (const auto& [key, v] : value.items()) apply(key, v, where + "." + key);
    }
  }
}

}  // namespace sdk::localads
