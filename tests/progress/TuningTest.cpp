// The tuning tables: defaults, remote keys and the rate-level list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/engine/Log.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "tuning/TuningRanges.h"

namespace {

using economy::FirebaseRemoteConfigController;
using economy::RemoteConfigController;
using economy::TuningValue;

// Gives any tuning value as text, so that one table of strings can hold the defaults of all types.
// The field is a variant of pointers to the live values, and the visitor picks the conversion by
// pointee type. Floats go through std::to_string and get six decimals: 240 becomes "240.000000".
std::string ValueText(const TuningValue& v) {
  return std::visit(
      [](auto* p) -> std::string {
        using T = std::remove_pointer_t<decltype(p)>;
        // The branches must be if constexpr: std::to_string does not accept a std::string, so the
        // last branch would not compile for that type.
        if constexpr (std::is_same_v<T, std::string>) {
          return *p;
        } else if constexpr (std::is_same_v<T, bool>) {
          // Without its own branch a bool would be promoted to int and read "0" or "1" instead of
          // "false" or "true".
          return *p ? "true" : "false";
        } else {
          return std::to_string(*p);
        }
      },
      v.field);
}

// The tuning values are static and outlive a test, so both controllers are reset after each one,
// even when an assertion has failed.
class Tuning : public ::testing::Test {
 protected:
  void TearDown() override {
    RemoteConfigController::ResetToDefaults();
    FirebaseRemoteConfigController::ResetToDefaults();
  }
};

// Rows are compared by position, so a new value must be added here at the same place as in the
// table. Field name and remote key are listed separately because they can differ: RandomHintCost
// is read from "hint_cost". Keys are matched letter for letter, so their odd spellings count.
TEST_F(Tuning, RemoteSettingsValuesHaveTheirKeysAndDefaultsInOrder) {
  // field, remote key, default
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"initial_coin", "initial_coin", "200"},
      {"RandomHintCost", "hint_cost", "40"},
      {"rewarded_video_cost", "rewarded_video_cost", "20"},
      {"level_finish_gift_coin", "level_finish_gift_coin", "20"},
      {"DontLikeAdsIndex", "DontLikeAdsIndex", "13"},
      {"next_notification_day_count", "next_notification_day_count", "2"},
      {"coin_per_invite", "coin_per_invite", "10"},
      {"rewardedVideo_order_unity_isfirst", "rewardedVideo_order_unity_isfirst", "false"},
      {"MultiHintFirstAppearIndex", "MultiHintFirstAppearIndex", "0"},
      {"MultiHintUnlockIndex", "MultiHintUnlockIndex", "36"},
      {"MultiHintCost", "MultiHintCost", "200"},
      {"PickUpHintFirstAppearIndex", "PickUpHintFirstAppearIndex", "0"},
      {"PickUpHintUnlockIndex", "PickUpHintUnlockIndex", "9"},
      {"PickUpHintCost", "PickUpHintCost", "100"},
      {"FirstFreePickUpHintCount", "FirstFreePickUpHintCount", "2"},
      {"FirstRamdomPickUpHintCount", "FirstRamdomPickUpHintCount", "0"},
      {"FirstMultiHintPickUpHintCount", "FirstMultiHintPickUpHintCount", "2"},
      {"CoinPack1", "CoinPack1", "240"},
      {"CoinPack2", "CoinPack2", "800"},
      {"CoinPack3", "CoinPack3", "1400"},
      {"CoinPack4", "CoinPack4", "3200"},
      {"CoinPack5", "CoinPack5", "7200"},
      {"CoinPack6", "CoinPack6", "20000"},
      {"StarterKitCoinCount", "StarterKitCoinCount", "500"},
      {"StarterKitHintCount", "StarterKitHintCount", "2"},
      {"DailyBundleCoinCount", "DailyBundleCoinCount", "240"},
      {"DailyBundleHintCount", "DailyBundleHintCount", "1"},
      {"WeeklyBundleCoinCount", "WeeklyBundleCoinCount", "2000"},
      {"WeeklyBundleHintCount", "WeeklyBundleHintCount", "5"},
      {"SuperBundleCoinCount", "SuperBundleCoinCount", "16000"},
      {"SuperBundleHintCount", "SuperBundleHintCount", "20"},
      {"StarterBundleOffsetDayCount", "StarterBundleOffsetDayCount", "3"},
      {"WatchButtonFirstWaitingTime", "WatchButtonFirstWaitingTime", std::to_string(60.0f)},
      {"WatchDurationToDisappear", "WatchDurationToDisappear", std::to_string(30.0f)},
      {"ThresholdCreditOfWatchButtonToAppear", "ThresholdCreditOfWatchButtonToAppear", "3000"},
      {"WatchButtonWaitingTime", "WatchButtonWaitingTime", std::to_string(240.0f)},
      {"ThresholdOfWrongWord", "ThresholdOfWrongWord", "15"},
      {"ThresholdOfWaiting", "ThresholdOfWaiting", std::to_string(25.0f)},
      {"FacebookEnabled", "FacebookEnabled", "false"},
  };
  const auto& table = RemoteConfigController::RemoteSettingsValues();
  // Must be an ASSERT: the loop runs over the table's size and indexes the expected rows with it.
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].fieldName, std::get<0>(expected[i]));
    EXPECT_EQ(table[i].remoteKey, std::get<1>(expected[i]));
    EXPECT_EQ(ValueText(table[i]), std::get<2>(expected[i])) << table[i].fieldName;
  }
  // These have no row in the remote table and are checked directly.
  EXPECT_EQ(RemoteConfigController::banner_ads_begin, 0);
  EXPECT_EQ(RemoteConfigController::SectionLevelCount, 9);
  EXPECT_FALSE(RemoteConfigController::isFirebaseInitialized);
}

