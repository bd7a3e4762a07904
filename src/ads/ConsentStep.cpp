/*
 * Holds one replaceable consent step for the whole program and supplies a fallback that calls back
 * after one frame.
 */
#include "ads/ConsentStep.h"

#include "util/CoroutineManager.h"

namespace ads {

namespace {
std::shared_ptr<ConsentStep>& Slot() {
  static std::shared_ptr<ConsentStep> slot;
  return slot;
}
}  // namespace

void PassThroughConsentStep::Init(std::function<void()> onAdsMayStart) {
  orvel::utilities::StartCoroutine(
      orvel::utilities::CoroutineManager::RunDelayedInFramesCoroutine(std::move(onAdsMayStart), 1));
}

ConsentStep& InstalledConsentStep() {
  static PassThroughConsentStep passThrough;
  // The slot is read at each call, so a step installed later takes effect from then on.
  if (auto& s = Slot()) return *s;
  return passThrough;
}

void InstallConsentStep(std::shared_ptr<ConsentStep> step) { Slot() = std::move(step); }

}  // namespace ads
