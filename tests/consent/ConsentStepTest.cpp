// The consent manager over a scripted consent service that reports from
// another thread: the hand-over of the ad start-up, GdprType, the
// do-not-sell choice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/ConsentService.h"
#include "services/OrvelGdprManager.h"
#include "services/PrivacyUi.h"
#include "util/ThreadDispatcher.h"

namespace {

namespace cs = sdk::consent;
namespace fs = std::filesystem;
using services::OrvelGdprManager;
using services::OrvelGdprType;
using services::OrvelGdprUtilities;

// Drives the consent manager inside the test process, with a scripted service that holds the
// callbacks it receives until a test fires them from another thread. The usual path is Init, a
// report on the update, a frame, a report on the form and another frame; the frames are needed
// because the manager acts on a report only on the main thread. The fixture rebuilds the engine,
// preferences and service around each test, since the manager is reached through static calls. The
// last two tests need no fixture and check how a region answer is read and what the consent text
// says.
class ScriptedConsent : public cs::ConsentService {
 public:
  // Answers nothing by itself, which gives the test time to set status and canRequestAds before it
  // reports.
  void Update(const cs::RequestParameters& p, cs::Completion done) override {
    parameters = p;
    update = std::move(done);
  }
  // An empty form callback therefore means that no form was asked for, which the failed update
  // below relies on.
  void LoadAndShowConsentFormIfRequired(cs::Completion done) override { form = std::move(done); }
  bool CanRequestAds() const override { return canRequestAds; }
  cs::ConsentStatus GetConsentStatus() const override { return status; }
  bool IsConsentFormAvailable() const override { return true; }
  void LoadForm(cs::Completion done) override { done(std::nullopt); }
  void ShowPrivacyOptionsForm(cs::Completion done) override { done(std::nullopt); }

  // Reports as the real service may: from another thread.
  static void Report(cs::Completion& done, std::optional<cs::FormError> error = std::nullopt) {
    // If no callback was handed over, this fails the test and leaves Report before an empty
    // function is called.
    ASSERT_TRUE(done);
    // The slot is emptied before the call because the callback may lead to a new one being stored
    // there, which clearing afterwards would wipe. A moved-from callback may still test as set,
    // hence the explicit null.
    auto d = std::move(done);
    done = nullptr;
    // Joining at once means the callback has finished when Report returns, so the test reads the
    // results without a race, yet the callback still ran on a foreign thread.
    std::thread([&] { d(error); }).join();
  }

  cs::RequestParameters parameters;
  cs::Completion update, form;
  bool canRequestAds = false;
  cs::ConsentStatus status = cs::ConsentStatus::Unknown;
};

class ConsentStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    dir_ = fs::temp_directory_path() / ("gt-consent-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    orvel::utilities::ThreadDispatcher::Init();
    OrvelGdprManager::Configure({});
    // Assigning a fresh value drops the callbacks and flags of an earlier case while the object,
    // and so the address installed next, stays the same.
    service_ = ScriptedConsent{};
    cs::InstallConsentService(&service_);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    cs::InstallConsentService(nullptr);
    engine::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }
  void Frame() { engine::Engine::Get().Frame(1.0f / 60.0f); }

  fs::path dir_;
  ScriptedConsent service_;
};

}  // namespace

TEST_F(ConsentStepTest, TheAdStartUpIsHandedOverOnceOnTheMainThreadWithTheStepMarkedEnded) {
  int starts = 0;
  bool endedSeenByStart = false, endedSeenBySubscriber = false, lateSubscriberRan = false;
  const auto mainThread = std::this_thread::get_id();
  bool onMain = false;
  OrvelGdprManager::SubscribeOnInitialize([&] {
    endedSeenBySubscriber = OrvelGdprManager::IsInitialized();
    // Subscribing from inside a subscriber: the step has ended, so at once.
    OrvelGdprManager::SubscribeOnInitialize([&] { lateSubscriberRan = true; });
  });
  // The flag and the thread are recorded inside the callback, because a check after the frame
  // could not tell whether the step was marked ended before the ads started.
  OrvelGdprManager::Instance()->Init([&] {
    ++starts;
    endedSeenByStart = OrvelGdprManager::IsInitialized();
    onMain = std::this_thread::get_id() == mainThread;
  });
  EXPECT_FALSE(service_.parameters.tagForUnderAgeOfConsent);
  // Consent was given earlier: ads may be requested as soon as the update is
  // in, and the form's dismissal allows them a second time.
  service_.status = cs::ConsentStatus::Obtained;
  service_.canRequestAds = true;
  ScriptedConsent::Report(service_.update);
  EXPECT_EQ(starts, 0);  // nothing happens on the service's thread
  Frame();
  EXPECT_EQ(starts, 1);
  ScriptedConsent::Report(service_.form);
  Frame();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(endedSeenByStart);
  EXPECT_TRUE(endedSeenBySubscriber);
  EXPECT_TRUE(lateSubscriberRan);
}