// Just the remote keys are listed, since field names differ here: the field
// "_interstitial_cap_in_seconds_android" has its key without the leading underscore.
TEST_F(Tuning, CloudValuesHaveTheirKeysAndDefaults) {
  const std::vector<std::tuple<std::string, std::string>> expected = {
      {"and_interstitial_startlevel", "7"},
      {"and_showlevel_rateus", "4,14,24"},
      {"ios_interstitial_startlevel", "7"},
      {"ios_showlevel_rateus", "4,14,24"},
      {"show_crosspromo_levelend", "false"},
      {"shuffle_centered", "true"},
      {"interstitial_cap_in_seconds_android", "60"},
      {"interstitial_cap_in_seconds_ios", "60"},
  };
  const auto& table = FirebaseRemoteConfigController::RemoteConfigValues();
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].remoteKey, std::get<0>(expected[i]));
    EXPECT_EQ(ValueText(table[i]), std::get<1>(expected[i])) << table[i].remoteKey;
  }
  // The app-open settings are not among the eight remote values and are read through accessors.
  // Mind the units: the resume interval is in seconds, the start interval in hours.
  EXPECT_TRUE(FirebaseRemoteConfigController::AppOpenAdsEnabled());
  EXPECT_FALSE(FirebaseRemoteConfigController::AppOpenAdsOnStartEnabled());
  EXPECT_TRUE(FirebaseRemoteConfigController::AppOpenAdsOnResumeEnabled());
  EXPECT_EQ(FirebaseRemoteConfigController::AppOpenAdsOnResumeShowIntervalInSeconds(), 60);
  EXPECT_EQ(FirebaseRemoteConfigController::AppOpenAdsSafeExitIntervalInSeconds(), 2);
  EXPECT_EQ(FirebaseRemoteConfigController::AppOpenAdsOnStartShowIntervalInHours(), 24);
}

TEST_F(Tuning, ResetToDefaultsUndoesEveryChange) {
  std::vector<std::string> before;
  // AllValues covers more than the tables of remote keys; SectionLevelCount, for one, is found
  // only there. Taking both tables by pointer avoids copying them.
  for (const auto* table : {&RemoteConfigController::AllValues(), &FirebaseRemoteConfigController::AllValues()}) {
    for (const auto& v : *table) before.push_back(ValueText(v));
  }
  for (const auto* table : {&RemoteConfigController::AllValues(), &FirebaseRemoteConfigController::AllValues()}) {
    for (const auto& v : *table) {
      // Each branch must leave a value different from its default, or a field that the reset
      // misses would go unnoticed. Although v is const, the variant holds a pointer, so the write
      // reaches the live value; it also skips the range check of ApplyTuningValue.
      std::visit(
          [](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) {
              *p = "1,2";
            } else if constexpr (std::is_same_v<T, bool>) {
              *p = !*p;
            } else {
              *p = *p + 12345;
            }
          },
          v.field);
    }
  }
  RemoteConfigController::ResetToDefaults();
  FirebaseRemoteConfigController::ResetToDefaults();
  std::vector<std::string> after;
  for (const auto* table : {&RemoteConfigController::AllValues(), &FirebaseRemoteConfigController::AllValues()}) {
    for (const auto& v : *table) after.push_back(ValueText(v));
  }
  // Both passes walk the tables in the same order, so the texts line up one to one.
  EXPECT_EQ(after, before);
}

