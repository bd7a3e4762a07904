#pragma once
// Music of the game: one looping track per city music name, plus the menu
// music "bgmusic". Each track is composed from a style (scale, tempo,
// instruments, rhythm) chosen for the city, so cities sound different.
#include <filesystem>
#include <string>
#include <vector>

#include "Synth.h"

namespace gtsound {

// "bgmusic" followed by the music names of the given city list (or of the
// built-in city list when the file is missing), each once.
std::vector<std::string> MusicNames(const std::filesystem::path& cityNamesJson);

// A loop of 20 to 30 seconds whose end runs seamlessly into its start.
Buffer ComposeLoop(const std::string& musicName);

}  // namespace gtsound
