#pragma once
// The command line of glyphtrek:
//   glyphtrek [--data-dir DIR] [--settings FILE] [--seed N]
//   glyphtrek --headless --script FILE [--data-dir DIR] [--settings FILE] [--seed N]
//   glyphtrek --version | --help
// --script - reads the script from standard input.
// --start-level N (a QA aid, e.g. for screenshots of later levels) makes
// level N the level reached and played next before the game starts, as if
// exactly the levels before it had been played (also going back).
// --dump-file FILE (a QA aid for tests that drive the window) makes the
// window game write the script command dump's JSON to FILE each time the
// process receives SIGUSR1.
// --send-reminder N (what a reminder's user timer runs) shows reminder N of
// the data folder's schedule as a desktop notification and stops.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;                 // print "glyphtrek VERSION" and stop
  std::filesystem::path dataDir;        // empty: the default data folder
  std::filesystem::path settingsFile;   // empty: settings.json in the data folder
  std::filesystem::path scriptFile;     // "-" = standard input
  std::filesystem::path dumpFile;       // the window game's dump on SIGUSR1
  std::optional<std::uint64_t> seed;
  std::optional<int> startLevel;        // 1-based level number
  std::optional<int> sendReminder;      // a reminder's user timer: show reminder N and stop
};

// Parses argv (without the program name). False with `error` on an unknown
// option, a missing value or a bad number.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* Usage();

// The data folder: `explicitDir` when given, else $XDG_DATA_HOME/glyphtrek,
// else ~/.local/share/glyphtrek. The folder is created when missing; false
// with `error` when it cannot be.
bool ResolveDataDir(const std::filesystem::path& explicitDir, std::filesystem::path& out, std::string& error);

// File names inside the data folder.
inline constexpr const char* kPrefsFileName = "prefs.json";
inline constexpr const char* kLogFileName = "glyphtrek.log";
inline constexpr const char* kSettingsFileName = "settings.json";

}  // namespace app