TEST_F(Tuning, FieldNamesAreUniqueAndSettableFromText) {
  std::set<std::string> names;
  // insert reports false in .second for a name already seen. Uniqueness matters because a lookup
  // by name, such as Named, stops at the first match.
  for (const auto& v : RemoteConfigController::AllValues()) EXPECT_TRUE(names.insert(v.fieldName).second);
  const TuningValue* coin = nullptr;
  const TuningValue* facebook = nullptr;
  const TuningValue* wait = nullptr;
  // The kept addresses stay valid after the loop because AllValues returns a reference to its
  // table, not a copy.
  for (const auto& v : RemoteConfigController::AllValues()) {
    if (std::strcmp(v.fieldName, "initial_coin") == 0) coin = &v;
    if (std::strcmp(v.fieldName, "FacebookEnabled") == 0) facebook = &v;
    if (std::strcmp(v.fieldName, "WatchButtonFirstWaitingTime") == 0) wait = &v;
  }
  // A name that was not found leaves its pointer null, so this has to stop the test before the
  // pointers are dereferenced.
  ASSERT_TRUE(coin && facebook && wait);
  EXPECT_TRUE(economy::SetTuningValueFromText(*coin, "999"));
  EXPECT_EQ(RemoteConfigController::initial_coin, 999);
  // The whole text has to parse: "12x" is refused rather than read as 12, and the 999 set before
  // stays.
  EXPECT_FALSE(economy::SetTuningValueFromText(*coin, "12x"));
  EXPECT_EQ(RemoteConfigController::initial_coin, 999);
  EXPECT_TRUE(economy::SetTuningValueFromText(*facebook, "true"));
  EXPECT_TRUE(RemoteConfigController::FacebookEnabled);
  // "yes" is no accepted spelling of a bool, although "true" is.
  EXPECT_FALSE(economy::SetTuningValueFromText(*facebook, "yes"));
  EXPECT_TRUE(economy::SetTuningValueFromText(*wait, "1.5"));
  EXPECT_FLOAT_EQ(RemoteConfigController::WatchButtonFirstWaitingTime, 1.5f);
}

// A bad piece is dropped with a warning and the rest of the list is kept. In "4, 5,x,99999999999"
// the second piece fails for its leading space, the third is no number and the fourth exceeds an
// int, which leaves {4}. A sign is allowed. Empty text gives an empty list and a warning, while
// absent text gives no list and no warning.
TEST_F(Tuning, RateUsLevelsParsesEachItemStrictly) {
  const struct {
    std::optional<std::string> text;
    std::optional<std::vector<int>> list;
    bool warns;
  } cases[] = {
      {std::string("4,14,24"), std::vector<int>{4, 14, 24}, false},
      {std::string("4,,24"), std::vector<int>{4, 24}, true},
      {std::string("7"), std::vector<int>{7}, false},
      {std::string("+3,-2"), std::vector<int>{3, -2}, false},
      {std::string("4, 5,x,99999999999"), std::vector<int>{4}, true},
      {std::string(""), std::vector<int>{}, true},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    engine::LogCapture log;
    EXPECT_EQ(FirebaseRemoteConfigController::ParseStringToIntList(c.text), c.list) << c.text.value_or("(none)");
    // Checks whether there was a warning, not how many there were.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warns) << c.text.value_or("(none)");
  }
  // Each call hands out a list of its own.
  auto first = FirebaseRemoteConfigController::RateUsLevels();
  // Removes the 4 from this list alone; the next call must still return all three levels.
  first->erase(first->begin());
  EXPECT_EQ(FirebaseRemoteConfigController::RateUsLevels(), (std::vector<int>{4, 14, 24}));
}

