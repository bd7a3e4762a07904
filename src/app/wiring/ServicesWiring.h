#pragma once
// The outside services around the game on this desktop: the wall clock, the
// URL opener, reminders as desktop notifications, and (added by later steps)
// consent.
#include <filesystem>

namespace app::wiring {

class SceneWiring;

// Chooses what stands behind the services for this run: in the window the
// computer's clock and the desktop's opener; headless a clock that moves
// with game time and a recording opener. Reminders go through the
// desktop's notifications with their schedule in `dataDir`; only the window
// makes user timers for them.
void InstallServices(bool window, const std::filesystem::path& dataDir);
void UninstallServices();
// Before the engine is reset for a scripted restart.
void HoldServicesForRestart();

// Adds the reminder components to the Main scene: the game's reminders on
// the progress store's object, the notification library's component on an
// object of its own.
bool WireServices(SceneWiring& w);

// What a reminder's user timer runs ("glyphtrek --send-reminder ID"): shows
// reminder `id` of the schedule in `dataDir`; the process's exit code.
int SendScheduledReminder(const std::filesystem::path& dataDir, int id);

// Script commands:
//   clock 2026-12-26T18:30:00+01:00   puts the wall clock at that local time
//                                     and zone (no zone: UTC); it moves on
//                                     with game time from there
//   opener opens | opener fails       whether the headless opener opens the
//                                     links handed to it (it opens by default)
// Dump fields: "clock" (the wall clock's local time, ISO 8601 with the
// offset), "openedUrls" (every link handed on: url and whether opened) and
// "reminders" (the notifications waiting for their time: id, channel, title,
// text, fire time, repeat days) and "appOpen" (the app-open ads: initialised,
// an ad held that may be shown, one on screen, a load on its way, the safe
// exit, and "lastShownDate": the stored date of the last start ad as the game
// keeps it, null when none is kept).
void RegisterServicesAutomation();

}  // namespace app::wiring
