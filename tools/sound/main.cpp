// glyphtrek-sound: writes every sound of the game into the assets folder.
//   glyphtrek-sound [--assets DIR] [--only effects|music]
// Effects go to DIR/Sounds/<name>.wav, the menu music to DIR/Sounds/bgmusic.ogg
// and one looping track per city music name to DIR/Sounds/bgmusics/<name>.ogg.
// The city list is read from DIR/LevelData/CityNamesForCDN.json when present.
#include <cstdio>
#include <filesystem>
#include <string>

#include "AudioFile.h"
#include "Effects.h"
#include "Music.h"

namespace fs = std::filesystem;
using namespace gtsound;

namespace {

// Renders, levels and saves the recipes one at a time. A failed write is reported and counted, and
// the loop moves on, so one bad file does not stop the rest.
int WriteEffects(const fs::path& dir) {
  int failures = 0;
  for (const EffectRecipe& recipe : Effects()) {
    // Seeding from the name gives each recipe its own random stream, so adding or reordering
    // recipes does not shift another's numbers.
    Rng rng = Rng::FromName(recipe.name);
    Buffer b = recipe.make(rng);
    if (recipe.name != "click5") TrimSilence(b);  // the tick keeps its rest
    // Only click5 has its limiter gain wrapped from end to start, as for a loop.
    Normalize(b, recipe.loudnessDb, kCeilingDb, recipe.name == "click5");
    std::string error;
    if (!WriteWav(dir / (recipe.name + ".wav"), b, error)) {
      std::fprintf(stderr, "glyphtrek-sound: %s\n", error.c_str());
      ++failures;
      continue;
    }
    std::printf("%-22s %5.2f s  rms %6.1f dB  peak %5.1f dB\n", recipe.name.c_str(),
                static_cast<double>(b.size()) / kRate, GatedRmsDb(b), PeakDb(b));
  }
  return failures;
}

// Works like WriteEffects, but treats every track as a loop and returns the number of failed
// writes.
int WriteMusic(const fs::path& assets) {
  int failures = 0;
  const fs::path sounds = assets / "Sounds";
  fs::create_directories(sounds / "bgmusics");
  for (const std::string& name : MusicNames(assets / "LevelData" / "CityNamesForCDN.json")) {
    const bool menu = name == "bgmusic";
    Buffer loop = ComposeLoop(name);
    Normalize(loop, kMusicDb, kCeilingDb, true);
    const fs::path file = menu ? sounds / "bgmusic.ogg" : sounds / "bgmusics" / (name + ".ogg");
    std::string error;
    // The mask keeps the low 31 bits, so the serial fits a non-negative int: 0xFFFFFFFF becomes
    // 2147483647. The same name gives the same serial on every run.
    const int serial = static_cast<int>(Rng::FromName(name).Next() & 0x7FFFFFFF);
    if (!WriteOgg(file, loop, 0.1f, serial, error)) {
      std::fprintf(stderr, "glyphtrek-sound: %s\n", error.c_str());
      ++failures;
      continue;
    }
    std::printf("%-22s %5.2f s  rms %6.1f dB  %6ju bytes\n", file.filename().c_str(),
                static_cast<double>(loop.size()) / kRate, GatedRmsDb(loop),
                static_cast<std::uintmax_t>(fs::file_size(file)));
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = "assets";
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, fails the bounds test and ends at the usage
    // message.
    if (arg == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: glyphtrek-sound [--assets DIR] [--only effects|music]\n");
      return 2;
    }
  }
  std::error_code ec;
  // With the error code argument, a failure is reported below instead of thrown.
  fs::create_directories(assets / "Sounds", ec);
  if (ec) {
    std::fprintf(stderr, "glyphtrek-sound: cannot create %s: %s\n", (assets / "Sounds").c_str(),
                 ec.message().c_str());
    return 1;
  }
  int failures = 0;
  if (only.empty() || only == "effects") failures += WriteEffects(assets / "Sounds");
  if (only.empty() || only == "music") failures += WriteMusic(assets);
  // The count is reduced to 0 or 1 because many systems keep only the low eight bits of an exit
  // status, where 256 failures would read as success.
  return failures == 0 ? 0 : 1;
}
