/*
 * Puts the app's advertising together and opens it to scripts. InstallAdNetworks creates one local
 * network and lends its two interfaces to the sdk layer; WireAds then builds the ad policy's
 * objects and the on-screen card, which borrows the same network, so installing has to come before
 * wiring. The script commands steer either that network directly or the policy above it, and the
 * policy's events feed counters that the "ads" dump reads next to the live state. A new run resets
 * the network and the counters in place, while the objects and the event listeners stay.
 */
#include "app/wiring/AdsWiring.h"

#include <map>
#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/AdMobManager.h"
#include "ads/AdsController.h"
#include "ads/AppOpenAdManager.h"
#include "ads/MaxAdManager.h"
#include "ads/MyAdManager.h"
#include "app/Automation.h"
#include "app/Settings.h"
#include "app/wiring/LocalAdScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "sound/SoundManager.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/TuningRanges.h"

namespace app::wiring {

namespace {

namespace local = sdk::localads;

// The sole owner of the network. It is empty until InstallAdNetworks and again after
// UninstallAdNetworks, which is why the commands, the dump and the new-run hook test it before
// use.
std::unique_ptr<local::LocalAdNetwork>& TheAdNetwork() {
  static std::unique_ptr<local::LocalAdNetwork> network;
  return network;
}

// A scripted restart is a new run of the app: what the network was doing for
// the old one is dropped, its behaviour stays.
// What the ad policy was asked and answered in this run (the "ads" field).
struct PolicyCounts {
  int bannerRequests = 0;
  // Keyed by the kind of answer the policy reports. A kind not answered in this run is missing
  // from the dump rather than shown as 0.
  std::map<std::string, int> answers;
  int safeExits = 0;
};
// A function-local static is built at its first use, so a listener or the new-run hook can reach
// the counters whatever the order of static initialisation.
PolicyCounts& Counts() {
  static PolicyCounts counts;
  return counts;
}

// Runs during static initialisation for its side effect, the registered hook; the bool only gives
// the lambda a place to run from.
const bool g_localAdNetworkReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::LocalAdNetwork, [] {
    // Reset in place, not replaced: the sdk layer holds pointers to this object's two interfaces,
    // and a new object would leave them dangling.
    if (auto& n = TheAdNetwork()) n->Reset();
    // Assigning a fresh value zeroes the counts and empties the map. The listeners that raise them
    // are added once per process and go on counting into the same object.
    Counts() = {};
  });
  return true;
}();

// Carries the settings file's account over field by field. Real and test unit ids both travel with
// the test-mode flag, and nothing is chosen between them here, so a new id needs its own line in
// this copy.
ads::AdManagerSettings AdSettingsFromFile() {
  const Settings::AdAccount a = Settings::Ads();
  ads::AdManagerSettings s;
  s._isAdMobInterstitialBackFillUse = a.interstitialBackFill;
  s._isAdMob2NdRewardedBackFillUse = a.secondRewardedBackFill;
  s._maxSdkKey = a.maxSdkKey;
  s._maxAndroidBannerAdUnitId = a.maxBanner;
  s._maxAndroidInterstitialAdUnitId = a.maxInterstitial;
  s._maxAndroidRewardedAdUnitId = a.maxRewarded;
  s._isAdMobTestModeActive = a.adMobTestMode;
  s._adMobAndroidBannerAdUnitId = a.adMobBanner;
  s._adMobAndroidInterstitialAdUnitId = a.adMobInterstitial;
  s._adMobAndroidRewardedAdUnitId = a.adMobRewarded;
  s._adMobAndroidRewardedAdUnitIdSecond = a.adMobRewardedSecond;
  s._adMobAndroidAppOpenAdUnitId = a.adMobAppOpen;
  s.AdMobBannerAdTestID = a.adMobBannerTest;
  s.AdMobInterstitialAdTestID = a.adMobInterstitialTest;
  s.AdMobRewardedAdTestID = a.adMobRewardedTest;
  s.AdMobAppOpenAdTestID = a.adMobAppOpenTest;
  return s;
}

