/*
 * Holds the installation's settings as one flat JSON object of dotted keys, shared by the whole
 * process. Load fills it from the file, turning nested groups into dotted keys, and the typed
 * getters look values up in it on each call. A missing key gives the caller's default silently,
 * while a value of the wrong type gives it with a warning. The shared state has no lock, so Load
 * and Clear must not run while another thread reads.
 */
#include "app/Settings.h"

#include <cmath>
#include <optional>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

namespace app {
namespace {

// 1,048,576 bytes, the limit handed to DataFile::Read.
constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;

// `values` stays a JSON object even after a failed load, so lookups need no check of its type.
struct State {
  std::filesystem::path file;
  nlohmann::json values = nlohmann::json::object();
};
// Made on first use, so a getter called before Load finds an empty object and returns its default.
State& S() {
  static State s;
  return s;
}

// The pointer leads into the shared object and holds only until the next Load or Clear; the
// getters use it at once and do not keep it.
const nlohmann::json* Lookup(const std::string& key) {
  auto it = S().values.find(key);
  return it == S().values.end() ? nullptr : &*it;
}

// Keys whose value is an object read as a whole (the local ad network's
// behaviour); every other object is a group of keys.
bool WholeObjectKey(const std::string& key) { return key == "adNetworks"; }

// {"consent": {"regulatedRegion": true}} is read as "consent.regulatedRegion":
// the nested form of a dotted key. A key given both ways keeps its dotted
// value, with a warning.
void FlattenGroups(nlohmann::json& values, const nlohmann::json& group, const std::string& prefix, int depth) {
  for (auto it = group.begin(); it != group.end(); ++it) {
    const std::string key = prefix + "." + it.key();
    // The depth limit bounds the recursion. Load starts at 1, so an object met at depth 8 is
    // stored whole under its dotted key instead of being opened.
    if (it->is_object() && !WholeObjectKey(key) && depth < 8) {
      FlattenGroups(values, *it, key, depth + 1);
      continue;
    }
    // What is already stored wins. Equal values pass without a warning, since the choice makes no
    // difference.
    if (values.contains(key)) {
      if (values[key] != *it) {
        engine::Log::Warning("Settings: \"" + key + "\" is given both as a dotted key and nested; using the dotted one");
      }
      continue;
    }
    values[key] = *it;
  }
}

// Nothing remembers that a key was reported, so a wrong value is logged again at each read.
void WrongType(const std::string& key, const char* expected) {
  engine::Log::Warning("Settings: \"" + key + "\" should be " + expected + "; using the default");
}

}  // namespace

bool Settings::Load(const std::filesystem::path& file) {
  // The path is kept and the old values dropped before reading, so every early return leaves the
  // defaults in force and FilePath still tells where Load looked.
  S().file = file;
  S().values = nlohmann::json::object();
  // The tester's own file: refused with a warning, never set aside.
  const engine::DataFileRead read = engine::DataFile::Read(file, kMaxSettingsBytes);
  if (read.status == engine::DataFileRead::Status::Missing) {
    engine::Log::Info("Settings: no file at " + file.string() + "; using defaults");
    return true;
  }
  if (read.status == engine::DataFileRead::Status::Refused) {
    engine::Log::Warning("Settings: " + file.string() + " " + read.why + "; using defaults");
    return false;
  }
  std::string why;
  std::optional<nlohmann::json> doc = engine::DataFile::ParseJson(read.text, why);
  // ParseJson explains only text it cannot parse; a valid document such as [1] needs its own
  // reason.
  if (doc && !doc->is_object()) why = "is not a JSON object";
  if (!doc || !doc->is_object()) {
    engine::Log::Warning("Settings: " + file.string() + " " + why + "; using defaults");
    return false;
  }
  const nlohmann::json parsed = std::move(*doc);
  nlohmann::json values = nlohmann::json::object();
  // Two passes make the dotted form win wherever it stands in the file. With {"ads":
  // {"adMobTestMode": true}, "ads.adMobTestMode": false}, this pass stores false; the second finds
  // the key taken, warns and keeps false.
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (!it->is_object() || WholeObjectKey(it.key())) values[it.key()] = *it;
  }
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (it->is_object() && !WholeObjectKey(it.key())) FlattenGroups(values, *it, it.key(), 1);
  }
  S().values = std::move(values);
  engine::Log::Info("Settings: read " + file.string());
  return true;
}

