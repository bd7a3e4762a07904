#include "services/AdjustEventManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/sdk/Attribution.h"
#include "progress/StaticGameDataController.h"

namespace services {

namespace {
// Game time already counted into the stored play time in this run.
double g_counted = 0;
const bool g_analyticsReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::Analytics, [] {
    g_counted = 0;
  });
  return true;
}();
}  // namespace

void AdjustEventManager::SendAdjustEvent(const std::string& adjustEventToken) {
  const std::string key = "ADJUSTEVENT_" + adjustEventToken;
  if (engine::PlayerPrefs::HasKey(key)) {
    engine::Log::Info("AdjustEventManager: " + adjustEventToken + " was sent before");
    return;
  }
  auto* sdk = sdk::InstalledAttribution();
  if (!sdk || !sdk->TrackEvent(adjustEventToken)) {
    engine::Log::Error("AdjustEventManager: the attribution service did not take " + adjustEventToken);
    return;
  }
  engine::PlayerPrefs::SetInt(key, 1);
  engine::PlayerPrefs::Save();
}

bool AdjustEventManager::IsEventSentBefore(const std::string& adjustEventToken) {
  return engine::PlayerPrefs::HasKey("ADJUSTEVENT_" + adjustEventToken);
}

bool FraudPreventionHelper::IsNewUser() { return engine::PlayerPrefs::GetInt(IsNewUserKey, 0) == 1; }

long long FraudPreventionHelper::PlayTimeSeconds() {
  const double unstored = engine::Time::timeExact() - g_counted;
  return engine::PlayerPrefs::GetInt(PlayTimeKey, 0) + static_cast<long long>(unstored > 0 ? unstored : 0);
}

bool FraudPreventionHelper::IsTimeUp(int minute) {
  if (!IsNewUser()) return true;
  return PlayTimeSeconds() > static_cast<long long>(minute) * 60;
}

void FraudPreventionHelper::Start() {
  // The progress store has read the highest level by now (its object
  // starts first), so a returning player is not taken for a new one.
  if (progress::StaticGameDataController::highestPuzzleIndex() == 0 &&
      !engine::PlayerPrefs::HasKey(IsNewUserKey)) {
    engine::PlayerPrefs::SetInt(IsNewUserKey, 1);
    engine::PlayerPrefs::Save();
  }
}

void FraudPreventionHelper::StorePlayTime() {
  const double now = engine::Time::timeExact();
  const long long whole = static_cast<long long>(now - g_counted);
  if (whole <= 0) return;
  const long long total = engine::PlayerPrefs::GetInt(PlayTimeKey, 0) + whole;
  engine::PlayerPrefs::SetInt(PlayTimeKey, static_cast<int>(total > 2147483647LL ? 2147483647LL : total));
  // Only whole seconds move into the store; the rest waits for the next time.
  g_counted += static_cast<double>(whole);
  engine::PlayerPrefs::Save();
}

void FraudPreventionHelper::OnApplicationPause(bool paused) {
  if (paused) StorePlayTime();
}

void FraudPreventionHelper::OnApplicationQuit() { StorePlayTime(); }

}  // namespace services
