/*
 * Keeps the process-wide pointer to the installed attribution SDK, null until one is set, and
 * provides an implementation that appends each event to a file as one line of JSON.
 */
#include "platform/sdk/Attribution.h"

#include <nlohmann/json.hpp>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "platform/sdk/WallClock.h"

namespace sdk {
namespace {
AttributionSdk* g_sdk = nullptr;
}  // namespace

AttributionSdk* InstalledAttribution() { return g_sdk; }
void InstallAttribution(AttributionSdk* sdk) { g_sdk = sdk; }

bool JsonLinesAttribution::TrackEvent(const std::string& token) {
  const std::string line = nlohmann::json{{"event", token}, {"time", WallClock::Now().ToIso()}}.dump();
  // Synced before the caller stores that the milestone was sent.
  const std::string error = engine::DataFile::AppendLine(file_, line);
  // False tells the caller that the event must not be recorded as sent.
  if (!error.empty()) {
    engine::Log::Error("Attribution: " + error);
    return false;
  }
  engine::Log::Info("Attribution event " + line);
  return true;
}

}  // namespace sdk