TEST_F(ConsentStepTest, TheFormDecidesWhenConsentIsRequired) {
  struct Case {
    const char* name;
    std::optional<cs::FormError> dismissal;
    // What the service says about ads once the form is gone; until then it says no.
    bool canRequestAfter;
    bool starts;
  };
  // The last two cases both leave ads disallowed, yet only the failed form starts them: there the
  // error decides, not canRequestAds.
  const std::vector<Case> cases = {
      {"dismissed with consent", std::nullopt, true, true},
      {"dismissed without consent", std::nullopt, false, false},
      {"the form failed", cs::FormError{1, "no form"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each case first tears that down and then builds
    // its own; the framework's closing TearDown matches the last SetUp.
    TearDown();
    SetUp();
    int starts = 0;
    OrvelGdprManager::Instance()->Init([&] { ++starts; });
    service_.status = cs::ConsentStatus::Required;
    ScriptedConsent::Report(service_.update);
    Frame();
    // The update alone must not start the ads while consent is required and not yet given.
    EXPECT_EQ(starts, 0);
    service_.canRequestAds = c.canRequestAfter;
    ScriptedConsent::Report(service_.form, c.dismissal);
    Frame();
    EXPECT_EQ(starts, c.starts ? 1 : 0);
    EXPECT_EQ(OrvelGdprManager::IsInitialized(), c.starts);
  }
  // An update that fails starts the ads without a form.
  TearDown();
  SetUp();
  int starts = 0;
  OrvelGdprManager::Instance()->Init([&] { ++starts; });
  ScriptedConsent::Report(service_.update, cs::FormError{2, "offline"});
  Frame();
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(service_.form);
}

TEST_F(ConsentStepTest, GdprTypeByConsentStatusAndRegion) {
  struct Case {
    cs::ConsentStatus status;
    int storedRegion;  // -1: none stored
    OrvelGdprType type;
  };
  // The region counts only under NotRequired. Obtained gives Default for either stored region,
  // while Required and Unknown give None even with a stored 1.
  const std::vector<Case> cases = {
      {cs::ConsentStatus::Obtained, 1, OrvelGdprType::Default},
      {cs::ConsentStatus::Obtained, 0, OrvelGdprType::Default},
      {cs::ConsentStatus::NotRequired, 1, OrvelGdprType::Custom},
      {cs::ConsentStatus::NotRequired, 0, OrvelGdprType::None},
      {cs::ConsentStatus::NotRequired, -1, OrvelGdprType::None},  // not looked up: not custom
      {cs::ConsentStatus::Required, 1, OrvelGdprType::None},
      {cs::ConsentStatus::Unknown, 1, OrvelGdprType::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(cs::ToString(c.status)) + " / " + std::to_string(c.storedRegion));
    // Reset and the deleted key together keep a region from carrying over from the case before.
    OrvelGdprUtilities::Reset();
    engine::PlayerPrefs::DeleteKey(OrvelGdprUtilities::IsCustomGdprRegionKey);
    // For -1 nothing is written, so a missing key is tested apart from a stored 0.
    if (c.storedRegion >= 0) engine::PlayerPrefs::SetInt(OrvelGdprUtilities::IsCustomGdprRegionKey, c.storedRegion);
    service_.status = c.status;
    EXPECT_EQ(OrvelGdprManager::GdprType(), c.type);
  }
}

TEST_F(ConsentStepTest, TheDoNotSellChoiceIsKeptAtOnce) {
  EXPECT_FALSE(OrvelGdprManager::IsDoNotSell());
  // Later counts are compared with this one, so saves made before the choice do not matter.
  const int saves = engine::PlayerPrefs::SaveCount();
  OrvelGdprManager::SetIsDoNotSell(true);
  EXPECT_EQ(engine::PlayerPrefs::SaveCount(), saves + 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(OrvelGdprManager::DO_NOT_SELL_KEY), 1);
  OrvelGdprManager::SetIsDoNotSell(true);  // no change: nothing written
  EXPECT_EQ(engine::PlayerPrefs::SaveCount(), saves + 1);
  // A new run reads it back.
  engine::PlayerPrefs::Close();
  // Closing the preferences, resetting the engine and opening the same file again stands in for a
  // restart.
  engine::Engine::Get().Reset();
  engine::PlayerPrefs::Open(dir_ / "prefs.json");
  EXPECT_TRUE(OrvelGdprManager::IsDoNotSell());
}

TEST(RegionAnswer, OnlyAWholeAnswerCounts) {
  struct Case {
    const char* body;
    // An empty optional marks an unusable answer, while false is a usable one from a region that
    // is not custom; the two must not be merged.
    std::optional<bool> answer;
  };
  // California counts only together with the country US, so CA gives false. The array is valid
  // JSON but has no fields to read, so it gives no answer.
  const std::vector<Case> cases = {
      {R"({"country":"US","region":"California"})", true},
      {R"({"country":"US","region":"Virginia"})", true},
      {R"({"country":"US","region":"Texas"})", false},
      {R"({"country":"CA","region":"California"})", false},
      {R"({"country":"US"})", std::nullopt},
      {R"({"country":"US","region":null})", std::nullopt},
      {R"(["US","California"])", std::nullopt},
      {"<html>Sign in</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(OrvelGdprUtilities::RegionFromAnswer(c.body), c.answer);
  }
}

TEST(ConsentFormText, TheFormNamesTheButtonWhereTheChoiceCanBeChanged) {
  // The settings panel has no consent control: the form must send the
  // player to the privacy button (by the label it carries in that
  // language), not to "the settings".
  for (const char* lang : {"en", "es", "pt"}) {
    std::ifstream in(std::string(GT_SOURCE_DIR) + "/assets/Config/languages/locdata_" + lang + ".json");
    // With exceptions off, a missing or malformed file yields a discarded value, which is no
    // object, so the next check fails and names the language.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << lang;
    // Stays empty if no item has the key, and then a non-empty label cannot be found in it, so a
    // missing text fails as well.
    std::string text;
    for (const auto& entry : doc["items"]) {
      if (entry["key"] == "consent_text") text = entry["value"];
    }
    EXPECT_NE(text.find(services::PrivacySettingsLabel(lang)), std::string::npos) << lang << ": " << text;
  }
}
