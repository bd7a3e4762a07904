// The two remote tuning services: the remote-settings file (every value in
// its order, a partial update, answers that must not reach the game) and the
// cloud suite's remote config fetched from a server on 127.0.0.1 (success,
// throttled, error, garbage, a number wider than 32 bits, a fetch that lands
// before the defaults are registered).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/CloudSuite.h"
#include "platform/sdk/RemoteSettings.h"
#include "support/LocalHttpServer.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "util/ThreadDispatcher.h"

namespace {

namespace fs = std::filesystem;
using economy::FirebaseRemoteConfigController;
using economy::RemoteConfigController;
using economy::TuningValue;
using gt_testing::HttpReply;
using gt_testing::LocalHttpServer;
using nlohmann::json;

// The value as the remote service would send it.
json AsJson(const TuningValue& v) {
  // The field is a variant of pointers to the live settings, so each call reads the value held at
  // that moment. The same table entry can therefore be compared before and after an update.
  return std::visit([](auto* p) { return json(*p); }, v.field);
}

// Runs each test against both tuning controllers. Their values and the services behind them live
// in statics, so SetUp and TearDown both restore the defaults; otherwise a value applied in one
// test would become the starting value of the next.
class RemoteTuning : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    RemoteConfigController::ResetToDefaults();
    FirebaseRemoteConfigController::ResetToDefaults();
    // The end of a throttle window is kept in the preferences, beyond a suite reset. Left there,
    // it would hold back the first fetch of the next test.
    engine::PlayerPrefs::DeleteKey(sdk::CloudSuite::kThrottledUntilKey);
    // The process id and the test's name keep runs side by side out of one another's files. The
    // directory is emptied first because process ids come round again.
    dir_ = fs::temp_directory_path() / ("gt-remote-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The event is static and outlives the fixture, so the listener has to be taken off. The id
    // means something only after Settings() has subscribed, which started_ records.
    if (started_) sdk::RemoteSettings::Updated().RemoveListener(updates_);
    sdk::RemoteSettings::Stop();
    sdk::CloudSuite::Reset();
    sdk::CloudSuite::Configure({}, "");
    engine::Engine::Get().Reset();
    RemoteConfigController::ResetToDefaults();
    FirebaseRemoteConfigController::ResetToDefaults();
    fs::remove_all(dir_);
  }

  // Writes the remote-settings file and lets the service read it; every
  // reading raises one update, which the game answers with
  // HandleRemoteSettings.
  void Settings(const json& values) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the service reads it below.
    std::ofstream(file()) << values.dump();
    // The listener goes on before Start, so the update from the first reading already reaches the
    // game. Later calls only ask for another reading: a second subscription would apply every
    // update twice and double the warnings that the order test collects.
    if (!started_) {
      updates_ = sdk::RemoteSettings::Updated().AddListener([] { RemoteConfigController::HandleRemoteSettings(); });
      sdk::RemoteSettings::Start(file());
      started_ = true;
    } else {
      ASSERT_TRUE(sdk::RemoteSettings::CheckNow());
    }
  }
  fs::path file() const { return dir_ / sdk::RemoteSettings::kFileName; }

  // Drains the main-thread queue until `until` holds (ten seconds at most).
  static bool PumpUntil(const std::function<bool()>& until) {
    // The steady clock keeps the limit at ten seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // No frames run here, so the queue is drained by hand to let the results of a fetch reach
      // the controller. The condition is tested right after the drain and sees what it just
      // delivered; the short sleep leaves time to the other threads.
      orvel::utilities::ThreadDispatcher::Drain();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Points a freshly reset suite at `url` and adds a controller to the current scene. The engine
  // owns the component, so the reference is good until the scene or the engine is reset. Callers
  // start the fetch themselves, after they have begun to capture the log.
  FirebaseRemoteConfigController& Cloud(const std::string& url) {
    sdk::CloudSuite::Reset();
    sdk::CloudSuite::Configure({}, url);
    return engine::Engine::Get().scene().CreateRoot("Cloud").AddComponent<FirebaseRemoteConfigController>();
  }

  fs::path dir_;
  bool started_ = false;
  engine::Event<>::Id updates_{};
};