void Settings::Clear() { S() = State{}; }
const std::filesystem::path& Settings::FilePath() { return S().file; }
// Shows the flattened form: {"a": {"b": 1}} in the file appears here as "a.b".
const nlohmann::json& Settings::Raw() { return S().values; }

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
  const auto* v = Lookup(key);
  if (!v) return defaultValue;
  if (!v->is_string()) {
    WrongType(key, "a text");
    return defaultValue;
  }
  return v->get<std::string>();
}

// Whole numbers are accepted and converted as well. No range is checked, so limits are up to the
// caller.
double Settings::GetNumber(const std::string& key, double defaultValue) {
  const auto* v = Lookup(key);
  if (!v) return defaultValue;
  if (!v->is_number()) {
    WrongType(key, "a number");
    return defaultValue;
  }
  return v->get<double>();
}

int Settings::GetInt(const std::string& key, int defaultValue, int min, int max) {
  const auto* v = Lookup(key);
  if (!v) return defaultValue;
  // NaN stands for any value that is not a number, so the isfinite test below refuses wrong types
  // too.
  const double d = v->is_number() ? v->get<double>() : std::nan("");
  // 3.0 passes as 3, 2.5 fails the floor test, and 1e300 is whole but above `max`. The range must
  // be tested before the cast, as converting a double that does not fit an int is undefined.
  // `defaultValue` itself is not held to the range.
  if (!std::isfinite(d) || d != std::floor(d) || d < min || d > max) {
    WrongType(key, ("a whole number from " + std::to_string(min) + " to " + std::to_string(max)).c_str());
    return defaultValue;
  }
  return static_cast<int>(d);
}

bool Settings::GetBool(const std::string& key, bool defaultValue) {
  const auto* v = Lookup(key);
  if (!v) return defaultValue;
  // Only JSON true and false count; 1 or "true" gives the default with a warning.
  if (!v->is_boolean()) {
    WrongType(key, "true or false");
    return defaultValue;
  }
  return v->get<bool>();
}

// Reads the shared values anew at each call, so a later Load shows in the next result but not in a
// copy already taken. Each field falls back on its own: one bad entry leaves the others as set.
Settings::AdAccount Settings::Ads() {
  AdAccount a;
  a.maxSdkKey = GetString("ads.maxSdkKey", "GlyphTrek_local_mediation_key_for_the_desktop_ad_network_stand_in_00000000000000000000");
  a.maxBanner = GetString("ads.maxBannerAdUnitId", "local-mediation-banner");
  a.maxInterstitial = GetString("ads.maxInterstitialAdUnitId", "local-mediation-interstitial");
  a.maxRewarded = GetString("ads.maxRewardedAdUnitId", "local-mediation-rewarded");
  a.adMobTestMode = GetBool("ads.adMobTestMode", false);
  a.adMobBanner = GetString("ads.adMobBannerAdUnitId", "local-first/banner");
  a.adMobInterstitial = GetString("ads.adMobInterstitialAdUnitId", "local-first/interstitial");
  a.adMobRewarded = GetString("ads.adMobRewardedAdUnitId", "local-first/rewarded");
  a.adMobRewardedSecond = GetString("ads.adMobRewardedAdUnitIdSecond", "local-first/rewarded-2");
  a.adMobAppOpen = GetString("ads.adMobAppOpenAdUnitId", "local-first/app-open");
  a.adMobBannerTest = GetString("ads.adMobBannerTestId", "local-first-test/banner");
  a.adMobInterstitialTest = GetString("ads.adMobInterstitialTestId", "local-first-test/interstitial");
  a.adMobRewardedTest = GetString("ads.adMobRewardedTestId", "local-first-test/rewarded");
  a.adMobAppOpenTest = GetString("ads.adMobAppOpenTestId", "local-first-test/app-open");
  a.interstitialBackFill = GetBool("ads.interstitialBackFill", true);
  a.secondRewardedBackFill = GetBool("ads.secondRewardedBackFill", false);
  return a;
}

}  // namespace app
