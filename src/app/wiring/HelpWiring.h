#pragma once
// Wires what helps the player on the level screen: the screen locks, the
// three booster buttons with their bubbles, pointers and the pick-a-cell
// screen, the first-level tutorial, the dictionary explanation and the
// dictionary panel; and registers their script command and dump fields.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Runs after the level screen is wired (its components exist). False, with
// the wiring's error, on a missing object.
bool WireHelp(SceneWiring& w);
// The `tapcell ROW COLUMN` command and the dump fields of the boosters, the
// tutorials and the dictionary panel.
void RegisterHelpAutomation();

}  // namespace app::wiring
