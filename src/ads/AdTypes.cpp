/*
 * Turns the ads library's states and results into the text its log lines use, and a count of
 * failed loads into a waiting time.
 */
#include "ads/AdTypes.h"

#include <algorithm>

namespace ads {

const char* ToString(InitState state) {
  switch (state) {
    case InitState::NotInitialized: return "NotInitialized";
    case InitState::Initializing: return "Initializing";
    case InitState::Initialized: return "Initialized";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "NotInitialized";
}

const char* ToString(RewardedAdResult result) {
  switch (result) {
    case RewardedAdResult::NotInitialized: return "NotInitialized";
    case RewardedAdResult::NotLoaded: return "NotLoaded";
    case RewardedAdResult::Rewarded: return "Rewarded";
    case RewardedAdResult::Cancelled: return "Cancelled";
    case RewardedAdResult::FailedToDisplay: return "FailedToDisplay";
    case RewardedAdResult::FailedToLoad: return "FailedToLoad";
  }
  return "NotLoaded";
}

float RetryDelaySeconds(int failures) {
  // The clamp keeps the shift defined: -1 gives 2^0 = 1 s, 9 gives 2^6 = 64 s.
  const int exponent = std::clamp(failures, 0, 6);
  return static_cast<float>(1 << exponent);
}

}  // namespace ads

namespace ads {
std::string AdLogLine(const std::string& className, const std::string& operation, const std::string& detail) {
  return className + " --> " + operation + "() --> " + detail;
}
}  // namespace ads
