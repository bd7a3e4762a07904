#pragma once
// The game's start: loads the Main scene with its fragments, attaches and
// wires the game's components by path, and registers the level screen's
// script command and dump fields. A missing object stops the start with an
// error naming its path.
#include <string>

namespace app {

// Builds the Main scene into the engine (replacing the current one).
bool BootMainGame(std::string& error);

// Reads assets/Scenes/Main.json and attaches every fragment of
// assets/Scenes/Main/ ({"parent": path, "root": OBJECT}) in file-name order.
// Exposed for tests.
bool LoadMainScene(std::string& error);

}  // namespace app
