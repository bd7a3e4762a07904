#pragma once
// City silhouettes: each city is drawn from landmarks (towers, domes,
// bridges, pyramids, mountains...) placed on a skyline, so every city has a
// shape of its own that reads at a glance, in the section pictures, the
// passport stamps and the finish panel.
#include <string>
#include <vector>

#include "Canvas.h"

namespace gtart {

enum class Mark {
  ClockTower, Eiffel, Colosseum, Mosque, Taj, Onion, SuspensionBridge, Skyscrapers, Needle, Burj,
  Pagoda, LatticeTower, Stupa, SplitGate, Pyramids, TableMountain, Alps, Volcano, Windmill, Gables,
  Castle, Spires, Sagrada, Palms, Capitol, Obelisk, FerrisWheel, Walls, ArchGate, ArchBridge,
  StepPyramid, Parliament, TwinDomes, Stacked101, StiltHuts, Houses
};

struct Placement {
  Mark mark;
  float x;      // centre, as a fraction of the skyline's width
  float scale;  // height, as a fraction of the skyline's height unit
};

struct CityLook {
  std::vector<Placement> marks;
  bool water = false;      // the foreground is sea or river
  bool hills = false;      // rolling hills behind the city
  bool skyscrapers = false;// filler buildings are towers rather than houses
  bool palms = false;      // palm trees in the foreground
};

// The look of a city; unknown stems get a look drawn from their name.
CityLook LookFor(const std::string& stem);

// One landmark as a shape standing on `base` at x, `unit` pixels tall at scale 1.
Shape LandmarkShape(Mark mark, float x, float base, float unit);

// The whole skyline of a city: landmarks plus filler buildings, as one shape.
// `seed` varies the filler so sections of a city differ.
Shape Skyline(const CityLook& look, float left, float right, float base, float unit, unsigned seed,
              bool withFiller);

}  // namespace gtart