// This build's analytics is the log: the revenue event is written there with
// its parameters in order.
void LogAnalyticsEvent(const std::string& name, const std::vector<ads::AdManager::AnalyticsParameter>& parameters) {
  // An event "x" with the parameters value=1 and currency=USD becomes the line "x eventi
  // gonderildi value=1 currency=USD". The order is that of the vector, so it stays the same from
  // run to run.
  std::string line = name + " eventi gonderildi";
  for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
  engine::Log::Info(line);
}

// Reads one network's state through its getters and changes nothing. Retry counts are looked up by
// format name here, while the other network has a getter for each.
nlohmann::json MaxState(const ads::MaxAdManager& max) {
  nlohmann::json j;
  j["init"] = ads::ToString(max.initializationState());
  // A braced list whose entries are pairs starting with a string becomes a JSON object. An entry
  // with another shape would turn the whole list into an array.
  j["banner"] = {{"state", ads::ToString(max.bannerState())},
                 {"loaded", max.isBannerLoaded()},
                 {"visible", max.IsBannerAdVisible()},
                 {"retries", max.retryAttempt("banner")}};
  j["interstitial"] = {{"state", ads::ToString(max.interstitialState())},
                       {"ready", max.IsInterstitialReady()},
                       {"retries", max.retryAttempt("interstitial")}};
  j["rewarded"] = {{"state", ads::ToString(max.rewardedState())},
                   {"ready", max.IsRewardedReady()},
                   {"retries", max.retryAttempt("rewarded")}};
  j["showing"] = max.isShowingFullScreen();
  return j;
}

nlohmann::json AdMobState(const ads::AdMobManager& first) {
  nlohmann::json j;
  j["init"] = ads::ToString(first.initializationState());
  j["banner"] = {{"state", ads::ToString(first.bannerState())},
                 {"loaded", first.isBannerLoaded()},
                 {"visible", first.IsBannerViewVisible()},
                 {"retries", first.bannerRetryAttempt()}};
  // Holding an ad and having it ready are reported apart, so a script can tell an interstitial
  // that is held but not ready from none at all.
  j["interstitial"] = {{"held", first.holdsInterstitial()},
                       {"ready", first.IsInterstitialReady()},
                       {"retries", first.interstitialRetryAttempt()}};
  // Rewarded ads come from a list of units, each with its own retry count. Starting from an
  // explicit array makes an empty list dump as [] instead of null.
  nlohmann::json rewarded = nlohmann::json::array();
  for (const auto& e : first.rewardedElements()) {
    rewarded.push_back({{"unit", e->unitId()},
                        {"ready", e->IsRewardedAdReady()},
                        {"loading", e->isLoading()},
                        {"showing", e->isShowing()},
                        {"retries", e->retryAttempt()}});
  }
  j["rewarded"] = std::move(rewarded);
  j["showing"] = first.isShowingFullScreen();
  return j;
}

// Writes into the caller's object, so these keys stand at the top level of the "ads" field beside
// the policy's own.
void LocalNetworkState(local::LocalAdNetwork& network, nlohmann::json& j) {
  if (const auto screen = network.onScreen()) {
    nlohmann::json s;
    s["network"] = local::ToString(screen->network);
    s["format"] = local::ToString(screen->format);
    s["adUnitId"] = screen->adUnitId;
    s["elapsed"] = screen->elapsed;
    s["closable"] = screen->closable;
    s["rewardEarned"] = screen->rewardEarned;
    j["onScreen"] = std::move(s);
  } else {
    // An explicit null keeps the key in the dump, so a script can check for "no ad" without first
    // asking whether the key exists.
    j["onScreen"] = nullptr;
  }
  j["mediationHasUserConsent"] = network.mediationHasUserConsent();
  const auto banner = network.bannerOnScreen();
  // Both branches are wrapped as JSON values because the conditional needs one common type for a
  // name and a null.
  j["bannerOnScreen"] = banner ? nlohmann::json(local::ToString(*banner)) : nlohmann::json(nullptr);
  // Both start as null and turn into nested objects on the first [] access. The loops visit each
  // pair of network and format, so pairs with a count of 0 are listed too.
  nlohmann::json loads, shown;
  for (auto n : {local::Network::First, local::Network::Mediation}) {
    for (int f = 0; f < local::kFormatCount; ++f) {
      const auto format = static_cast<local::Format>(f);
      loads[local::ToString(n)][local::ToString(format)] = network.loadRequests(n, format);
      shown[local::ToString(n)][local::ToString(format)] = network.impressions(n, format);
    }
  }
  j["loadRequests"] = std::move(loads);
  j["impressions"] = std::move(shown);
}

