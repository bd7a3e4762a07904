#pragma once
// The game's one palette. Every sprite and picture takes its colours from
// here (or from a section colour), so screens look like one game.
#include "Canvas.h"

namespace gtart::palette {

inline const Rgba kInk = Hex("233047");       // outlines, dark text plates
inline const Rgba kCream = Hex("FFF6E5");     // panels and pages
inline const Rgba kPaper = Hex("F3E6CC");     // passport pages
inline const Rgba kGold = Hex("F7B733");      // coins, stars, highlights
inline const Rgba kGoldDark = Hex("D98A0B");
inline const Rgba kGoldLight = Hex("FFE08A");
inline const Rgba kRed = Hex("E94B3C");       // badges, "no" actions
inline const Rgba kGreen = Hex("3DBB6B");     // confirm and play
inline const Rgba kBlue = Hex("3A7BD5");      // main buttons
inline const Rgba kSky = Hex("7EC8F2");
inline const Rgba kOrange = Hex("F58A3A");
inline const Rgba kPurple = Hex("8E5BD8");
inline const Rgba kNavy = Hex("1D2B53");      // passport cover
inline const Rgba kGrey = Hex("B0B0B0");
inline const Rgba kWhite = {1, 1, 1, 1};
inline const Rgba kShadow = {0.05f, 0.07f, 0.15f, 0.35f};

// Colours for sections when the level data gives none yet.
inline const char* const kSectionFallback[] = {"3A7BD5", "E94B3C", "3DBB6B", "8E5BD8", "F58A3A", "17A2B8",
                                               "D6336C", "6F42C1", "20C997", "FD7E14", "5C7CFA", "C2255C"};

}  // namespace gtart::palette
