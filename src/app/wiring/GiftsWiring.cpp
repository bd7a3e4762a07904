/*
 * Connects the in-game watch offer, the section gift box, the trusted clock and the daily gift to
 * their scene objects, and lets scripts drive and inspect them. InstallTrustedTime has to run
 * before WireGifts, because the clock choice and server address it leaves in shared static state
 * are read when the TimerController is created. WireGifts in turn needs the level screen, the gift
 * animator and the shop, and stops with an error without them. A script's date goes into the same
 * shared state and straight to a running timer, so it can arrive before or after the wiring.
 */
#include "app/wiring/GiftsWiring.h"

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "tuning/RemoteConfigController.h"
#include "tuning/TuningRanges.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "app/Settings.h"
#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/WallClock.h"
#include "screens/DailyGiftController.h"
#include "screens/DailyGiftRule.h"
#include "screens/TimerController.h"
#include "wordplay/SectionGiftAnimator.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "wordplay/WatchButtonController.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserServices.h"
#endif
namespace app::wiring {

namespace {

// Holds what is decided about the clock before a TimerController exists. When more than one field
// is set, the system clock wins over the script's date, and that date wins over the server.
struct TrustedTimeSetup {
  bool systemClock = false;                      // "trustedTime": false
  // Empty means that no server is asked.
  std::string url;                               // the time server of this run
  std::optional<sdk::LocalDateTime> scriptDate;  // a date a script put in place before the game was up
};
// A function-local static is built on first use, so settings and script commands can write to it
// before any scene is loaded.
TrustedTimeSetup& Time() {
  static TrustedTimeSetup t;
  return t;
}

screens::DailyGiftController* Daily() { return screens::DailyGiftController::instance; }

// A missing button adds no listener and does not stop the caller, which finds the failure
// afterwards through w.ok().
void OnClick(SceneWiring& w, const std::string& path, std::function<void()> action) {
  if (auto* b = w.Get<engine::Button>(path, "Button")) b->onClick.AddListener(std::move(action));
}

void WireTrustedTimeAndDailyGift(SceneWiring& w) {
  auto& scene = engine::Engine::Get().scene();
  // The timer is created once. If one already exists it keeps its date and its attempts, and the
  // choice below is not made again.
  if (!screens::TimerController::instance) {
    auto& timer = scene.CreateRoot("TimerController").AddComponent<screens::TimerController>();
    timer.timeUrl = Time().url;
    // The order of these tests is the order of precedence. With a script date in place StartSeries
    // is not called, so a scripted run does not depend on the network.
    if (Time().systemClock) timer.UseSystemClock();
    else if (Time().scriptDate) timer.SetTrustedDate(*Time().scriptDate);
    else if (!timer.timeUrl.empty()) timer.StartSeries();
    else engine::Log::Info("TimerController: no time server in this run (\"trustedTimeUrl\"); the date comes from the script");
  }
  // The shop stamps its bundles with the trusted day.
  economy::ShopController::trustedDayOfYear = [] {
    // Runs on each request, so the shop sees a date that arrived after wiring. 0 stands for "no
    // trusted date", whether the timer is missing or has no answer yet.
    auto* timer = screens::TimerController::instance;
    const auto now = timer ? timer->TrustedNow() : std::nullopt;
    return now ? screens::DayOfYear(*now) : 0;
  };

  const std::string panel = "Canvas/Panels/DailyGift/DailyGiftPanel/";
  const std::string next = "Canvas/Panels/DailyGift/NextGiftPanel/";
  // The controller is filled while still off the scene and attached only at the end. The button
  // handlers below find it through Daily() when pressed, so they can be added before that.
  auto daily = std::make_unique<screens::DailyGiftController>();
  daily->DailyGiftPanel = w.Object("Canvas/Panels/DailyGift/DailyGiftPanel");
  // Scene names count from 1 and the array from 0: Buttons[0] is Box1 and Buttons[2] is Box3.
  for (int i = 0; i < 3; ++i) daily->Buttons[i] = w.Object(panel + "BG/Box" + std::to_string(i + 1));
  daily->CollectButton = w.Object(panel + "BG/CollectButton");
  daily->DoubleCollectButton = w.Object(panel + "BG/DoubleCollectButton");
  daily->CoinImagBig = w.Object(panel + "BG/CoinImagBig");
  daily->picktext = w.Get<engine::Text>(panel + "BG/picktext", "Text");
  daily->CongText = w.Get<engine::Text>(panel + "BG/CongText", "Text");
  daily->coincountText = w.Get<engine::Text>(panel + "BG/CollectButton/coincountText", "Text");
  daily->DoublecoincountText = w.Get<engine::Text>(panel + "BG/DoubleCollectButton/DoublecoincountText", "Text");
  daily->NextGiftPanel = w.Object("Canvas/Panels/DailyGift/NextGiftPanel");
  daily->NextGiftCountdown = w.Get<engine::Text>(next + "BG/Countdown", "Text");
  daily->NextGiftLine = w.Object(next + "BG/Text");
  daily->OfflineText = w.Object(next + "BG/OfflineText");
  for (int i = 0; i < 3; ++i) {
    // Captures i by value, since the loop variable is gone by the time of a press. A press on Box3
    // calls SelectDailyGift(2).
    OnClick(w, panel + "BG/Box" + std::to_string(i + 1), [i] {
      if (auto* d = Daily()) d->SelectDailyGift(i);
    });
  }
  OnClick(w, panel + "BG/CollectButton", [] {
    if (auto* d = Daily()) d->Collect();
  });
  OnClick(w, panel + "BG/DoubleCollectButton", [] {
    if (auto* d = Daily()) d->OnDailyGiftWatch2XButtonClicked();
  });
  OnClick(w, next + "BG/OkButton", [] {
    if (auto* d = Daily()) d->CloseNextGiftPanel();
  });
  OnClick(w, "Canvas/Panels/WellcomeScreenUI/DailyPuzzleButtonInMainScreen", [] {
    if (auto* d = Daily()) d->OnDailyButton();
  });
  // Returning here destroys the unattached controller. The caller sees the failure through its own
  // w.ok() test.
  if (!w.ok()) return;
  // Relies on Canvas/Systems being there; WireScreenFlow requires the same object, and its gift
  // animator is a condition for getting this far.
  scene.Find("Canvas/Systems")->AttachComponent(std::move(daily));
}

}  // namespace

void InstallTrustedTime(bool window) {
#ifdef __EMSCRIPTEN__
  // A page asks the server it came from: the only one it may reach freely.
  const std::string server = web::PageAddress();
#else
  const std::string server = "https://www.debian.org/";
#endif
  // The date comes from the "Date" header of one HEAD request to this
  // address at start (nothing else is sent), unless the player turns it off.
  Time().systemClock = !Settings::GetBool("trustedTime", true);
  // With the system clock chosen the address is cleared even if one is configured. Otherwise the
  // setting wins, and the built-in server is the default only when `window` is true. A run without
  // a window and without the setting gets "", so the timer waits for a script's date.
  Time().url = Time().systemClock ? "" : Settings::GetString("trustedTimeUrl", window ? server : "");
}

// Wires in order of dependence: the watch button on the level screen, the gift box, the clock and
// daily gift, and last the watch controller. A failure returns at once and leaves the earlier
// steps in place.
bool WireGifts(SceneWiring& w) {
  const std::string button = "Canvas/GameplayScreen/WatchButtonInGame";
  auto* level = wordplay::LevelManager::instance;
  if (!level) {
    w.Fail("Main scene: the watch offer needs the level screen");
    return false;
  }
  level->WatchButtonInGame = w.Object(button);
  level->WatchButtonRing = w.Get<engine::Image>(button + "/Image", "Image");
  level->WatchButtonAmountText = w.Get<engine::Text>(button + "/Face/Amount", "Text");
  auto* press = w.Get<engine::Button>(button, "Button");
  // Has to precede the next line, which uses `press` without a null test.
  if (!w.ok()) return false;
  press->onClick.AddListener([] {
    if (auto* sound = services::Sound()) sound->PlayButtonClick();
    if (auto* l = wordplay::LevelManager::instance) l->WatchvideoInGame();
  });
  // The section gift box: where its coins fly and what counts them in; the
  // shop pays the doubled gift through the box's own coin flight.
  auto* gift = screens::SectionGiftAnimator::instance;
  // The animator comes from WireScreenFlow and the shop from the level screen's wiring, so both
  // have to run before this.
  auto* shop = economy::ShopController::instance;
  if (!gift || !shop) {
    w.Fail("Main scene: the section gift box needs its animator and the shop");
    return false;
  }
  gift->CoinTarget = w.Object("Canvas/GameplayScreen/TopBar/ShopButton/coinposofshop");
  // The counter and the coin template are borrowed from the level screen and the shop, so those
  // fields must be filled before this point.
  gift->CoinCounter = level->ShopCreditText;
  gift->CoinTemplate = shop->CoinImageWidth;
  gift->FlightCanvas = w.Object("Canvas");
  if (!w.ok()) return false;
  // A video's doubled gift goes to the box on offer, which pays once; one
  // that arrives when the box has paid pays nothing more. Without any box
  // (a script asking the shop directly) the shop's own coin flight pays.
  shop->sectionGiftCoinAnimation = [](int coins) {
    auto* g = screens::SectionGiftAnimator::instance;
    // The paid() test matters once the box is gone: without it a late video reward would fall
    // through to the shop's coin flight and be paid a second time.
    if (g && (g->box || g->paid())) {
      g->StartCoroutine(g->AnimateCollectedCoins(coins));
      return;
    }
    if (auto* s = economy::ShopController::instance) s->AnimateCoin(coins);
  };
  WireTrustedTimeAndDailyGift(w);
  if (!w.ok()) return false;
  // Created last, once everything it works with has been found, and skipped if a controller
  // already exists.
  if (!wordplay::WatchButtonController::instance) {
    engine::Engine::Get().scene().CreateRoot("WatchButtonController").AddComponent<wordplay::WatchButtonController>();
  }
  return true;
}

namespace {

// The offers' tuning values for `set` (unless the remote tuning has
// registered them already). The watch offer's controller copies its four at
// start; a value set later reaches its copy too.
void RegisterOfferTuning() {
  static const char* const kNames[] = {"WatchButtonFirstWaitingTime", "WatchButtonWaitingTime",
                                       "ThresholdCreditOfWatchButtonToAppear", "WatchDurationToDisappear",
                                       "rewarded_video_cost", "level_finish_gift_coin"};
  for (const char* name : kNames) {
    // A setter that is already registered is kept, so calling this again changes nothing.
    if (TuningSetters::Find(name)) continue;
    for (const economy::TuningValue& value : economy::RemoteConfigController::AllValues()) {
      if (std::string(value.fieldName) != name) continue;
      // Captures the tuning value by copy, because the setter outlives the list this loop walks
      // through.
      TuningSetters::Register(name, [value](const std::string& text, std::string& error) {
        // Only NotParsed counts as failure; every other outcome returns true and goes on to the
        // refresh below.
        const bool parsed = economy::ApplyTuningValue(value, text, "set", error) != economy::TuningApply::NotParsed;
        using wordplay::WatchButtonController;
        using economy::RemoteConfigController;
        // Before the controller is ready there is nothing to refresh, as it will take the values
        // at its start. Afterwards all four are copied whichever name was set, so setting
        // level_finish_gift_coin merely repeats the copy.
        if (parsed && WatchButtonController::isready) {
          WatchButtonController::WatchButtonFirstWaitingTime = RemoteConfigController::WatchButtonFirstWaitingTime;
          WatchButtonController::WatchButtonWaitingTime = RemoteConfigController::WatchButtonWaitingTime;
          WatchButtonController::ThresholdCreditOfWatchButtonToAppear =
              RemoteConfigController::ThresholdCreditOfWatchButtonToAppear;
          WatchButtonController::WatchDurationToDisappear = RemoteConfigController::WatchDurationToDisappear;
        }
        return parsed;
      });
    }
  }
}

}  // namespace

void RegisterGiftsAutomation() {
  RegisterOfferTuning();
  ScriptCommands::Register("trustedtime", [](ScriptHost& host, const ScriptLine& line) {
    if (line.args.size() != 1) throw ScriptError("trustedtime needs a date and time (2026-12-23T10:00:00) or fail");
    auto* timer = screens::TimerController::instance;
    if (line.args[0] == "fail") {
      // The time server answers nothing usable from now on.
      Time().url = "http://127.0.0.1:1/";
      // A date left here would win over the failing address when a timer is created later.
      Time().scriptDate.reset();
      // A running timer has to be restarted on the new address. Without one, the address waits in
      // the shared state until WireGifts creates the timer.
      if (timer) {
        timer->timeUrl = Time().url;
        timer->StartSeries();
      }
      host.RunFrames(1);
      return;
    }
    // The parser is given the system clock's present UTC offset, for example 3600 on a machine one
    // hour ahead of UTC.
    const int offset = sdk::WallClock::Now().utcOffsetSeconds;
    const auto date = sdk::LocalDateTime::ParseIso(line.args[0], offset);
    if (!date) throw ScriptError("trustedtime: \"" + line.args[0] + "\" is not a date and time like 2026-12-23T10:00:00");
    // Kept as well as passed on: the stored copy serves a timer created later, the call below one
    // that already runs.
    Time().scriptDate = *date;
    if (timer) timer->SetTrustedDate(*date);
    host.RunFrames(1);
  });
  ScriptCommands::Register("network", [](ScriptHost& host, const ScriptLine& line) {
    // Only the two exact words are accepted, so a misspelling stops the script instead of counting
    // as offline.
    if (line.args.size() != 1 || (line.args[0] != "online" && line.args[0] != "offline")) {
      throw ScriptError("network needs online or offline");
    }
    // The flag is static, so it can be set before any timer exists, and it stays until the next
    // `network` command.
    screens::TimerController::networkReachable = line.args[0] == "online";
    host.RunFrames(1);
  });
  DumpFields::Register("dailyGift", []() -> nlohmann::json {
    nlohmann::json j;
    auto* timer = screens::TimerController::instance;
    // Without a timer the date is null, the counts are 0 and systemClock is false.
    const auto now = timer ? timer->TrustedNow() : std::nullopt;
    j["trustedDate"] = now ? nlohmann::json(now->ToIso()) : nlohmann::json(nullptr);
    j["tryingCount"] = timer ? timer->tryingCount : 0;
    j["attempts"] = timer ? timer->attempts() : 0;
    j["systemClock"] = timer && timer->usesSystemClock();
    j["DR_LastDOY"] = engine::PlayerPrefs::GetInt(screens::kDailyLastDoyKey, 0);
    // HasKey separates a value never saved (null) from a saved 0. DR_LastDOY above makes no such
    // difference and gives 0 for both.
    j["DR_LastYear"] = engine::PlayerPrefs::HasKey(screens::kDailyLastYearKey)
                           ? nlohmann::json(engine::PlayerPrefs::GetInt(screens::kDailyLastYearKey, 0))
                           : nlohmann::json(nullptr);
    j["DR_LastOffset"] = engine::PlayerPrefs::HasKey(screens::kDailyLastOffsetKey)
                             ? nlohmann::json(engine::PlayerPrefs::GetInt(screens::kDailyLastOffsetKey, 0))
                             : nlohmann::json(nullptr);
    j["DR_LastRewardDay"] = engine::PlayerPrefs::GetInt(screens::kDailyStreakKey, 0);
    j["owed"] = engine::PlayerPrefs::GetInt(screens::kDailyOwedKey, 0);
    // The fields in this block are absent, not null, when there is no daily gift controller.
    if (auto* d = Daily()) {
      j["pending"] = d->giftPending();
      j["panelOpen"] = d->panelOpen();
      j["selected"] = d->selected();
      j["credittoadd"] = d->credittoadd;
      j["lastPaid"] = d->lastPaid();
      j["nextGiftPanel"] = d->NextGiftPanel && d->NextGiftPanel->activeSelf();
      j["countdown"] = d->NextGiftCountdown ? nlohmann::json(d->NextGiftCountdown->text) : nlohmann::json(nullptr);
      // Uses activeInHierarchy, so the offline line counts only while its parents are active too,
      // unlike nextGiftPanel, which looks at the panel's own flag.
      j["offlineShown"] = d->OfflineText && d->OfflineText->activeInHierarchy();
      // Being active is not enough: the x scale must also exceed one half, so a button shrunk to 0
      // reads as not shown.
      j["doubleShown"] = d->DoubleCollectButton && d->DoubleCollectButton->activeSelf() &&
                         d->DoubleCollectButton->rect().localScale.x > 0.5f;
    }
    return j;
  });
  DumpFields::Register("giftBox", []() -> nlohmann::json {
    auto* gift = screens::SectionGiftAnimator::instance;
    if (!gift) return nullptr;
    nlohmann::json j;
    j["boxes"] = gift->boxesOpened();
    j["offering"] = gift->offering();
    j["paid"] = gift->paid();
    j["coinsLanded"] = gift->coinsLanded();
    auto shown = [](engine::GameObject* b) {
      return b && b->activeInHierarchy() && b->rect().localScale.x > 0.5f;
    };
    // Reports the button's interactable flag whether or not it is visible, so a hidden button can
    // read as enabled.
    auto enabled = [](engine::GameObject* b) {
      auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
      return button && button->interactable;
    };
    auto label = [](engine::GameObject* b) -> nlohmann::json {
      engine::GameObject* l = b ? b->Find("Label") : nullptr;
      auto* t = l ? l->GetComponent<engine::Text>() : nullptr;
      return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    };
    // Each button gives one object with "shown", "enabled" and "label". A button that does not
    // exist at the moment reads as false, false and null.
    for (auto [name, b] : {std::pair{"collect", gift->CollectButton.get()}, std::pair{"double", gift->CollectDouble.get()},
                           std::pair{"plain", gift->CollectPlain.get()}}) {
      j[name] = {{"shown", shown(b)}, {"enabled", enabled(b)}, {"label", label(b)}};
    }
    engine::GameObject* coinLabel = gift->CoinImagBig ? gift->CoinImagBig->Find("Text") : nullptr;
    auto* t = coinLabel ? coinLabel->GetComponent<engine::Text>() : nullptr;
    j["coinLabel"] = t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    return j;
  });
  DumpFields::Register("watchOffer", []() -> nlohmann::json {
    using wordplay::WatchButtonController;
    nlohmann::json j;
    // The first three values come from the controller's static members, so they can be read
    // without a level screen.
    j["shown"] = WatchButtonController::showWathcButtonInGame;
    j["countdown"] = WatchButtonController::WatchDurationToAppear;
    j["conditions"] = WatchButtonController::OfferConditionsHold();
    auto* level = wordplay::LevelManager::instance;
    // 0 can mean a missing ring image as well as an empty ring, and the scale below is likewise 0
    // when there is no button.
    j["ring"] = level && level->WatchButtonRing ? level->WatchButtonRing->fillAmount : 0.0f;
    j["scale"] = level && level->WatchButtonInGame ? level->WatchButtonInGame->rect().localScale.x : 0.0f;
    return j;
  });
}

}  // namespace app::wiring
