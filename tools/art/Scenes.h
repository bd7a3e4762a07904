#pragma once
// The built-in section pictures: a scene of the city in the section's colour.
#include <string>

#include "Canvas.h"

namespace gtart {

constexpr int kSceneWidth = 540;
constexpr int kSceneHeight = 960;

// Section is 1..6; `dark` selects the night version for dark backgrounds.
Canvas SectionPicture(const std::string& stem, int section, Rgba colour, bool dark);

}  // namespace gtart
