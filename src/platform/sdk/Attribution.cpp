/*
 * Holds the installed attribution pointer and appends events as JSON lines, opening the file anew
 * for each event so that nothing stays open between calls.
 */
#include "platform/sdk/Attribution.h"

#include <fstream>

#include <nlohmann/json.hpp>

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
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << line << '\n';
  // Flushed before the test, so a failed write shows in the stream state; a failed open is caught
  // by the same test.
  out.flush();
  if (!out) {
    engine::Log::Error("Attribution: cannot write " + file_.string());
    return false;
  }
  engine::Log::Info("Attribution event " + line);
  return true;
}

}  // namespace sdk
