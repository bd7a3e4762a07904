#pragma once
// Buttons of features that are not in the game yet are hidden rather than
// left dead on screen.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Hides the buttons of every feature still switched off (see the switches
// at the top of ComingLater.cpp). Missing buttons fail the wiring.
bool HideButtonsOfMissingFeatures(SceneWiring& w);

}  // namespace app::wiring
