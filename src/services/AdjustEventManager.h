#pragma once
// Attribution milestone events: each token is handed to the attribution
// service at most once per installation; "ADJUSTEVENT_" + token is stored
// (and saved at once) when the service took it, so that later milestones can
// ask whether it went out.
#include <string>

#include "platform/engine/Object.h"

namespace services {

class AdjustEventManager {
 public:
  static void SendAdjustEvent(const std::string& adjustEventToken);
  static bool IsEventSentBefore(const std::string& adjustEventToken);
};

// The play-time gate of the milestones: a player who had progress before
// this version passes at once; a new player only once the accumulated play
// time exceeds the minutes. The component judges the player once the
// progress store has its highest level, and keeps the play time when the
// game goes to the background and when it quits (each second counted once).
class FraudPreventionHelper : public engine::Component {
 public:
  static constexpr const char* PlayTimeKey = "com.orvel.playtime";
  static constexpr const char* IsNewUserKey = "com.orvel.isNewUser";

  static bool IsTimeUp(int minute);
  // Stored play time plus the game time not yet stored.
  static long long PlayTimeSeconds();
  static bool IsNewUser();

  const char* TypeName() const override { return "FraudPreventionHelper"; }
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void StorePlayTime();
};

}  // namespace services
