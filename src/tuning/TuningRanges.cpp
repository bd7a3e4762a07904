/*
 * Keeps the allowed interval of each ranged tuning value and provides the setter that enforces it.
 * ApplyTuningValue parses the text into a local copy, has TuningValueInRange look up and test the
 * number, and writes the live field as its last step. The lookup goes by field name, not by remote
 * key, so a numeric field whose name is absent from the table or spelled differently there accepts
 * any finite number.
 */
#include "tuning/TuningRanges.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <variant>

#include "platform/engine/Log.h"

namespace economy {
namespace {

// Kinds of tuning numbers and what makes sense for each. Coins paid out are
// bounded well below the 32-bit balance limit, so that one payment can never
// fill a wallet; costs stay below what a player could ever hold.
constexpr TuningRange kCoinAmount{0, 100'000'000};
// Both ends of a range are allowed, so a cost of 0 and a cost of 1000000 pass.
constexpr TuningRange kCost{0, 1'000'000};
constexpr TuningRange kHintCount{0, 1'000};
constexpr TuningRange kLevelIndex{0, 1'000'000};
constexpr TuningRange kDays{0, 365};
// One day in seconds is the upper limit.
constexpr TuningRange kSeconds{0, 86'400};
// One year in hours, 8760, is the upper limit.
constexpr TuningRange kHours{0, 24 * 365};

const std::map<std::string, TuningRange, std::less<>>& Table() {
  // Built on the first call and only read afterwards. std::less<> lets find() take a string_view
  // without building a std::string. If a name were listed twice, only one of its entries would be
  // kept, with no error.
  static const std::map<std::string, TuningRange, std::less<>> table = {
      {"initial_coin", kCoinAmount},
      {"RandomHintCost", kCost},
      {"MultiHintCost", kCost},
      {"PickUpHintCost", kCost},
      {"rewarded_video_cost", kCoinAmount},
      {"level_finish_gift_coin", kCoinAmount},
      {"coin_per_invite", kCoinAmount},
      {"CoinPack1", kCoinAmount},
      {"CoinPack2", kCoinAmount},
      {"CoinPack3", kCoinAmount},
      {"CoinPack4", kCoinAmount},
      {"CoinPack5", kCoinAmount},
      {"CoinPack6", kCoinAmount},
      {"StarterKitCoinCount", kCoinAmount},
      {"DailyBundleCoinCount", kCoinAmount},
      {"WeeklyBundleCoinCount", kCoinAmount},
      {"SuperBundleCoinCount", kCoinAmount},
      {"ThresholdCreditOfWatchButtonToAppear", {0, 2'147'483'647.0}},
      {"StarterKitHintCount", kHintCount},
      {"DailyBundleHintCount", kHintCount},
      {"WeeklyBundleHintCount", kHintCount},
      {"SuperBundleHintCount", kHintCount},
      {"FirstFreePickUpHintCount", kHintCount},
      {"FirstRamdomPickUpHintCount", kHintCount},
      {"FirstMultiHintPickUpHintCount", kHintCount},
      {"DontLikeAdsIndex", kLevelIndex},
      {"MultiHintFirstAppearIndex", kLevelIndex},
      {"MultiHintUnlockIndex", kLevelIndex},
      {"PickUpHintFirstAppearIndex", kLevelIndex},
      {"PickUpHintUnlockIndex", kLevelIndex},
      {"banner_ads_begin", kLevelIndex},
      {"_androidInterstitialStartLevel", kLevelIndex},
      {"_iosInterstitialStartLevel", kLevelIndex},
      // The level arithmetic divides by it.
      {"SectionLevelCount", {1, 1'000}},
      {"ThresholdOfWrongWord", {0, 10'000}},
      {"next_notification_day_count", kDays},
      {"StarterBundleOffsetDayCount", kDays},
      {"WatchButtonFirstWaitingTime", kSeconds},
      {"WatchDurationToDisappear", kSeconds},
      {"WatchButtonWaitingTime", kSeconds},
      {"ThresholdOfWaiting", kSeconds},
      {"_interstitial_cap_in_seconds_android", kSeconds},
      {"_interstitial_cap_in_seconds_ios", kSeconds},
      {"app_open_ad_on_resume_show_interval_in_seconds", kSeconds},
      {"app_open_ad_safe_exit_interval_in_seconds", kSeconds},
      {"app_open_ad_on_start_show_interval_in_hours", kHours},
  };
  return table;
}

// Drops trailing zeros, so a limit reads "1000000" in a message where std::to_string would give
// "1000000.000000".
std::string Number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

}  // namespace

std::optional<TuningRange> TuningRangeOf(std::string_view fieldName) {
  const auto& table = Table();
  if (auto it = table.find(fieldName); it != table.end()) return it->second;
  return std::nullopt;
}

bool TuningValueInRange(std::string_view fieldName, double number, std::string& error) {
  // Tested before the lookup, so that an infinity or a NaN is refused even for a name that has no
  // range.
  if (!std::isfinite(number)) {
    error = "a finite number is needed";
    return false;
  }
  const std::optional<TuningRange> range = TuningRangeOf(fieldName);
  // With SectionLevelCount, 1 and 1000 pass, while 0 gives the error "0 is outside 1..1000".
  if (!range || (number >= range->min && number <= range->max)) return true;
  error = Number(number) + " is outside " + Number(range->min) + ".." + Number(range->max);
  return false;
}

TuningApply ApplyTuningValue(const TuningValue& value, std::string_view text, std::string_view source,
                             std::string& error) {
  // Parse into a copy first, so that the range is checked before anything
  // the game reads changes.
  TuningApply result = TuningApply::Applied;
  std::visit(
      [&](auto* field) {
        using T = std::remove_pointer_t<decltype(field)>;
        T parsed = *field;
        // The probe carries the same names but points at the local copy, so SetTuningValueFromText
        // writes there and the live field stays untouched if a later check fails.
        const TuningValue probe{value.fieldName, value.remoteKey, &parsed};
        if (!SetTuningValueFromText(probe, text)) {
          if constexpr (std::is_same_v<T, bool>) error = "expected true or false";
          else if constexpr (std::is_same_v<T, int>) error = "expected a whole number";
          else error = "expected a number";
          // This result is not logged here. The caller has to report `error` itself, as
          // ApplyRemoteTuningValue does.
          result = TuningApply::NotParsed;
          return;
        }
        // Flags and texts skip the range test. A 32-bit int and a float both convert to double
        // exactly, so the comparison with the limits involves no rounding of the value.
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
          if (!TuningValueInRange(value.fieldName, static_cast<double>(parsed), error)) {
            result = TuningApply::OutOfRange;
            return;
          }
        }
        *field = parsed;
      },
      value.field);
  // The suffix goes into `error` before logging, so the caller receives it too. For a cost of -50
  // the log reads "remote settings: tuning value MultiHintCost -50 is outside 0..1000000; keeping
  // the current value" when the source is "remote settings".
  if (result == TuningApply::OutOfRange) {
    error += "; keeping the current value";
    engine::Log::Warning(std::string(source) + ": tuning value " + value.fieldName + " " + error);
  }
  return result;
}

}  // namespace economy
