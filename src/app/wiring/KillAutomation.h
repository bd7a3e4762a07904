#pragma once
// The `kill` script command: the game is killed where the script says, the
// way a phone's system kills an app, so that tests can show what a player
// keeps when the game never gets to stop.
namespace app::wiring {

void RegisterKillAutomation();

}  // namespace app::wiring
