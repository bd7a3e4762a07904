#pragma once
// The shop: the shop panel with its coin packs, bundles and the no-ads item,
// the grants of completed purchases (coins, free hint uses, ads removed) with
// a flight of tokens into the coin counter, the free-coins video offered when
// the shop closes, the one-time no-ads offer panel and the room kept for the
// banner under the game panel. Every rewarded video of the game is asked for
// here and paid out by the source that asked for it.
//
// Coins are credited the moment they are earned (a video that rewarded, a
// purchase delivered); the flying tokens only count the label up, so a quit,
// a pause or a kill during the flight loses nothing.
#include <functional>
#include <string>
#include <string_view>
#include <utility>  // before Routine.h, which uses std::exchange
#include <vector>

#include "economy/ShopLayout.h"
#include "flow/ScreenState.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Text;
class Button;
class ScrollRect;
class Image;
}  // namespace engine

namespace economy {

enum class RewardedVideoSource { DailyGift2X = 0, FinishPuzzle2X = 1, AfterShopPanelClosed = 2, InGame = 3, Wheel = 4, None = 5 };
const char* RewardedVideoSourceName(RewardedVideoSource source);

// How the shop reaches rewarded videos: the game's ad policy, set by the
// composition root (tests put a fake in place). `show` answers exactly once,
// true only when the player earned the reward.
struct RewardedVideoPort {
  std::function<bool()> isReady;
  std::function<void(std::function<void(bool rewarded)>)> show;
};

// The store keys of the bundles' purchase days.
inline constexpr const char* kStarterBundleDateKey = "StarterBundleDate";
inline constexpr const char* kDailyBundleDateKey = "DailyBundleDate";
inline constexpr const char* kWeeklyBundleDateKey = "WeeklyBundleDate";
// Bundles whose purchase day waits for the trusted date (plain store key,
// the bundle numbers "," joined).
inline constexpr const char* kBundleDatesOwedKey = "com.tallfern.shop.bundleDatesOwed";

class ShopController : public engine::Component {
 public:
  static ShopController* instance;
  static RewardedVideoPort rewardedVideos;
  // The trusted current date as a day of the year (1-366), or 0 while it is
  // not known (set by the composition root from the trusted-time service).
  static std::function<int()> trustedDayOfYear;
  // Asked first by the back key while the shop is in front: true when it
  // took the key (the store's confirmation card, a purchase in progress).
  static std::function<bool()> interceptBack;

  // ---- screen objects (set by the composition root) --------------------------
  engine::GameObject* ShopPanel = nullptr;
  engine::GameObject* VideoPanel = nullptr;
  engine::Button* WatchButton = nullptr;
  engine::Text* WatchButtonText = nullptr;
  engine::Text* VideoPanelText = nullptr;
  engine::GameObject* DontLikeAdsPanel = nullptr;
  engine::GameObject* ShopButtonMainMenu = nullptr;
  engine::GameObject* coinposofshopMainMenu = nullptr;
  engine::GameObject* ShopButtonShopPanel = nullptr;
  engine::GameObject* coinposofshopShopPanel = nullptr;
  engine::Text* CoinCountText = nullptr;
  engine::ScrollRect* ShopScroll = nullptr;
  engine::GameObject* ShopCard = nullptr;     // the shop panel's card ("BG")
  engine::GameObject* ShopContent = nullptr;  // the scrolled list of items
  engine::GameObject* Noads = nullptr;
  engine::GameObject* Pack[7] = {};  // Pack[1] ... Pack[6]
  engine::GameObject* StarterBundle = nullptr;
  engine::GameObject* DailyBundle = nullptr;
  engine::GameObject* WeeklyBundle = nullptr;
  engine::GameObject* SuperBundle = nullptr;
  engine::GameObject* RestoreButton = nullptr;
  engine::GameObject* CoinImageWidth = nullptr;  // the coin token template
  std::string RandomHint, MultiHint, PickUpHint;  // sprite names of the hint tokens
  engine::GameObject* GamePanel = nullptr;
  engine::GameObject* FlightCanvas = nullptr;  // where tokens fly (the canvas)
  // Every counter label that shows the balance (welcome screen, level
  // screen, shop panel); refreshed together.
  std::vector<engine::Text*> CoinLabels;

