#pragma once
// The settings panel, the rating panel and sharing: their components, the
// gear buttons of the welcome and level screens, the welcome screen's share
// button, the game's links from the settings file, and their automation.
//
// Settings (defaults in HandOff.h): "links.supportAddress", "links.storePage",
// "links.sisterGameStorePage", "links.shareLink", "links.socialProfileName",
// "links.socialWebProfile"; "review.available" (false: the store page is
// opened instead of the in-app review); "device.model" (QA: the model named
// in the support mail).
#include <filesystem>

namespace app::wiring {

class SceneWiring;

void InstallSettingsServices(bool window, const std::filesystem::path& dataDir);
void UninstallSettingsServices();
bool WireSettings(SceneWiring& w);
void RegisterSettingsAutomation();
// Rating panels asked for in this process.
int RatePanelRequests();

}  // namespace app::wiring
