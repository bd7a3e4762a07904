#pragma once
// The composition root's start: builds the first scene of the game, attaches
// and wires its components, and registers what it adds to the automation
// interface. Every object a component needs is looked up by path once; a
// missing one stops the start with an error naming the path.
#include <string>

namespace app {

// Builds the start scene into the engine (replacing the current one).
bool BootGame(std::string& error);

}  // namespace app
