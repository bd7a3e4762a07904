#pragma once
// Wires the economy of the Main scene: the remote tuning services, analytics,
// the test store and the purchase manager, the shop's panels and buttons; and
// registers the script commands `store` and `cloud` with the dump fields
// "shop", "adsRemoved" and "analyticsReady".
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Runs after the level screen is wired (the shop is made there). False (with
// the wiring's error) on a missing object.
bool WireEconomy(SceneWiring& w);
void RegisterEconomyAutomation();

}  // namespace app::wiring
