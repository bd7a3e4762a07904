/*
 * Schedules a format's retry and after-show loads as coroutines on the adapter, and runs the
 * checks that come before an interstitial show. The load itself comes in as a function, so the
 * timing here knows nothing of the network behind it.
 */
#include "ads/FormatLoader.h"

#include <string>

#include "ads/AdTypes.h"
#include "platform/engine/Log.h"
#include "util/CoroutineManager.h"
#include "util/TimeHelper.h"

namespace ads {

using orvel::utilities::CoroutineManager;
using orvel::utilities::TimeHelper;

void FormatLoader::RetryLater(engine::Component& host, std::function<void()> load) {
  // A second failure during the wait neither raises the count nor starts another routine.
  if (retryPending_) return;
  ++retryAttempt_;
  retryPending_ = true;
  const float delay = RetryDelaySeconds(retryAttempt_);
  engine::Log::Info(AdLogLine(host.TypeName(), "RetryLater",
                              std::string(format_) + " load again in " + std::to_string(static_cast<int>(delay)) + " s"));
  // The routine runs on `host`, which holds this loader: both go together.
  host.StartCoroutine(CoroutineManager::RunDelayedCoroutine(
      delay,
      [this, load = std::move(load)] {
        // Cleared before the call, because an adapter's load asks busy() and would turn itself
        // away while the retry still counted as waiting.
        retryPending_ = false;
        load();
      },
      {}, TimeHelper::UnscaledDeltaTimeFunc()));
}

void FormatLoader::ReloadAfterShow(engine::Component& host, std::function<void()> load) {
  host.StartCoroutine(CoroutineManager::RunDelayedCoroutine(kReloadAfterShowSeconds, std::move(load)));
}

bool MayShowInterstitial(const char* adapter, const ShowSlot<bool>& slot, bool networkReady, bool adReady,
                         const std::function<void(bool)>& answer, const std::function<void()>& load) {
  const auto refuse = [&answer] {
    if (answer) answer(false);
    return false;
  };
  if (slot.busy()) {
    engine::Log::Info(AdLogLine(adapter, "ShowInterstitial", "An interstitial is already on screen"));
    return refuse();
  }
  if (!networkReady) {
    engine::Log::Info("ShowInterstitial() --> Not initialized!");
    return refuse();
  }
  if (!adReady) {
    // Asked for before the caller hears false, so a later show may find an ad.
    load();
    return refuse();
  }
  return true;
}

}  // namespace ads
