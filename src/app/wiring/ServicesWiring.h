#pragma once
// The outside services around the game on this desktop: the wall clock, the
// URL opener, and (added by later steps) reminders and consent.
namespace app::wiring {

// Chooses what stands behind the services for this run: in the window the
// computer's clock and the desktop's opener; headless a clock that moves
// with game time and a recording opener.
void InstallServices(bool window);
void UninstallServices();
// Before the engine is reset for a scripted restart.
void HoldServicesForRestart();

// Script commands:
//   clock 2026-12-26T18:30:00+01:00   puts the wall clock at that local time
//                                     and zone (no zone: UTC); it moves on
//                                     with game time from there
//   opener opens | opener fails       whether the headless opener opens the
//                                     links handed to it (it opens by default)
// Dump fields: "clock" (the wall clock's local time, ISO 8601 with the
// offset) and "openedUrls" (every link handed on: url and whether opened).
void RegisterServicesAutomation();

}  // namespace app::wiring
