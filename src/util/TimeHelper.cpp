/*
 * Wraps the engine's scaled, unscaled and fixed steps as callables; each is a function-local
 * static, so the returned reference stays valid and callers share one object.
 */
#include "util/TimeHelper.h"

#include "platform/engine/Time.h"

namespace orvel::utilities {

const TimeFunc& TimeHelper::DeltaTimeFunc() {
  static const TimeFunc f = [] { return engine::Time::deltaTime(); };
  return f;
}

const TimeFunc& TimeHelper::UnscaledDeltaTimeFunc() {
  static const TimeFunc f = [] { return engine::Time::unscaledDeltaTime(); };
  return f;
}

const TimeFunc& TimeHelper::FixedDeltaTimeFunc() {
  static const TimeFunc f = [] { return engine::Time::fixedDeltaTime(); };
  return f;
}

}  // namespace orvel::utilities
