#include "ads/AppOpenAdManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace ads {
namespace {
struct State {
  AppOpenAdRules rules;
  bool initialized = false;
  int safeExitCalls = 0;
};
State& S() {
  static State s;
  return s;
}
const bool g_resetHook = [] {
  engine::Engine::Get().AddResetHook([] { AppOpenAdManager::Reset(); });
  return true;
}();
}  // namespace

void AppOpenAdManager::Init(AppOpenAdRules rules) {
  S().rules = std::move(rules);
  S().initialized = true;
  engine::Log::Info("AppOpenAdManager --> Init() --> rules received");
}
bool AppOpenAdManager::initialized() { return S().initialized; }
const AppOpenAdRules& AppOpenAdManager::rules() { return S().rules; }

void AppOpenAdManager::SetSafeExit(float seconds) {
  ++S().safeExitCalls;
  engine::Log::Info("AppOpenAdManager --> SetSafeExit() --> " + std::to_string(seconds));
}
int AppOpenAdManager::safeExitCalls() { return S().safeExitCalls; }

void AppOpenAdManager::Reset() {
  S() = State{};
  IsWatchingAds = false;
}

}  // namespace ads
