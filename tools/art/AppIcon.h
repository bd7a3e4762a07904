#pragma once
// The game's application icon: a letter wheel of three gold tiles (G, T, K)
// on a sky-blue tile, with the trace line of a word running over them. It is
// described once as a few vector parts, drawn at every size the desktop's
// icon theme asks for and written out as the same drawing in SVG.
#include <string>
#include <vector>

#include "Canvas.h"

namespace gtart {

// The icon name the desktop entry, the window and the notifications use.
inline constexpr const char* kAppIconName = "glyphtrek";
// Every size of the hicolor theme the icon is drawn at, in pixels.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The icon drawn `size` pixels square.
Canvas AppIcon(int size);
// The same icon as a scalable SVG document.
std::string AppIconSvg();

}  // namespace gtart
