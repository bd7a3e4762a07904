#include "ads/FormatLoader.h"

#include <string>

#include "ads/AdTypes.h"
#include "platform/engine/Log.h"
#include "util/CoroutineManager.h"
#include "util/TimeHelper.h"

namespace ads {

using orvel::utilities::CoroutineManager;
using orvel::utilities::TimeHelper;

void FormatLoader::Failed(engine::Component& host, std::function<void()> load) {
  loading_ = false;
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
        retryPending_ = false;
        load();
      },
      {}, TimeHelper::UnscaledDeltaTimeFunc()));
}

void FormatLoader::ReloadAfterShow(engine::Component& host, std::function<void()> load) {
  host.StartCoroutine(CoroutineManager::RunDelayedCoroutine(kReloadAfterShowSeconds, std::move(load)));
}

}  // namespace ads
