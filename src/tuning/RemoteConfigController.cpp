/*
 * Holds the game's economy and pacing values as statics, which can be read without a live
 * component, and overwrites them from the remote settings. Start subscribes to updates, applies
 * values that have already arrived and launches the dependency check; Update keeps the settings
 * polled. When the dependencies are available, the check allows analytics events and starts
 * FirebaseRemoteConfigController, if there is one. SetTuningValueFromText, at the end, writes one
 * table entry from text according to the type of its field.
 */
#include "tuning/RemoteConfigController.h"

#include <charconv>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/CloudSuite.h"
#include "platform/sdk/RemoteSettings.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteValueCheck.h"

namespace economy {

// Set by the first component's Awake and cleared when that component is destroyed. The tuning
// values are static and outlast it.
RemoteConfigController* RemoteConfigController::instance = nullptr;

// Defaults. ResetToDefaults writes the same numbers again; keep the two in step.
int RemoteConfigController::initial_coin = 200;
// The one entry in the remote table whose key differs from its field name: the remote settings
// know it as "hint_cost".
int RemoteConfigController::RandomHintCost = 40;
int RemoteConfigController::rewarded_video_cost = 20;
int RemoteConfigController::level_finish_gift_coin = 20;
int RemoteConfigController::DontLikeAdsIndex = 13;
int RemoteConfigController::next_notification_day_count = 2;
int RemoteConfigController::coin_per_invite = 10;
bool RemoteConfigController::rewardedVideo_order_unity_isfirst = false;
int RemoteConfigController::MultiHintFirstAppearIndex = 0;
int RemoteConfigController::MultiHintUnlockIndex = 36;
int RemoteConfigController::MultiHintCost = 200;
int RemoteConfigController::PickUpHintFirstAppearIndex = 0;
int RemoteConfigController::PickUpHintUnlockIndex = 9;
int RemoteConfigController::PickUpHintCost = 100;
int RemoteConfigController::FirstFreePickUpHintCount = 2;
int RemoteConfigController::FirstRamdomPickUpHintCount = 0;
int RemoteConfigController::FirstMultiHintPickUpHintCount = 2;
int RemoteConfigController::CoinPack1 = 240;
int RemoteConfigController::CoinPack2 = 800;
int RemoteConfigController::CoinPack3 = 1400;
int RemoteConfigController::CoinPack4 = 3200;
int RemoteConfigController::CoinPack5 = 7200;
int RemoteConfigController::CoinPack6 = 20000;
int RemoteConfigController::StarterKitCoinCount = 500;
int RemoteConfigController::StarterKitHintCount = 2;
int RemoteConfigController::DailyBundleCoinCount = 240;
int RemoteConfigController::DailyBundleHintCount = 1;
int RemoteConfigController::WeeklyBundleCoinCount = 2000;
int RemoteConfigController::WeeklyBundleHintCount = 5;
int RemoteConfigController::SuperBundleCoinCount = 16000;
int RemoteConfigController::SuperBundleHintCount = 20;
int RemoteConfigController::StarterBundleOffsetDayCount = 3;
// A float field, so SetTuningValueFromText accepts "12.5" for it, whereas an int field such as
// RandomHintCost refuses that text.
float RemoteConfigController::WatchButtonFirstWaitingTime = 60;
float RemoteConfigController::WatchDurationToDisappear = 30;
int RemoteConfigController::ThresholdCreditOfWatchButtonToAppear = 3000;
float RemoteConfigController::WatchButtonWaitingTime = 240;
int RemoteConfigController::ThresholdOfWrongWord = 15;
float RemoteConfigController::ThresholdOfWaiting = 25;
bool RemoteConfigController::FacebookEnabled = false;

// This value and SectionLevelCount are absent from RemoteSettingsValues, so HandleRemoteSettings
// never changes them.
int RemoteConfigController::banner_ads_begin = 0;
int RemoteConfigController::SectionLevelCount = 9;
// Becomes true once the dependency check reports the cloud suite available; until then
// SendFirebaseData drops its events.
bool RemoteConfigController::isFirebaseInitialized = false;

void RemoteConfigController::ResetToDefaults() {
  using R = RemoteConfigController;
  R::initial_coin = 200;
  R::RandomHintCost = 40;
  R::rewarded_video_cost = 20;
  R::level_finish_gift_coin = 20;
  R::DontLikeAdsIndex = 13;
  R::next_notification_day_count = 2;
  R::coin_per_invite = 10;
  R::rewardedVideo_order_unity_isfirst = false;
  R::MultiHintFirstAppearIndex = 0;
  R::MultiHintUnlockIndex = 36;
  R::MultiHintCost = 200;
  R::PickUpHintFirstAppearIndex = 0;
  R::PickUpHintUnlockIndex = 9;
  R::PickUpHintCost = 100;
  R::FirstFreePickUpHintCount = 2;
  R::FirstRamdomPickUpHintCount = 0;
  R::FirstMultiHintPickUpHintCount = 2;
  R::CoinPack1 = 240;
  R::CoinPack2 = 800;
  R::CoinPack3 = 1400;
  R::CoinPack4 = 3200;
  R::CoinPack5 = 7200;
  R::CoinPack6 = 20000;
  R::StarterKitCoinCount = 500;
  R::StarterKitHintCount = 2;
  R::DailyBundleCoinCount = 240;
  R::DailyBundleHintCount = 1;
  R::WeeklyBundleCoinCount = 2000;
  R::WeeklyBundleHintCount = 5;
  R::SuperBundleCoinCount = 16000;
  R::SuperBundleHintCount = 20;
  R::StarterBundleOffsetDayCount = 3;
  R::WatchButtonFirstWaitingTime = 60;
  R::WatchDurationToDisappear = 30;
  R::ThresholdCreditOfWatchButtonToAppear = 3000;
  R::WatchButtonWaitingTime = 240;
  R::ThresholdOfWrongWord = 15;
  R::ThresholdOfWaiting = 25;
  R::FacebookEnabled = false;
  R::banner_ads_begin = 0;
  R::SectionLevelCount = 9;
  // Resets state as well as tuning: analytics events are dropped again until another dependency
  // check succeeds. The subscription and the instance are not touched.
  R::isFirebaseInitialized = false;
}

const std::vector<TuningValue>& RemoteConfigController::RemoteSettingsValues() {
  using R = RemoteConfigController;
  // Each entry gives the field's name, the key looked up in the remote settings and a pointer to
  // the field. The table is built once yet reflects current values, because it stores addresses,
  // not copies. A new remotely set value needs an entry here besides its definition and its line
  // in ResetToDefaults.
  static const std::vector<TuningValue> table = {
      {"initial_coin", "initial_coin", &R::initial_coin},
      {"RandomHintCost", "hint_cost", &R::RandomHintCost},
      {"rewarded_video_cost", "rewarded_video_cost", &R::rewarded_video_cost},
      {"level_finish_gift_coin", "level_finish_gift_coin", &R::level_finish_gift_coin},
      {"DontLikeAdsIndex", "DontLikeAdsIndex", &R::DontLikeAdsIndex},
      {"next_notification_day_count", "next_notification_day_count", &R::next_notification_day_count},
      {"coin_per_invite", "coin_per_invite", &R::coin_per_invite},
      {"rewardedVideo_order_unity_isfirst", "rewardedVideo_order_unity_isfirst",
       &R::rewardedVideo_order_unity_isfirst},
      {"MultiHintFirstAppearIndex", "MultiHintFirstAppearIndex", &R::MultiHintFirstAppearIndex},
      {"MultiHintUnlockIndex", "MultiHintUnlockIndex", &R::MultiHintUnlockIndex},
      {"MultiHintCost", "MultiHintCost", &R::MultiHintCost},
      {"PickUpHintFirstAppearIndex", "PickUpHintFirstAppearIndex", &R::PickUpHintFirstAppearIndex},
      {"PickUpHintUnlockIndex", "PickUpHintUnlockIndex", &R::PickUpHintUnlockIndex},
      {"PickUpHintCost", "PickUpHintCost", &R::PickUpHintCost},
      {"FirstFreePickUpHintCount", "FirstFreePickUpHintCount", &R::FirstFreePickUpHintCount},
      {"FirstRamdomPickUpHintCount", "FirstRamdomPickUpHintCount", &R::FirstRamdomPickUpHintCount},
      {"FirstMultiHintPickUpHintCount", "FirstMultiHintPickUpHintCount", &R::FirstMultiHintPickUpHintCount},
      {"CoinPack1", "CoinPack1", &R::CoinPack1},
      {"CoinPack2", "CoinPack2", &R::CoinPack2},
      {"CoinPack3", "CoinPack3", &R::CoinPack3},
      {"CoinPack4", "CoinPack4", &R::CoinPack4},
      {"CoinPack5", "CoinPack5", &R::CoinPack5},
      {"CoinPack6", "CoinPack6", &R::CoinPack6},
      {"StarterKitCoinCount", "StarterKitCoinCount", &R::StarterKitCoinCount},
      {"StarterKitHintCount", "StarterKitHintCount", &R::StarterKitHintCount},
      {"DailyBundleCoinCount", "DailyBundleCoinCount", &R::DailyBundleCoinCount},
      {"DailyBundleHintCount", "DailyBundleHintCount", &R::DailyBundleHintCount},
      {"WeeklyBundleCoinCount", "WeeklyBundleCoinCount", &R::WeeklyBundleCoinCount},
      {"WeeklyBundleHintCount", "WeeklyBundleHintCount", &R::WeeklyBundleHintCount},
      {"SuperBundleCoinCount", "SuperBundleCoinCount", &R::SuperBundleCoinCount},
      {"SuperBundleHintCount", "SuperBundleHintCount", &R::SuperBundleHintCount},
      {"StarterBundleOffsetDayCount", "StarterBundleOffsetDayCount", &R::StarterBundleOffsetDayCount},
      {"WatchButtonFirstWaitingTime", "WatchButtonFirstWaitingTime", &R::WatchButtonFirstWaitingTime},
      {"WatchDurationToDisappear", "WatchDurationToDisappear", &R::WatchDurationToDisappear},
      {"ThresholdCreditOfWatchButtonToAppear", "ThresholdCreditOfWatchButtonToAppear",
       &R::ThresholdCreditOfWatchButtonToAppear},
      {"WatchButtonWaitingTime", "WatchButtonWaitingTime", &R::WatchButtonWaitingTime},
      {"ThresholdOfWrongWord", "ThresholdOfWrongWord", &R::ThresholdOfWrongWord},
      {"ThresholdOfWaiting", "ThresholdOfWaiting", &R::ThresholdOfWaiting},
      {"FacebookEnabled", "FacebookEnabled", &R::FacebookEnabled},
  };
  return table;
}

const std::vector<TuningValue>& RemoteConfigController::AllValues() {
  using R = RemoteConfigController;
  static const std::vector<TuningValue> table = [] {
    // Copies the remote entries and appends the rest to the copy, so the table that
    // HandleRemoteSettings walks does not grow.
    std::vector<TuningValue> all = RemoteSettingsValues();
    all.push_back({"banner_ads_begin", "", &R::banner_ads_begin});
    all.push_back({"SectionLevelCount", "", &R::SectionLevelCount});
    // A state flag rather than a tuning number; listing it here lets code that walks this table
    // see or set it.
    all.push_back({"isFirebaseInitialized", "", &R::isFirebaseInitialized});
    return all;
  }();
  return table;
}

void RemoteConfigController::Awake() {
  // Only the first component registers. A later one destroys its object and leaves the instance
  // pointing at the first.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void RemoteConfigController::OnDestroy() {
  // A duplicate never subscribed, so it has no listener to remove and must not clear the live
  // instance.
  if (instance != this) return;
  sdk::RemoteSettings::Updated().RemoveListener(subscription_);
  instance = nullptr;
}

void RemoteConfigController::Start() {
  // Keeps a duplicate from adding a second listener and a second dependency check, should Start
  // still run on it after Awake asked for its destruction.
  if (instance != this) return;
  // The listener captures nothing and works on statics alone. Its handle is kept because OnDestroy
  // needs it to unsubscribe. Subscribing before the check for existing values leaves no gap in
  // which an update could be missed.
  subscription_ = sdk::RemoteSettings::Updated().AddListener([] { HandleRemoteSettings(); });
  // The file may have been read before anyone listened: apply what is there.
  if (sdk::RemoteSettings::HasAnyValue()) HandleRemoteSettings();
  StartCoroutine(CheckDependencies());
}

// Unscaled time keeps the polling going when the game's time scale is changed or set to zero.
void RemoteConfigController::Update() { sdk::RemoteSettings::Poll(engine::Time::unscaledTimeExact()); }

engine::Routine RemoteConfigController::CheckDependencies() {
  // The callback below looks for FirebaseRemoteConfigController::instance, which that class sets
  // in its own Awake; the frame's wait gives objects loaded together with this one time to do so.
  co_await engine::NextFrame();
  // The callback uses statics only and captures no component, so it can still run after this
  // object was destroyed.
  sdk::CloudSuite::CheckAndFixDependenciesAsync([](sdk::DependencyStatus status) {
    // On any other status the flag is not set, analytics collection is not enabled here and the
    // remote config is not initialized; the values from the remote settings still work, as they do
    // not pass through this check.
    if (status != sdk::DependencyStatus::Available) {
      engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + sdk::DependencyStatusName(status));
      return;
    }
    engine::Log::Info(std::string("Firebase is ready=====================: ") + sdk::DependencyStatusName(status));
    sdk::CloudSuite::SetAnalyticsCollectionEnabled(true);
    isFirebaseInitialized = true;
    // Without such a component the remote config step is skipped, while analytics events are
    // allowed all the same.
    if (auto* firebase = FirebaseRemoteConfigController::instance) firebase->InitializeFirebase();
  });
}

