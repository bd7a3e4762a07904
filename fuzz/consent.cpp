// The local consent service's answer file, read when the service starts.
#include "FuzzSupport.h"
#include "platform/sdk/LocalConsentService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("consent", "consent.json", data, size);
  sdk::consent::LocalConsentService service(file, sdk::consent::LocalConsentBehaviour{});
  (void)service.storedAnswer();
  (void)service.GetConsentStatus();
  return 0;
}
