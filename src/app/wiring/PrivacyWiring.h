#pragma once
// The consent step and the privacy controls: the local consent service (its
// behaviour from the settings file), the consent manager as the ad policy's
// consent step, the consent form, the custom privacy panel and the
// privacy-settings button.
//
// Settings (defaults in brackets):
//   "consent.regulatedRegion"  the player must be asked [window: true, headless: false]
//   "consent.updateError"      the consent update fails with this text [none]
//   "consent.answer"           "ask" (the in-game form), "given", "refused", "error" [ask]
//   "consent.latencySeconds"   seconds from a call to the service's report [0.3]
//   "privacy.regionLookupUrl"  the region service (JSON with "country" and "region") [none]
//   "privacy.termsUrl", "privacy.privacyUrl"  the two pages linked from the custom panel
//   "privacy.testDeviceHashedId"  a device the consent service places in the EEA [none]
#include <filesystem>

namespace app::wiring {

class SceneWiring;

void InstallPrivacy(bool window, const std::filesystem::path& dataDir);
void UninstallPrivacy();
bool WirePrivacy(SceneWiring& w);
void RegisterPrivacyAutomation();

}  // namespace app::wiring
