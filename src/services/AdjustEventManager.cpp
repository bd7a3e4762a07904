#include "services/AdjustEventManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"

namespace services {

void AdjustEventManager::SendAdjustEvent(const std::string& adjustEventToken) {
  const std::string key = "ADJUSTEVENT_" + adjustEventToken;
  if (engine::PlayerPrefs::HasKey(key)) {
    engine::Log::Info("AdjustEventManager: " + adjustEventToken + " was sent before");
    return;
  }
  engine::Log::Info("AdjustEventManager: event " + adjustEventToken + " (no attribution service connected yet)");
  engine::PlayerPrefs::SetInt(key, 1);
}

bool AdjustEventManager::IsEventSentBefore(const std::string& adjustEventToken) {
  return engine::PlayerPrefs::HasKey("ADJUSTEVENT_" + adjustEventToken);
}

bool FraudPreventionHelper::IsTimeUp(int minute) {
  if (engine::PlayerPrefs::GetInt(IsNewUserKey, 0) != 1) return true;
  const long long played = engine::PlayerPrefs::GetInt(PlayTimeKey, 0) + static_cast<long long>(engine::Time::time());
  return played > static_cast<long long>(minute) * 60;
}

}  // namespace services
