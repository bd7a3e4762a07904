#pragma once
// Wires the world map and the passport of the Main scene: the city list
// (one entry per city of the level data, a tile per section), a section's
// level list, the passport book with a stamp per city, the end-of-game panel
// and the buttons that open them; and registers their script commands and
// dump fields.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Scene component types of the map ("MainMenuButton", "PuzzleButton");
// registered before the scene files are read.
void RegisterMapComponentTypes();
// False (with the wiring's error) on a missing object. Runs after the screen
// flow is wired.
bool WireMap(SceneWiring& w);
// The `scrollto` command and the `map` and `passport` dump fields.
void RegisterMapAutomation();

// What the level finish asked of the passport in this process: cities to
// stamp (the last of them) and end-of-game panels.
struct PassportRequests {
  int stamps = 0;
  int gameOverPanels = 0;
  std::string lastCity;
};
const PassportRequests& PassportRequestsSoFar();

}  // namespace app::wiring
