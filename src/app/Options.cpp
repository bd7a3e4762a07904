/*
 * Turns the argument list into an Options and settles which data folder to use. ParseOptions fills
 * the fields in one walk over the arguments, then checks the combinations that depend on the whole
 * line, so options may come in any order. A failure is returned as false with a message for the
 * caller to print, and `out` may by then be partly filled.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace app {

const char* Usage() {
  return "usage: glyphtrek [--data-dir DIR] [--settings FILE] [--seed N] [--start-level N] [--dump-file FILE]\n"
         "       glyphtrek --headless --script FILE [--data-dir DIR] [--settings FILE] [--seed N] [--start-level N]\n"
         "       glyphtrek --version | --help\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves `i` onto it, so the loop does not read it as
    // an option: in "--seed 5 --headless", `i` goes from 0 to 1 here and the loop goes on at 2. A
    // value that starts with dashes is taken as it is, and an empty one counts as missing.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      out.dataDir = v;
    } else if (a == "--settings") {
      if (!value(v)) return false;
      out.settingsFile = v;
    } else if (a == "--script") {
      if (!value(v)) return false;
      out.scriptFile = v;
    } else if (a == "--dump-file") {
      if (!value(v)) return false;
      out.dumpFile = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      // from_chars stops at the first character that does not fit, so "12x" gives 12 with `end` on
      // the x; comparing `end` refuses it. A number too large for 64 bits sets `ec`.
      if (ec != std::errc() || end != v.data() + v.size()) {
        error = "--seed needs a whole number from 0 to 18446744073709551615, got \"" + v + "\"";
        return false;
      }
      out.seed = seed;
    } else if (a == "--start-level") {
      if (!value(v)) return false;
      int level = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), level);
      // A signed number may be negative, so "-3" and "0" parse well and only the last test refuses
      // them.
      if (ec != std::errc() || end != v.data() + v.size() || level < 1) {
        error = "--start-level needs a level number from 1, got \"" + v + "\"";
        return false;
      }
      out.startLevel = level;
    } else if (a == "--send-reminder") {
      if (!value(v)) return false;
      int id = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
      if (ec != std::errc() || end != v.data() + v.size() || id < 1) {
        error = "--send-reminder needs a reminder number from 1, got \"" + v + "\"";
        return false;
      }
      out.sendReminder = id;
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // Help and version are let through without a script because main answers them before any game is
  // made.
  if (out.headless && out.scriptFile.empty() && !out.help && !out.version) {
    error = "--headless needs --script FILE";
    return false;
  }
  if (out.headless && !out.dumpFile.empty()) {
    error = "--dump-file works only in the window (a script has the dump command)";
    return false;
  }
  if (!out.headless && !out.scriptFile.empty()) {
    error = "--script works only with --headless";
    return false;
  }
  return true;
}

bool ResolveDataDir(const std::filesystem::path& explicitDir, std::filesystem::path& out, std::string& error) {
  namespace fs = std::filesystem;
  // A relative XDG_DATA_HOME is passed over: with "data" there and HOME=/home/u, the result is
  // /home/u/.local/share/glyphtrek. Variables set to nothing count as unset.
  if (!explicitDir.empty()) {
    out = explicitDir;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    out = fs::path(xdg) / "glyphtrek";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    out = fs::path(home) / ".local" / "share" / "glyphtrek";
  } else {
    error = "no data folder: give --data-dir, or set XDG_DATA_HOME or HOME";
    return false;
  }
  std::error_code ec;
  // The return value is ignored because it is also false for a folder that already exists;
  // is_directory decides, and so refuses a plain file at that path.
  fs::create_directories(out, ec);
  if (!fs::is_directory(out, ec)) {
    error = "cannot use the data folder " + out.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

}  // namespace app
