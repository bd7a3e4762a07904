#pragma once
// The game's sound effects and interface clips, each made from a short recipe.
#include <string>
#include <vector>

#include "Synth.h"

namespace gtsound {

struct EffectRecipe {
  std::string name;    // file stem under Sounds/ ("pop" becomes Sounds/pop.wav)
  double loudnessDb;   // gated RMS target
  Buffer (*make)(Rng&);
};

// Every effect the game plays by name, plus the clips of the sound manager.
const std::vector<EffectRecipe>& Effects();

// Loudness targets: interface ticks sit a little under the other effects so
// a fast run of them does not tire the ear.
constexpr double kEffectDb = -18.0;
constexpr double kTickDb = -21.0;
constexpr double kMusicDb = -22.0;
constexpr double kCeilingDb = -1.0;

}  // namespace gtsound
