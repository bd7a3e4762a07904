#pragma once
// The shared vocabulary of the ads library: how far a network has come in
// starting up, what came of one rewarded video, and where the banner sits.
#include <string>

namespace ads {

enum class InitState { NotInitialized = 0, Initializing = 1, Initialized = 2 };

// Only Rewarded entitles the player to the reward of a rewarded video.
enum class RewardedAdResult {
  NotInitialized = 0,   // the network (or its rewarded format) is not ready yet
  NotLoaded = 1,        // nothing loaded to show
  Rewarded = 2,         // the player earned the reward
  Cancelled = 3,        // the ad was closed without the reward
  FailedToDisplay = 4,  // showing the loaded ad failed
  FailedToLoad = 5,     // loading failed while a show was pending
};

enum class BannerPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Centered = 3,
  CenterLeft = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

// Red, green, blue, alpha in 0..1.
struct AdColor {
  float r = 1, g = 1, b = 1, a = 0;
};

const char* ToString(InitState state);
const char* ToString(RewardedAdResult result);

// Seconds before the next load after `failures` failed loads in a row:
// 2^min(failures, 6), so 2, 4, 8, 16, 32, then 64 s for ever after.
float RetryDelaySeconds(int failures);

}  // namespace ads

namespace ads {
// The ads library's log lines: "{0} --> {1}() --> {2}" (class, operation,
// detail).
std::string AdLogLine(const std::string& className, const std::string& operation, const std::string& detail);
}  // namespace ads
