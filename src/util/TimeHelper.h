#pragma once
// Time sources for the timed routines: each answers the seconds to add for the
// current step. Created on first use and shared, so a running routine
// allocates nothing per frame.
#include <functional>

namespace orvel::utilities {

using TimeFunc = std::function<float()>;

class TimeHelper {
 public:
  // The frame's scaled step (shrinks or stops with the time scale).
  static const TimeFunc& DeltaTimeFunc();
  // The frame's real step, whatever the time scale.
  static const TimeFunc& UnscaledDeltaTimeFunc();
  // The length of the fixed simulation step.
  static const TimeFunc& FixedDeltaTimeFunc();
};

}  // namespace orvel::utilities