// What the player sees of the full-screen card: null while it is not up,
// else the labels it shows and whether its close control is there.
nlohmann::json CardState() {
  const std::string root = "Canvas/LocalAds/LocalAdCard";
  engine::Scene& scene = engine::Engine::Get().scene();
  engine::GameObject* card = scene.Find(root);
  // Missing, destroyed and hidden, also when hidden through a parent, all read as "not up". The
  // check comes first because the labels keep their text while the card is hidden.
  if (!card || card->destroyed() || !card->activeInHierarchy()) return nullptr;
  // A missing object or one without a Text gives null for that label alone, so the rest of the
  // card is still reported.
  const auto label = [&scene, &root](const char* path) -> nlohmann::json {
    engine::GameObject* obj = scene.Find(root + "/" + path);
    auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
    return text ? nlohmann::json(text->text) : nlohmann::json(nullptr);
  };
  engine::GameObject* close = scene.Find(root + "/TopBar/CloseButton");
  engine::GameObject* timer = scene.Find(root + "/TopBar/Timer");
  // The countdown is read only while its timer is active in the hierarchy. Otherwise the dump
  // would show the seconds left in a hidden label as if the player saw them.
  return {{"network", label("TopBar/NetworkName")},
          {"format", label("TopBar/FormatName")},
          {"status", label("Status")},
          {"title", label("HouseAd/Title")},
          {"countdown", timer && timer->activeInHierarchy() ? label("TopBar/Timer/Seconds") : nullptr},
          {"closeButton", close && close->activeInHierarchy()}};
}

// adnet NETWORK [FORMAT] KEY VALUE
void CmdAdNet(ScriptHost&, const ScriptLine& line) {
  auto* network = TheAdNetwork().get();
  if (!network) throw ScriptError("adnet: no local ad network in this run");
  const auto& a = line.args;
  const char* usage =
      "adnet needs NETWORK [FORMAT] KEY VALUE, e.g. \"adnet all rewarded fill true\" or \"adnet first initSeconds 2\"";
  // Three words is the shortest valid form, as in "first initSeconds 2". The longer form with a
  // format is checked again once the key's position is known.
  if (a.size() < 3) throw ScriptError(usage);
  std::vector<local::Network> networks;
  if (a[0] == "all") networks = {local::Network::First, local::Network::Mediation};
  else if (auto n = local::ParseNetwork(a[0])) networks = {*n};
  else throw ScriptError("adnet: unknown network \"" + a[0] + "\" (first, mediation, all)");
  // An empty optional stands for a setting of the whole network, so initSeconds passes through the
  // same loop as the settings of a format.
  std::vector<std::optional<local::Format>> formats;
  std::size_t keyAt = 1;
  if (a[1] == "initSeconds") {
    formats = {std::nullopt};
  } else {
    keyAt = 2;
    if (a[1] == "all") {
      for (int f = 0; f < local::kFormatCount; ++f) formats.push_back(static_cast<local::Format>(f));
    } else if (auto f = local::ParseFormat(a[1])) {
      formats = {*f};
    } else {
      throw ScriptError("adnet: unknown format \"" + a[1] + "\" (banner, interstitial, rewarded, appOpen, all)");
    }
  }
  // "adnet all rewarded fill" has three words and passes the first check, but its key is at index
  // 2 and a value needs a fourth word, so it is refused here.
  if (a.size() < keyAt + 2) throw ScriptError(usage);
  const std::string& key = a[keyAt];
  // The value is the rest of the line (an error text may hold spaces).
  std::string value;
  // For "mediation interstitial error No fill today" the key is at index 2, and words 3 to 5 are
  // joined with single spaces into "No fill today".
  for (std::size_t i = keyAt + 1; i < a.size(); ++i) value += (value.empty() ? "" : " ") + a[i];
  // With "all" twice this makes two times kFormatCount calls. The first refusal ends the command,
  // and pairs set before it keep their new value.
  for (auto n : networks) {
    for (const auto& f : formats) {
      std::string error;
      if (!network->Set(n, f, key, value, error)) throw ScriptError("adnet: " + error);
    }
  }
}

