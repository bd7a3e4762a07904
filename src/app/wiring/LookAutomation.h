#pragma once
// What a player would see of the screen, for scripted checks of its look:
// the texts that do not fit their boxes and where the visible controls and
// the ink of the visible texts are.
namespace app::wiring {

// Adds the dump field "look":
//   {"overflow": [{"path", "text", "box": [w, h]}...],   texts that do not fit
//    "boxes": {path: [left, bottom, right, top], ...},   canvas units
//    "sizes": {path: font size, ...}}                   after best fit
// "boxes" holds every visible button and image (its rect) and every visible
// text (the box its glyphs take, "<path>#ink"). A text counts as not fitting
// when, at its smallest size, it still overflows its box, measured with the
// game's fonts at the canvas size and at twice that size.
// Also adds "texts": {path: text} of every text of the scene, shown or not.
void RegisterLookAutomation();

}  // namespace app::wiring