TEST_F(Tuning, AnalyticsEventsAreDroppedUntilTheCloudSuiteIsReady) {
  engine::LogCapture log;
  // Before the flag is set the event leaves no trace in the log, not even a warning.
  RemoteConfigController::SendFirebaseData("ce_booster_hint_click");
  EXPECT_FALSE(log.Contains("ce_booster_hint_click"));
  RemoteConfigController::isFirebaseInitialized = true;
  RemoteConfigController::SendFirebaseData("ce_booster_hint_click");
  EXPECT_TRUE(log.Contains("ce_booster_hint_click eventi gonderildi"));
}

}  // namespace

namespace {

// Finds a value by field name, not by remote key, in the tables of both controllers. The result
// refers to the table entry, so its text can be read again after a change. strcmp is needed
// because == on two char pointers would compare addresses.
const TuningValue& Named(const char* name) {
  for (const auto* table : {&RemoteConfigController::AllValues(), &FirebaseRemoteConfigController::AllValues()}) {
    for (const auto& v : *table) {
      if (std::strcmp(v.fieldName, name) == 0) return v;
    }
  }
  // A mistyped name in a case table ends the test with this message, as there is no entry to
  // return a reference to.
  throw std::runtime_error(std::string("no tuning value ") + name);
}

}  // namespace

// A value outside the range that makes sense for it keeps the current one,
// with a warning naming the value and its range; one inside is applied.
TEST_F(Tuning, ApplyTuningValueKeepsTheCurrentValueOutsideItsRange) {
  using economy::TuningApply;
  // Text that does not parse and a number outside its range are separate results. 2147483647 is a
  // valid int but too large for a gift, while "inf" already counts as not parsed. Lower bounds
  // differ as well: a hint cost of 0 is applied, a SectionLevelCount of 0 is not.
  const struct {
    const char* name;
    const char* text;
    TuningApply result;
    const char* after;  // the value's text afterwards
  } cases[] = {
      {"RandomHintCost", "-50", TuningApply::OutOfRange, "40"},
      {"RandomHintCost", "0", TuningApply::Applied, "0"},
      {"RandomHintCost", "2000000", TuningApply::OutOfRange, "40"},
      {"RandomHintCost", "ten", TuningApply::NotParsed, "40"},
      {"MultiHintCost", "-1", TuningApply::OutOfRange, "200"},
      {"level_finish_gift_coin", "2147483647", TuningApply::OutOfRange, "20"},
      {"level_finish_gift_coin", "35", TuningApply::Applied, "35"},
      {"SectionLevelCount", "0", TuningApply::OutOfRange, "9"},
      {"WatchButtonWaitingTime", "-3.5", TuningApply::OutOfRange, "240.000000"},
      {"WatchButtonWaitingTime", "inf", TuningApply::NotParsed, "240.000000"},
      {"_interstitial_cap_in_seconds_android", "-60", TuningApply::OutOfRange, "60"},
      {"FacebookEnabled", "true", TuningApply::Applied, "true"},
      {"_androidRateUsLevels", "1,2", TuningApply::Applied, "1,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    // Rows expect the defaults as their starting point: after RandomHintCost was set to 0, the
    // next row must find 40 again.
    RemoteConfigController::ResetToDefaults();
    FirebaseRemoteConfigController::ResetToDefaults();
    engine::LogCapture log;
    std::string error;
    // The third argument names the source of the value and opens the warning, as in "remote
    // settings: tuning value RandomHintCost".
    EXPECT_EQ(economy::ApplyTuningValue(Named(c.name), c.text, "remote settings", error), c.result) << error;
    EXPECT_EQ(ValueText(Named(c.name)), c.after);
    const bool warned = log.Contains(engine::LogLevel::Warning, std::string("remote settings: tuning value ") + c.name);
    // The equality works both ways: a value out of range must warn, and an applied or unparsable
    // one must not give this warning.
    EXPECT_EQ(warned, c.result == TuningApply::OutOfRange);
  }
  std::string error;
  // The range check can be called without applying anything; it puts the number and its bounds
  // into the error text.
  EXPECT_FALSE(economy::TuningValueInRange("PickUpHintCost", -1, error));
  EXPECT_NE(error.find("-1 is outside 0..1000000"), std::string::npos) << error;
  // A name without a known range passes with any number, so a value is limited only once a range
  // is set for it.
  EXPECT_TRUE(economy::TuningValueInRange("no such value", -1, error));
}