// The app-open ads' tuning values for `set`. The rules read them through
// getters whenever they decide, so a value set mid-run counts from the next
// decision on.
void RegisterAppOpenTuning() {
  // These must equal a tuning value's fieldName letter for letter; a name without a match
  // registers no setter.
  static const char* const kNames[] = {"app_open_ads_enabled",
                                       "app_open_ad_on_start_enabled",
                                       "app_open_ad_on_resume_enabled",
                                       "app_open_ad_on_resume_show_interval_in_seconds",
                                       "app_open_ad_safe_exit_interval_in_seconds",
                                       "app_open_ad_on_start_show_interval_in_hours"};
  for (const char* name : kNames) {
    // A setter that is already there wins, so this adds only the names `set` does not know yet.
    if (TuningSetters::Find(name)) continue;
    for (const economy::TuningValue& value : economy::FirebaseRemoteConfigController::AllValues()) {
      if (std::string(value.fieldName) != name) continue;
      // The tuning value is captured by copy because the setter runs long after this loop and its
      // reference are gone. Any outcome but NotParsed counts as accepted.
      TuningSetters::Register(name, [value](const std::string& text, std::string& error) {
        return economy::ApplyTuningValue(value, text, "set", error) != economy::TuningApply::NotParsed;
      });
    }
  }
}

}  // namespace

void InstallAdNetworks(bool window) {
  auto& network = TheAdNetwork();
  network = std::make_unique<local::LocalAdNetwork>(!window);
  // Without an "adNetworks" section the network keeps the behaviour its constructor gave it. With
  // one, a bad value costs a warning and not the start of the game.
  if (Settings::Raw().contains("adNetworks")) {
    std::vector<std::string> problems;
    network->Configure(Settings::Raw()["adNetworks"], problems);
    for (const auto& p : problems) engine::Log::Warning("Settings: " + p + "; that value keeps its default");
  }
  // Plain pointers into the object that TheAdNetwork owns. They stay valid until that owner is
  // reset or replaced.
  sdk::InstallAdNetworks(&network->first(), &network->mediation());
}

void UninstallAdNetworks() {
  // The sdk layer lets go of the interfaces first; destroying the network before that would leave
  // it with dangling pointers.
  sdk::InstallAdNetworks(nullptr, nullptr);
  TheAdNetwork().reset();
}

