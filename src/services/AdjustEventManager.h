#pragma once
// Attribution milestone events. No attribution service is connected yet:
// an event is logged and remembered in the store under "ADJUSTEVENT_" +
// token, so that it is never sent twice and later milestones can ask
// whether it went out.
#include <string>

namespace services {

class AdjustEventManager {
 public:
  static void SendAdjustEvent(const std::string& adjustEventToken);
  static bool IsEventSentBefore(const std::string& adjustEventToken);
};

// The play-time gate of the milestones: a player who started before this
// version of the game passes at once; a new player only once the stored
// play time plus this run's game time exceeds the minutes.
class FraudPreventionHelper {
 public:
  static constexpr const char* PlayTimeKey = "com.orvel.playtime";
  static constexpr const char* IsNewUserKey = "com.orvel.isNewUser";
  static bool IsTimeUp(int minute);
};

}  // namespace services
