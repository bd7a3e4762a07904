/*
 * Holds the advertising and rating values as statics and updates them from the cloud suite's
 * remote config. InitializeFirebase registers the current values as defaults and starts a fetch; a
 * successful fetch is activated, and SetData then copies the values into the statics and logs
 * them. The callbacks hold an engine::Ref to the component and test it, since they may run after
 * the component is gone. One table of keys and field pointers drives registering, reading and
 * logging, so these steps cover the same values.
 */
#include "tuning/FirebaseRemoteConfigController.h"

#include <charconv>

#include <chrono>
#include <ctime>
#include <limits>

#include "platform/engine/Log.h"
#include "tuning/RemoteValueCheck.h"

namespace economy {

using F = FirebaseRemoteConfigController;

FirebaseRemoteConfigController* F::instance = nullptr;

namespace {

std::string FormatTime(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // Converts to UTC, so the logged times do not follow the device's time zone.
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
  return buf;
}

}  // namespace

void F::Awake() {
  // The first component stays registered; a later one destroys its whole object.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void F::OnDestroy() {
  // A destroyed duplicate must not clear the pointer to the live component.
  if (instance == this) instance = nullptr;
}

void F::InitializeFirebase() {
  std::map<std::string, nlohmann::json> defaults;
  for (const TuningValue& v : RemoteConfigValues()) {
    // Reads each field as it stands now, so a value changed before this call is registered in its
    // changed form. The visit keeps the field's own type in the JSON.
    std::visit([&](auto* field) { defaults[v.remoteKey] = *field; }, v.field);
  }
  engine::Ref<F> self(this);
  sdk::CloudSuite::SetDefaultsAsync(std::move(defaults), [self](sdk::TaskOutcome) {
    engine::Log::Info("RemoteConfig configured and ready!");
    if (self) self->isFirebaseInitialized_ = true;
  });
  // Does not wait for the defaults to be registered, so the two callbacks may arrive in either
  // order.
  FetchDataAsync();
}

void F::FetchDataAsync() {
  engine::Log::Info("Fetching data...");
  engine::Ref<F> self(this);
  sdk::CloudSuite::FetchAsync([self](sdk::TaskOutcome outcome) {
    if (self) self->FetchComplete(outcome);
  });
}

void F::FetchComplete(sdk::TaskOutcome outcome) {
  // The outcome only chooses the log line. Whether anything is applied depends on the status read
  // from Info below.
  if (outcome == sdk::TaskOutcome::Cancelled) {
    engine::Log::Info("Fetch canceled.");
  } else if (outcome == sdk::TaskOutcome::Faulted) {
    engine::Log::Info("Fetch encountered an error.");
  } else {
    engine::Log::Info("Fetch completed successfully!");
  }
  const sdk::ConfigInfo info = sdk::CloudSuite::Info();
  switch (info.lastFetchStatus) {
    case sdk::LastFetchStatus::Success: {
      engine::Ref<F> self(this);
      // Fetched values take effect in remote config only once activated, so SetData has to wait
      // for this callback. The info is captured by copy because the local is gone by then.
      sdk::CloudSuite::ActivateAsync([self, info](sdk::TaskOutcome) {
        if (!self) return;
        self->SetData();
        engine::Log::Info("Remote data loaded and ready (last fetch time " + FormatTime(info.fetchTime) + ").");
      });
      break;
    }
    // Nothing is applied on a failure: the statics keep their present values, and the reason only
    // goes to the log.
    case sdk::LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == sdk::FetchFailureReason::Throttled) {
        engine::Log::Info("Fetch throttled until " + FormatTime(info.throttledEndTime));
      } else if (info.lastFetchFailureReason == sdk::FetchFailureReason::Error) {
        engine::Log::Info("Fetch failed for unknown reason");
      }
      break;
    case sdk::LastFetchStatus::Pending:
      engine::Log::Info("Latest Fetch call still pending.");
      break;
    case sdk::LastFetchStatus::NoFetchYet:
      break;
  }
}

void F::SetData() {
  engine::Log::Info("Current FirebaseRemoteConfigController Data:");
  for (const TuningValue& v : RemoteConfigValues()) {
    // A key the remote config does not hold (no default registered yet,
    // nothing fetched for it) leaves the value as it is.
    if (const auto raw = sdk::CloudSuite::GetValue(v.remoteKey)) ApplyRemoteTuningValue(v, *raw, "Remote config");
  }
  // A second pass, after all values were applied, so the log shows what is now in force, including
  // values that the remote config did not supply.
  for (const TuningValue& v : RemoteConfigValues()) {
    std::visit(
        [&](auto* field) {
          using T = std::remove_pointer_t<decltype(field)>;
          std::string text;
          // std::to_string would print a bool as 1 or 0, and it does not accept strings, hence the
          // separate branches.
          if constexpr (std::is_same_v<T, bool>) {
            text = *field ? "True" : "False";
          } else if constexpr (std::is_same_v<T, std::string>) {
            text = *field;
          } else {
            text = std::to_string(*field);
          }
          engine::Log::Info(std::string(v.remoteKey) + ":" + text);
        },
        v.field);
  }
}