TEST_F(RemoteTuning, AllThirtyNineSettingsAreAppliedInTheirOrderAndAPartialUpdateChangesOnlyItsKey) {
  const auto& table = RemoteConfigController::RemoteSettingsValues();
  ASSERT_EQ(table.size(), 39u);
  // Every value changed: numbers plus one, flags flipped.
  json values = json::object();
  // The new values are derived from the current ones, so each must differ from its default to
  // pass. A field of a type other than flag, int or float would get no key here, and the
  // comparison below would then fail against null.
  for (const TuningValue& v : table) {
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, bool>) {
            values[v.remoteKey] = !*p;
          } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
            values[v.remoteKey] = *p + 1;
          }
        },
        v.field);
  }
  // The expectation is kept apart from what is sent, because it accumulates over the updates while
  // a later file holds a single key.
  json expected = values;
  Settings(values);
  for (const TuningValue& v : table) EXPECT_EQ(AsJson(v), expected[v.remoteKey]) << v.fieldName;
  // Pins one key to its field by name, 40 + 1 = 41. The loop above goes through the table for both
  // sides and could not notice a key tied to the wrong field.
  EXPECT_EQ(RemoteConfigController::RandomHintCost, 41) << "hint_cost is the random hint's price";

  // The next update carries one key: the others keep the last remote values.
  Settings({{"CoinPack1", 999}});
  expected["CoinPack1"] = 999;
  for (const TuningValue& v : table) EXPECT_EQ(AsJson(v), expected[v.remoteKey]) << v.fieldName;

  // The order: an answer of the wrong type for every key gives one warning
  // per value, in the table's order.
  engine::LogCapture log;
  json wrong = json::object();
  for (const TuningValue& v : table) wrong[v.remoteKey] = json::array();
  Settings(wrong);
  std::vector<std::string> warned;
  for (const auto& line : log.Lines()) {
    // Walking the log lines on the outside records the keys in the order they were warned about.
    // The key is searched with its quotes, so one that is part of a longer key does not match, and
    // a repeated warning adds a second entry that breaks the equality below.
    if (line.level != engine::LogLevel::Warning) continue;
    for (const TuningValue& v : table) {
      if (line.text.find(std::string("\"") + v.remoteKey + "\"") != std::string::npos) warned.push_back(v.remoteKey);
    }
  }
  std::vector<std::string> order;
  for (const TuningValue& v : table) order.push_back(v.remoteKey);
  EXPECT_EQ(warned, order);
  for (const TuningValue& v : table) EXPECT_EQ(AsJson(v), expected[v.remoteKey]) << v.fieldName;
}

