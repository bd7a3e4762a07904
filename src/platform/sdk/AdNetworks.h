#pragma once
// The two ad network SDKs the app installs for the game (the local ad network
// on the desktop, scripted fakes in tests). Not owned: whoever installs them
// keeps them alive while the game runs and uninstalls them before letting go.
#include "platform/sdk/FirstAdNetworkSdk.h"
#include "platform/sdk/MediationAdSdk.h"

namespace sdk {

firstnet::FirstAdNetworkSdk* InstalledFirstAdNetwork();
mediation::MediationAdSdk* InstalledMediationAdNetwork();
void InstallAdNetworks(firstnet::FirstAdNetworkSdk* first, mediation::MediationAdSdk* mediation);

}  // namespace sdk
