#pragma once
// What follows a change of interface language beyond the LocalizedText
// labels: the level on screen is reopened from the new language's level pack
// and every coin and score label is written again in the new language's
// number format.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Runs after the screen flow is wired (it needs the language controller).
bool WireLanguageChange(SceneWiring& w);

}  // namespace app::wiring