TEST_F(RemoteTuning, ASettingThatMakesNoSenseKeepsTheCurrentValueWithAWarning) {
  struct Case {
    json values;
    std::function<bool()> unchanged;
    const char* warning;
  };
  // Each entry is refused for its own reason. 4294967536 is 2^32 + 240, so its low 32 bits equal
  // the value already held, and there the warning is what tells a refusal from a wrapped number.
  // 1e40 is finite as a double but beyond a float's range of about 3.4e38. The check is a function
  // so that it reads the setting after the update.
  const Case cases[] = {
      {{{"hint_cost", -50}}, [] { return RemoteConfigController::RandomHintCost == 40; }, "outside"},
      {{{"CoinPack1", 4294967536LL}}, [] { return RemoteConfigController::CoinPack1 == 240; }, "does not fit 32 bits"},
      {{{"CoinPack2", "lots"}}, [] { return RemoteConfigController::CoinPack2 == 800; }, "is not a whole number"},
      {{{"CoinPack3", 12.5}}, [] { return RemoteConfigController::CoinPack3 == 1400; }, "is not a whole number"},
      {{{"WatchButtonWaitingTime", 1e40}}, [] { return RemoteConfigController::WatchButtonWaitingTime == 240; },
       "too large"},
      {{{"ThresholdOfWaiting", -1.5}}, [] { return RemoteConfigController::ThresholdOfWaiting == 25; }, "outside"},
      {{{"FacebookEnabled", 1}}, [] { return !RemoteConfigController::FacebookEnabled; }, "is not a flag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.dump());
    // A new capture per case, because "outside" and "is not a whole number" are each expected
    // twice and an earlier warning must not satisfy a later case.
    engine::LogCapture log;
    Settings(c.values);
    EXPECT_TRUE(c.unchanged());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
  }
  // A damaged file changes nothing either.
  std::ofstream(file()) << "{ not json";
  // Settings() writes well-formed JSON, so the damaged text is written directly and the reading
  // asked for here. What counts is the value afterwards, not what the call returns.
  sdk::RemoteSettings::CheckNow();
  EXPECT_EQ(RemoteConfigController::CoinPack1, 240);
}

TEST_F(RemoteTuning, AFetchFromTheServerAppliesOnlyTheKeysItHolds) {
  LocalHttpServer server;
  server.Route("/config", HttpReply().Header("Content-Type", "application/json")
                              .Body(R"({"and_interstitial_startlevel": 12, "shuffle_centered": false,
                                        "and_showlevel_rateus": "3,9"})"));
  // The capture has to exist before the fetch starts, since the wait below recognises the end of
  // the fetch by its log message.
  engine::LogCapture log;
  FirebaseRemoteConfigController& cloud = Cloud(server.Url("/config"));
  cloud.InitializeFirebase();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Remote data loaded and ready"); }));
  EXPECT_TRUE(cloud.IsFirebaseInitialized());
  EXPECT_TRUE(log.Contains("Fetching data..."));
  EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
  EXPECT_EQ(FirebaseRemoteConfigController::_androidInterstitialStartLevel, 12);
  EXPECT_FALSE(FirebaseRemoteConfigController::_isShuffleButtonCentered);
  EXPECT_EQ(FirebaseRemoteConfigController::_androidRateUsLevels, "3,9");
  // The reply has no such key, so the default of 60 stays.
  EXPECT_EQ(FirebaseRemoteConfigController::_interstitial_cap_in_seconds_android, 60);
  EXPECT_TRUE(log.Contains("and_interstitial_startlevel:12"));
  EXPECT_TRUE(log.Contains("shuffle_centered:False"));
  ASSERT_EQ(server.Requests().size(), 1u);
}

TEST_F(RemoteTuning, AListWhereTextIsExpectedKeepsTheCurrentTextWithAWarning) {
  LocalHttpServer server;
  server.Route("/config", HttpReply().Body(R"({"and_showlevel_rateus": [4, 14], "and_interstitial_startlevel": 12})"));
  engine::LogCapture log;
  const std::string before = FirebaseRemoteConfigController::_androidRateUsLevels;
  // An empty starting text would make the comparison below pass even if the list had wiped it.
  ASSERT_FALSE(before.empty());
  Cloud(server.Url("/config")).InitializeFirebase();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Remote data loaded and ready"); }));
  EXPECT_EQ(FirebaseRemoteConfigController::_androidRateUsLevels, before) << "the rating levels were lost";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"and_showlevel_rateus\" is not a text"));
  EXPECT_EQ(FirebaseRemoteConfigController::_androidInterstitialStartLevel, 12) << "the other keys still apply";
}

