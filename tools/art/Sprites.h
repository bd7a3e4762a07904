#pragma once
// The interface sprites: cells, letter buttons, the wheel's plate, coins,
// hint icons, lock, badges, buttons, panels, the finish panel's city scene
// parts, the passport book and stamps, gift boxes and shop items.
#include <string>
#include <vector>

#include "Canvas.h"

namespace gtart {

struct Sprite {
  std::string name;  // file stem under Sprites/
  Canvas image;
};

// Every fixed sprite of the game.
std::vector<Sprite> InterfaceSprites();
// One passport stamp per city, named "stamp_" + stem.
Sprite CityStamp(const std::string& stem, Rgba ink);

}  // namespace gtart