// ResetToDefaults repeats these starting values, so a changed default has to be changed in both
// places.
int F::_androidInterstitialStartLevel = 7;
std::string F::_androidRateUsLevels = "4,14,24";
int F::_iosInterstitialStartLevel = 7;
std::string F::_iosRateUsLevels = "4,14,24";
bool F::_isCrossPromoEndEnabled = false;
bool F::_isShuffleButtonCentered = true;
int F::_interstitial_cap_in_seconds_android = 60;
int F::_interstitial_cap_in_seconds_ios = 60;

bool F::app_open_ads_enabled = true;
bool F::app_open_ad_on_start_enabled = false;
bool F::app_open_ad_on_resume_enabled = true;
int F::app_open_ad_on_resume_show_interval_in_seconds = 60;
int F::app_open_ad_safe_exit_interval_in_seconds = 2;
int F::app_open_ad_on_start_show_interval_in_hours = 24;

// Restores the statics only; the component's initialized flag and the defaults already registered
// with the remote config stay as they are.
void F::ResetToDefaults() {
  _androidInterstitialStartLevel = 7;
  _androidRateUsLevels = "4,14,24";
  _iosInterstitialStartLevel = 7;
  _iosRateUsLevels = "4,14,24";
  _isCrossPromoEndEnabled = false;
  _isShuffleButtonCentered = true;
  _interstitial_cap_in_seconds_android = 60;
  _interstitial_cap_in_seconds_ios = 60;
  app_open_ads_enabled = true;
  app_open_ad_on_start_enabled = false;
  app_open_ad_on_resume_enabled = true;
  app_open_ad_on_resume_show_interval_in_seconds = 60;
  app_open_ad_safe_exit_interval_in_seconds = 2;
  app_open_ad_on_start_show_interval_in_hours = 24;
}

const std::vector<TuningValue>& F::RemoteConfigValues() {
  // Built once, but the entries point at the fields, so later changes are seen through the table.
  // A value added here is registered, fetched and logged without further code.
  static const std::vector<TuningValue> table = {
      {"_androidInterstitialStartLevel", AndroidInterstitialStartLevelKey, &_androidInterstitialStartLevel},
      {"_androidRateUsLevels", AndroidRateUsLevelsKey, &_androidRateUsLevels},
      {"_iosInterstitialStartLevel", IOSInterstitialStartLevelKey, &_iosInterstitialStartLevel},
      {"_iosRateUsLevels", IOSRateUsLevelsKey, &_iosRateUsLevels},
      {"_isCrossPromoEndEnabled", CrossPromoEndEnabledKey, &_isCrossPromoEndEnabled},
      {"_isShuffleButtonCentered", ShuffleButtonCenteredKey, &_isShuffleButtonCentered},
      {"_interstitial_cap_in_seconds_android", interstitial_cap_in_seconds_android_key,
       &_interstitial_cap_in_seconds_android},
      {"_interstitial_cap_in_seconds_ios", interstitial_cap_in_seconds_ios_key, &_interstitial_cap_in_seconds_ios},
  };
  return table;
}

const std::vector<TuningValue>& F::AllValues() {
  static const std::vector<TuningValue> table = [] {
    // Starts from a copy of the remote table. The app-open values are added only here, which keeps
    // them out of InitializeFirebase and SetData.
    std::vector<TuningValue> all = RemoteConfigValues();
    all.push_back({"app_open_ads_enabled", "", &app_open_ads_enabled});
    all.push_back({"app_open_ad_on_start_enabled", "", &app_open_ad_on_start_enabled});
    all.push_back({"app_open_ad_on_resume_enabled", "", &app_open_ad_on_resume_enabled});
    all.push_back({"app_open_ad_on_resume_show_interval_in_seconds", "",
                   &app_open_ad_on_resume_show_interval_in_seconds});
    all.push_back({"app_open_ad_safe_exit_interval_in_seconds", "", &app_open_ad_safe_exit_interval_in_seconds});
    all.push_back({"app_open_ad_on_start_show_interval_in_hours", "", &app_open_ad_on_start_show_interval_in_hours});
    return all;
  }();
  return table;
}

std::optional<std::vector<int>> F::ParseStringToIntList(const std::optional<std::string>& text) {
  // No text at all stays distinct from a text without integers, which gives an empty list.
  if (!text) return std::nullopt;
  std::vector<int> out;
  std::size_t start = 0;
  const std::string& s = *text;
  // Runs one step past the last character so that the end of the text closes the last item.
  // "4,14,24" is cut at 1, 4 and 7 and gives 4, 14 and 24; an empty text yields one empty item,
  // which is left out with a warning.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != ',') continue;
    const std::string_view item(s.data() + start, i - start);
    int value = 0;
    const char* first = item.data();
    // std::from_chars takes no leading plus, so it is skipped here. "+-5" keeps its plus and is
    // therefore refused.
    if (item.size() > 1 && item[0] == '+' && item[1] != '-') ++first;  // "+5" is decimal too
    const auto [ptr, ec] = std::from_chars(first, item.data() + item.size(), value);
    // The whole item must be used up: "12a", " 14" and "14 " are left out, as is a number too
    // large for int.
    if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) {
      engine::Log::Warning("Rate level list \"" + s + "\": item \"" + std::string(item) +
                           "\" is not a decimal integer and is left out");
    } else {
      out.push_back(value);
    }
    start = i + 1;
  }
  return out;
}

}  // namespace economy