TEST_F(RemoteTuning, AFetchThatFailsKeepsEveryValueAndSaysWhy) {
  struct Case {
    HttpReply reply;
    const char* said;
  };
  // Covers both statuses that count as throttling, 503 even without a Retry-After, then a server
  // error, a body that is not JSON, JSON that is not an object, a reply cut short and a dropped
  // connection.
  const Case cases[] = {
      {HttpReply().Status(429).Header("Retry-After", "120"), "Fetch throttled until "},
      {HttpReply().Status(503), "Fetch throttled until "},
      {HttpReply().Status(500).Body("oops"), "Fetch failed for unknown reason"},
      {HttpReply().Body("<html>not a config</html>"), "Fetch failed for unknown reason"},
      {HttpReply().Body("[1, 2, 3]"), "Fetch failed for unknown reason"},
      {HttpReply().Body(R"({"and_interstitial_startlevel": 5})").TruncateAt(10), "Fetch failed for unknown reason"},
      {HttpReply().HangUp(), "Fetch failed for unknown reason"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    LocalHttpServer server;
    server.Route("/config", c.reply);
    engine::LogCapture log;
    FirebaseRemoteConfigController& cloud = Cloud(server.Url("/config"));
    cloud.InitializeFirebase();
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(c.said); }));
    EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    EXPECT_FALSE(log.Contains("Remote data loaded"));
    // 7 is the default. The reply that is cut short carries 5 for this key, so a partly applied
    // document would show here.
    EXPECT_EQ(FirebaseRemoteConfigController::_androidInterstitialStartLevel, 7);
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::DeleteKey(sdk::CloudSuite::kThrottledUntilKey);  // the next case is another server
  }
  // No address in the settings: the same failure path, no request.
  engine::LogCapture log;
  Cloud("").InitializeFirebase();
  EXPECT_TRUE(PumpUntil([&] { return log.Contains("Fetch failed for unknown reason"); }));
}

TEST_F(RemoteTuning, AThrottledServerHearsNothingBeforeItsTimeNotEvenAfterANewStart) {
  LocalHttpServer server;
  server.Route("/config", HttpReply().Status(429).Header("Retry-After", "120"));
  engine::LogCapture log;
  Cloud(server.Url("/config")).InitializeFirebase();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Fetch throttled until "); }));
  EXPECT_EQ(server.HitCount("/config"), 1u);
  // Asks the suite directly instead of through the controller, waits for the callback and returns
  // the reason the suite recorded for the failure.
  auto fetch = [&] {
    bool done = false;
    sdk::CloudSuite::FetchAsync([&](sdk::TaskOutcome) { done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return sdk::CloudSuite::Info().lastFetchFailureReason;
  };
  EXPECT_EQ(fetch(), sdk::FetchFailureReason::Throttled) << "a fetch inside the window";
  // A new start on the same store: the server's time still holds.
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure({}, server.Url("/config"));
  EXPECT_EQ(fetch(), sdk::FetchFailureReason::Throttled);
  EXPECT_EQ(server.HitCount("/config"), 1u) << "the server heard a fetch inside its Retry-After";
  // Once the time has passed, the next fetch goes out.
  const long long past = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count() - 1;
  // The window's end is stored as text, in whole seconds since the epoch. One second ago means the
  // window is over, without waiting out the 120 seconds.
  engine::PlayerPrefs::SetString(sdk::CloudSuite::kThrottledUntilKey, std::to_string(past));
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure({}, server.Url("/config"));
  // The server still answers 429, so the returned reason says nothing new; the second hit proves
  // that the request went out.
  fetch();
  EXPECT_EQ(server.HitCount("/config"), 2u);
}

TEST_F(RemoteTuning, ANumberWiderThan32BitsOrNegativeKeepsTheCurrentValue) {
  LocalHttpServer server;
  // Two values to refuse stand beside a good one, which shows that a refusal affects its own key
  // and not the rest of the document.
  server.Route("/config", HttpReply().Body(R"({"and_interstitial_startlevel": 4294967308,
                                               "interstitial_cap_in_seconds_android": -5,
                                               "ios_interstitial_startlevel": 9})"));
  engine::LogCapture log;
  FirebaseRemoteConfigController& cloud = Cloud(server.Url("/config"));
  cloud.InitializeFirebase();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Remote data loaded and ready"); }));
  // 4294967308 would be 12 in its low 32 bits.
  EXPECT_EQ(FirebaseRemoteConfigController::_androidInterstitialStartLevel, 7);
  EXPECT_EQ(FirebaseRemoteConfigController::_interstitial_cap_in_seconds_android, 60);
  EXPECT_EQ(FirebaseRemoteConfigController::_iosInterstitialStartLevel, 9);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "does not fit 32 bits"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "interstitial_cap_in_seconds_android"));
}