  // ---- state -----------------------------------------------------------------
  // Where coin flights land now: the shop panel's counter while it is open.
  engine::GameObject* shopButtonCurrent = nullptr;
  engine::GameObject* coinposofshop = nullptr;
  // Where the rewarded video about to be asked for was requested; read when
  // WatchRevardedVideo is called.
  RewardedVideoSource rewardedVideoSource = RewardedVideoSource::AfterShopPanelClosed;
  screens::ScreenState::Screens currentScreen = screens::ScreenState::Screens::WelcomeScreen;
  // The daily gift writes its coin amount here before asking for a double.
  int dailyGiftCoinAmount = 0;
  // The section gift's own coin animation for its doubled gift; when none is
  // set, the coins fly as for any video.
  std::function<void(int coins)> sectionGiftCoinAnimation;
  int openShopRequests = 0;
  // The share of the screen height kept for the banner under the game panel.
  float bannerShare = 0;

  const char* TypeName() const override { return "ShopController"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- panels ----------------------------------------------------------------
  void OpenShopPanel();
  void CloseShopPanel();
  void OpenVideoPanel();
  void CloseVideoPanel();
  void OpenDontLikeAdsPanel();
  void CloseDontLikeAdsPanel();
  void SetPrices();
  void EnableWatchButton(bool isfirst);
  void OnWatchButtonOnWatchClicked();
  void RestorePurchase();
  bool IsShopOpen() const;
  // The back key on ShopPanel, WatchPanel or DontLikeAdsPanel.
  void OnBack(screens::ScreenState::Screens screen);

  // ---- rewarded videos ---------------------------------------------------------
  // Starts a rewarded video for `rewardedVideoSource` as it is now. The
  // source is captured here: the payout goes to it even if another caller
  // changes the field before the video ends. `answered` (optional) is told
  // exactly once whether the video rewarded, also when none was ready.
  void WatchRevardedVideo(std::function<void(bool rewarded)> answered = {});
  void WatchRevardedVideo(RewardedVideoSource source, std::function<void(bool rewarded)> answered = {});
  // Pays the reward of one source (the routing table of the shop).
  void RewardUser(RewardedVideoSource source, int dailyGiftCoins);

  // ---- grants ----------------------------------------------------------------
  // Credits `coincount` at once and flies nine coins to the counter, which
  // counts up to the new balance.
  engine::CoroutineHandle AnimateCoin(int coincount);
  // Adds coins to the balance through the progress store (which holds it
  // within the 32-bit range); returns the balance before.
  static int CreditCoins(int coincount);
  void BuyCoinSucces(int coinGroup);
  void BuyBundleSucces(int bundleGroup);
  void BuyBundle(int hintcount, int coincount);
  // Raised by BuyBundle once for each booster (pick a cell, multi letter,
  // random letter, in that order) with the booster's free-use key and the
  // number of uses bought: the booster's controller in the scene adds them
  // and sets `taken`; when none takes them the shop adds them to the stored
  // count itself.
  static engine::Event<std::string_view, int, bool&>& FreeHintUsesBought();
  void RemoveAdsSuccess();
  // Stores the bundle's purchase day now if the trusted date is known, else
  // as soon as it is.
  void SetPurchasedTime(int BundleNo);
  // The bonus label of pack k (2-6), or empty when a price is not known.
  static std::string BonusLabel(int k, float pricePack1, float pricePackK);

  // ---- banner room -------------------------------------------------------------
  void AdjustLayoutForBanner();
  // Banner height in pixels at `dpi`: dpi / 160 * 75.
  static float BannerHeight(float dpi);
  static float screenDpi;  // the desktop has no phone dpi; set by the root

  // The counters show the stored balance.
  void RefreshCoinLabels();

 private:
  // The items on offer closed up, with no hole for a hidden one.
  void LayOutItems();
  ShopCardFit cardFit_;
  engine::Routine AnimateCoinRoutine(int from, int coincount, int tokens, int kind);
  engine::Routine WatchButtonWhenReady(bool isfirst);
  engine::Routine ShowAndAdjustBannerFirst();
  engine::Routine OwedBundleDates();
  void FlyToken(int index, int tokens, int kind, std::shared_ptr<int> shown, int step);
  void SetPrice(engine::GameObject* item, const char* child, const std::string& text);
  void ShowCount(int count);
  engine::CoroutineHandle watchRoutine_;
  float bannerBaseAnchor_ = -1;  // the game panel's bottom anchor before any room
};

}  // namespace economy