// Missing scene objects are collected in the wiring and checked once near the end, so one run
// reports more than the first of them.
bool WireAds(SceneWiring& w) {
  ads::AdManager::SetAnalyticsSender(LogAnalyticsEvent);
  engine::Scene& scene = engine::Engine::Get().scene();
  engine::GameObject& policy = scene.CreateRoot("MyAdManager");
  auto manager = std::make_unique<ads::MyAdManager>();
  // Settings and mute callback are filled in before AttachComponent takes ownership, because the
  // move leaves this pointer empty.
  manager->adManagerSettings = AdSettingsFromFile();
  // The sound manager is looked up at each call instead of being captured, so a missing one makes
  // the mute a no-op and a new run's manager is found.
  manager->audioMuteStateSetter = [](bool mute) {
    auto* sound = services::SoundManager::instance;
    if (!sound) return;
    if (mute) sound->PauseBgMusic();
    else sound->PlayBgMusic();
  };
  policy.AttachComponent(std::move(manager));
  scene.CreateRoot("AdsController").AddComponent<ads::AdsController>();

  const std::string root = "Canvas/LocalAds";
  engine::GameObject* holder = w.Object(root);
  auto screen = std::make_unique<LocalAdScreen>();
  // Borrowed, not owned, and read at this moment: the screen gets null if InstallAdNetworks has
  // not run.
  screen->network = TheAdNetwork().get();
  screen->card = w.Object(root + "/LocalAdCard");
  screen->cardPicture = w.Get<engine::Image>(root + "/LocalAdCard", "Image");
  screen->networkName = w.Get<engine::Text>(root + "/LocalAdCard/TopBar/NetworkName", "Text");
  screen->formatName = w.Get<engine::Text>(root + "/LocalAdCard/TopBar/FormatName", "Text");
  screen->timer = w.Object(root + "/LocalAdCard/TopBar/Timer");
  screen->seconds = w.Get<engine::Text>(root + "/LocalAdCard/TopBar/Timer/Seconds", "Text");
  screen->closeButton = w.Object(root + "/LocalAdCard/TopBar/CloseButton");
  // The result is dropped on purpose. The lookup makes the wiring fail when the object has no
  // Button, which the screen itself would not report here.
  w.Get<engine::Button>(root + "/LocalAdCard/TopBar/CloseButton", "Button");
  screen->status = w.Get<engine::Text>(root + "/LocalAdCard/Status", "Text");
  screen->progress = w.Object(root + "/LocalAdCard/Progress");
  screen->progressFill = w.Get<engine::Image>(root + "/LocalAdCard/Progress/Fill", "Image");
  screen->rewardMark = w.Object(root + "/LocalAdCard/Progress/RewardMark");
  screen->banner = w.Object(root + "/LocalAdBanner");
  w.Get<engine::Button>(root + "/LocalAdBanner", "Button");
  screen->bannerNetwork = w.Get<engine::Text>(root + "/LocalAdBanner/NetworkName", "Text");
  screen->cardTitle = w.Get<engine::Text>(root + "/LocalAdCard/HouseAd/Title", "Text");
  screen->bannerTitle = w.Get<engine::Text>(root + "/LocalAdBanner/Title", "Text");
  // Checked before holder is used, since a failed lookup leaves nothing to attach to. The policy's
  // two root objects are already in the scene by now.
  if (!w.ok()) return false;
  holder->AttachComponent(std::move(screen));
  return true;
}

