// The remote-settings file of the data folder, read when the service starts:
// a damaged one keeps the values read last.
#include "FuzzSupport.h"
#include "platform/sdk/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("remote_settings", sdk::RemoteSettings::kFileName, data, size);
  sdk::RemoteSettings::Start(file);
  sdk::RemoteSettings::Stop();
  return 0;
}