TEST_F(RemoteTuning, AFetchAppliedBeforeTheDefaultsAreRegisteredLeavesTheOtherValuesAlone) {
  // A value set by an earlier fetch stays when the next fetched document
  // lacks its key, even with no defaults registered to fall back on.
  FirebaseRemoteConfigController::_interstitial_cap_in_seconds_android = 90;
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure({}, "");
  // The next fetch is answered with this document, so no server is needed. The controller is then
  // added by hand, because Cloud() would reset the suite after this answer was set up.
  sdk::CloudSuite::ForceNextFetch(sdk::ForcedFetch::Success, {{"show_crosspromo_levelend", true}});
  engine::LogCapture log;
  FirebaseRemoteConfigController& cloud =
      engine::Engine::Get().scene().CreateRoot("Cloud").AddComponent<FirebaseRemoteConfigController>();
  // Called without InitializeFirebase(), so the fetch is applied with no defaults registered. The
  // 90 set above differs from the default of 60, which tells a kept value from one put back to its
  // default.
  cloud.FetchDataAsync();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Remote data loaded and ready"); }));
  EXPECT_TRUE(FirebaseRemoteConfigController::_isCrossPromoEndEnabled);
  EXPECT_EQ(FirebaseRemoteConfigController::_interstitial_cap_in_seconds_android, 90);
  EXPECT_EQ(FirebaseRemoteConfigController::_androidRateUsLevels, "4,14,24");
  EXPECT_TRUE(FirebaseRemoteConfigController::_isShuffleButtonCentered);
}

TEST_F(RemoteTuning, EventsAreDroppedUntilTheCloudSuiteIsReadyAndSentOnlyWhenWritten) {
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure(dir_, "");
  engine::LogCapture log;
  RemoteConfigController::isFirebaseInitialized = false;
  RemoteConfigController::SendFirebaseData("ce_booster_shuffle_click");
  EXPECT_FALSE(fs::exists(sdk::CloudSuite::AnalyticsFile()));
  EXPECT_FALSE(log.Contains("eventi gonderildi"));

  RemoteConfigController::isFirebaseInitialized = true;
  // From here both conditions hold: the game's flag says the suite is ready and collection is
  // switched on. The event is then read back as one JSON object on the file's first line.
  sdk::CloudSuite::SetAnalyticsCollectionEnabled(true);
  RemoteConfigController::SendFirebaseData("ce_booster_shuffle_click");
  std::ifstream in(sdk::CloudSuite::AnalyticsFile());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  const json event = json::parse(line);
  EXPECT_EQ(event["name"], "ce_booster_shuffle_click");
  EXPECT_EQ(event["kind"], "event");
  EXPECT_TRUE(log.Contains("ce_booster_shuffle_click eventi gonderildi"));

  // A file that cannot be written: the error is logged, nothing claims it
  // was sent, and the game goes on.
  fs::remove(sdk::CloudSuite::AnalyticsFile());
  // A directory in the file's place makes opening it for writing fail whatever the user's rights,
  // which a change of permissions would not do for root.
  fs::create_directory(sdk::CloudSuite::AnalyticsFile());
  // The capture still holds the success message of the first event, which would fail the last
  // check.
  log.Clear();
  RemoteConfigController::SendFirebaseData("ce_booster_hint_click");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ce_booster_hint_click eventi hata verdi "));
  EXPECT_FALSE(log.Contains("eventi gonderildi"));
}

}  // namespace