namespace {

nlohmann::json AdsJson() {
  nlohmann::json j;
  j["started"] = ads::MyAdManager::adsStarted();
  j["IsWatchingAds"] = ads::MyAdManager::IsWatchingAds();
  j["IsRewardedAdReady"] = ads::MyAdManager::IsRewardedAdReady();
  j["IsInterstitialAdReady"] = ads::MyAdManager::IsInterstitialAdReady();
  j["ShouldDisplayBannerView"] = ads::MyAdManager::ShouldDisplayBannerView();
  j["IsBannerViewVisible"] = ads::MyAdManager::IsBannerViewVisible();
  j["bannerRequests"] = Counts().bannerRequests;
  j["answers"] = Counts().answers;
  j["safeExits"] = Counts().safeExits;
  // Without a facade the keys "mediation", "first" and "lastInterstitialShownTime" are left out,
  // not null. The local network's keys below follow the same rule.
  if (auto* facade = ads::AdManager::Existing()) {
    j["mediation"] = MaxState(*facade->maxAdManager());
    j["first"] = AdMobState(*facade->adMobManager());
    j["lastInterstitialShownTime"] = facade->lastInterstitialShownTime();
  }
  if (auto* network = TheAdNetwork().get()) LocalNetworkState(*network, j);
  j["card"] = CardState();
  return j;
}

void CmdRemoveads(ScriptHost& host, const ScriptLine&) {
  auto* data = progress::GameDataController::instance;
  if (!data) throw ScriptError("removeads: the game is not running");
  data->RemoveAds();
  // One frame runs before the next script line, so the line after this one meets a game that has
  // had a chance to react. The other commands here that end this way do it for the same reason.
  host.RunFrames(1);
}

void CmdPlaypass(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 1 || (line.args[0] != "on" && line.args[0] != "off")) {
    throw ScriptError("playpass needs on or off");
  }
  // "off" just clears the flag; a banner taken away by an earlier "on" is not asked for again
  // here.
  progress::StaticGameDataController::IsPlayPassActive = line.args[0] == "on";
  // An active play pass found takes the banner away, as the purchase
  // handling does.
  if (progress::StaticGameDataController::IsPlayPassActive) ads::MyAdManager::HideBanner();
  host.RunFrames(1);
}

void CmdAdclose(ScriptHost& host, const ScriptLine&) {
  auto* network = TheAdNetwork().get();
  if (!network || !network->CloseOnScreen()) throw ScriptError("adclose: no ad is on screen");
  host.RunFrames(1);
}

void CmdAdclick(ScriptHost& host, const ScriptLine& line) {
  if (!line.args.empty()) throw ScriptError("adclick takes no argument, got \"" + line.rest + "\"");
  auto* network = TheAdNetwork().get();
  // A full-screen ad covers the banner: the finger lands on it first.
  if (!network || (!network->ClickOnScreen() && !network->ClickBanner())) {
    throw ScriptError("adclick: no ad is on screen (neither a full-screen ad nor a banner)");
  }
  host.RunFrames(1);
}

void CmdAdreward(ScriptHost& host, const ScriptLine&) {
  // The answer can come frames after this command has returned, so the callback keeps a pointer to
  // the host's stream. That stream has to outlive the request.
  std::ostream* out = &host.out();
  ads::MyAdManager::ShowRewardedAd([out](ads::RewardedAdResult result) {
    *out << "RewardedAdResult " << ads::ToString(result) << std::endl;
  });
  host.RunFrames(1);
}

void CmdAdinterstitial(ScriptHost& host, const ScriptLine&) {
  std::ostream* out = &host.out();
  ads::MyAdManager::ShowInterstitial([out](bool shown) {
    *out << "Interstitial " << (shown ? "true" : "false") << std::endl;
  });
  host.RunFrames(1);
}

}  // namespace

void RegisterAdsAutomation() {
  RegisterAppOpenTuning();
  // Guards against a second registration in the same process: with two sets of listeners one
  // banner request would count as 2.
  static const bool counting = [] {
    ads::MyAdManager::BannerRequested().AddListener([] { ++Counts().bannerRequests; });
    ads::MyAdManager::RequestAnswered().AddListener([](const std::string& kind) { ++Counts().answers[kind]; });
    ads::AppOpenAdManager::SafeExitSet().AddListener([] { ++Counts().safeExits; });
    return true;
  }();
  (void)counting;
  DumpFields::Register("ads", AdsJson);
  ScriptCommands::Register("adnet", CmdAdNet);
  // QA aids standing in for the purchases that turn ads off.
  ScriptCommands::Register("removeads", CmdRemoveads);
  ScriptCommands::Register("playpass", CmdPlaypass);
  ScriptCommands::Register("adclose", CmdAdclose);
  ScriptCommands::Register("adclick", CmdAdclick);
  ScriptCommands::Register("adreward", CmdAdreward);
  ScriptCommands::Register("adinterstitial", CmdAdinterstitial);
}

}  // namespace app::wiring
