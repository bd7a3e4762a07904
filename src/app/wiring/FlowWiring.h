#pragma once
// Wires the screen flow of the Main scene: the welcome screen, the back key,
// the exit confirmation, the explanation panels, the level-finish panel with
// its section banner and gift collect button, and the language panel; and
// registers their script commands and dump fields.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Scene component types of the screen flow ("LocalizedText"); registered
// before the scene files are read.
void RegisterFlowComponentTypes();
// False (with the wiring's error) on a missing object. Runs after the level
// screen is wired: it fills in the screen manager the level screen created.
bool WireScreenFlow(SceneWiring& w);
// The `languagepanel` command and the dump fields of the screen flow.
void RegisterScreenFlowAutomation();

}  // namespace app::wiring