// Runs at each update and possibly once from Start, so it has to bear repetition. A key that
// disappears from the settings leaves the last applied value in force, not the built-in default.
void RemoteConfigController::HandleRemoteSettings() {
  engine::Log::Info("*****************************HandleRemoteSettings starts*******************************************");
  for (const TuningValue& value : RemoteSettingsValues()) {
    // An absent key leaves the value as it is; a present one goes through
    // the same type and range checks as every other setter.
    if (const auto raw = sdk::RemoteSettings::Get(value.remoteKey)) {
      ApplyRemoteTuningValue(value, *raw, "Remote settings");
    }
  }
  engine::Log::Info("*****************************HandleRemoteSettings ends*******************************************");
}

void RemoteConfigController::SendFirebaseData(const std::string& eventname) {
  if (!isFirebaseInitialized) return;  // dropped, not queued
  // An exception derived from std::exception ends here in the log, so a failed analytics event
  // does not interrupt the game code that reported it.
  try {
    sdk::CloudSuite::LogEvent(eventname);
  } catch (const std::exception& e) {
    engine::Log::Error(eventname + " eventi hata verdi " + e.what());
    return;  // not sent, so not reported as sent
  }
  engine::Log::Info(eventname + " eventi gonderildi");
}

// Returns false and leaves the field untouched when the text does not fit its type; the field is
// written only after the whole text was accepted. Only the form is checked here, not whether the
// number makes sense for the game.
bool SetTuningValueFromText(const TuningValue& value, std::string_view text) {
  return std::visit(
      [&](auto* field) -> bool {
        using T = std::remove_pointer_t<decltype(field)>;
        // Any text fits a string field, an empty one included.
        if constexpr (std::is_same_v<T, std::string>) {
          *field = std::string(text);
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          // Only these exact spellings count: "TRUE", "yes" or " true" is refused rather than read
          // as false.
          if (text == "true" || text == "True" || text == "1") {
            *field = true;
          } else if (text == "false" || text == "False" || text == "0") {
            *field = false;
          } else {
            return false;
          }
          return true;
        } else {
          T parsed{};
          const char* end = text.data() + text.size();
          const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
          // The number must fill the whole text: "40" is taken, while "40 ", "4.5" for an int, an
          // empty text and a number out of range are refused. A leading plus is refused as well,
          // unlike in the rate level list of FirebaseRemoteConfigController.
          if (ec != std::errc() || ptr != end) return false;
          if constexpr (std::is_same_v<T, float>) {
            // std::from_chars reads "inf" and "nan" as valid floats, so they have to be turned
            // away separately.
            if (!std::isfinite(parsed)) return false;
          }
          *field = parsed;
          return true;
        }
      },
      value.field);
}

}  // namespace economy
