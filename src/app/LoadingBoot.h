#pragma once
// The start of the game: the small loading scene, whose loader reads the
// main scene in the background and then switches to it.
#include <string>

namespace app {

// Builds the loading scene into the engine and puts the background load of
// "Main" (BootMainGame) in place for its loader.
bool BootLoadingScene(std::string& error);

}  // namespace app
