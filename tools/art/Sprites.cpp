/*
 * Draws the game's interface pictures in code, each on its own transparent canvas, and hands them
 * out as named sprites. A picture is built in layers, usually a soft shadow, then the body, then
 * shading and details, and later fills cover earlier ones, so the order of calls matters.
 * Coordinates are pixels with y growing downwards, and they are mostly written for one canvas
 * size, so resizing a canvas means reworking its numbers. InterfaceSprites gathers the fixed set,
 * while CityStamp makes one stamp for a given city and ink.
 */
#include "Sprites.h"

#include <cmath>

#include "Landmarks.h"
#include "Palette.h"

namespace gtart {
namespace {

using namespace palette;
constexpr float kPi = 3.14159265f;

// A rounded plate with a soft drop shadow and a light top edge: the common
// look of buttons, panels and cells.
void Plate(Canvas& c, Vec centre, float hw, float hh, float radius, Rgba fill, bool shadow = true) {
  // The shadow goes down first so the plate covers its middle. Its offset and softness grow with
  // the plate's height, and the softness never drops below 3, so small plates still get a visible
  // edge.
  if (shadow) c.Soft(Move(RoundRect(centre, hw, hh, radius), {0, hh * 0.08f + 2}), kShadow, std::max(3.0f, hh * 0.08f));
  c.Fill(RoundRect(centre, hw, hh, radius), VerticalGradient(centre.y - hh, Lighten(fill, 0.12f), centre.y + hh, Darken(fill, 0.1f)));
  // Lower lip in a darker shade gives the plate some thickness.
  c.Fill(Subtract(RoundRect(centre, hw, hh, radius), RoundRect({centre.x, centre.y - hh * 0.08f}, hw, hh * 0.95f, radius)),
         Darken(fill, 0.25f));
  // Cuts the inset plate with a rectangle that ends 0.35 of the half height above the centre, so
  // only the upper part is lightened. For the cell, with its centre at 62 and half height 56, the
  // gloss runs from y = 9 to about 42.
  c.Fill(Intersect(RoundRect(centre, hw - 3, hh - 3, radius - 2), Rect(centre.x - hw, centre.y - hh, centre.x + hw, centre.y - hh * 0.35f)),
         Alpha(kWhite, 0.18f));
}

Canvas Cell() {
  Canvas c(128, 128);
  // The plate spans y = 6 to 118, which leaves more room below than above for the shadow.
  Plate(c, {64, 62}, 56, 56, 16, kWhite);
  return c;
}

Canvas Highlight() {
  Canvas c(128, 128);
  c.Soft(RoundRect({64, 64}, 50, 50, 14), Alpha(kGoldLight, 0.7f), 10);
  // Taking the 49 shape from the 56 one leaves a frame 7 pixels wide, and the glow painted before
  // it stays visible through the opening.
  c.Fill(Subtract(RoundRect({64, 64}, 56, 56, 16), RoundRect({64, 64}, 49, 49, 12)), kGold);
  return c;
}

Canvas LetterButton() {
  Canvas c(128, 128);
  c.Soft(Circle({64, 68}, 54), kShadow, 5);
  c.Fill(Circle({64, 64}, 56), VerticalGradient(8, kWhite, 120, Hex("E6E9F0")));
  c.Fill(Ring({64, 64}, 54, 2.5f), Alpha(kInk, 0.15f));
  return c;
}

Canvas WheelPlate() {
  Canvas c(512, 512);
  c.Soft(Circle({256, 262}, 236), kShadow, 14);
  c.Fill(Circle({256, 256}, 240), Alpha(kWhite, 0.55f));
  c.Fill(Ring({256, 256}, 236, 4), Alpha(kWhite, 0.9f));
  // A second translucent disc on top of the first makes the middle of the wheel slightly more
  // solid than its border.
  c.Fill(Circle({256, 256}, 200), Alpha(kWhite, 0.15f));
  return c;
}

// Every measure is a fraction of r, so the same coin serves the single sprites, the coin packs and
// the bundles. The caller must leave room around r for the shadow, which sits lower than the coin.
void CoinAt(Canvas& c, Vec p, float r) {
  c.Soft(Circle({p.x, p.y + r * 0.08f}, r), kShadow, r * 0.08f + 1);
  c.Fill(Circle(p, r), kGoldDark);
  // The face is 0.94 r wide and raised by 0.06 r, so its top edge meets the top of the dark disc.
  // At the bottom it stops at 0.88 r, and the 0.12 r of dark gold left showing reads as the coin's
  // thickness.
  c.Fill(Circle({p.x, p.y - r * 0.06f}, r * 0.94f), VerticalGradient(p.y - r, kGoldLight, p.y + r, kGold));
  c.Fill(Ring({p.x, p.y - r * 0.06f}, r * 0.72f, r * 0.05f), Alpha(kGoldDark, 0.7f));
  std::vector<Vec> star;
  // Ten corners 36 degrees apart, starting straight up at -pi/2. Even corners lie at 0.5 r and odd
  // ones at 0.22 r, which makes a five-pointed star.
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + i * kPi / 5, rr = (i % 2 ? 0.22f : 0.5f) * r;
    star.push_back({p.x + std::cos(a) * rr, p.y - r * 0.06f + std::sin(a) * rr});
  }
  c.Fill(Polygon(star), kGoldDark);
  c.Fill(Ellipse({p.x - r * 0.35f, p.y - r * 0.45f}, r * 0.22f, r * 0.12f), Alpha(kWhite, 0.6f));
}

Canvas CoinSprite(int size) {
  Canvas c(size, size);
  // The centre is lifted by 2 percent of the size to leave space for the shadow. At 128 pixels the
  // radius is 56.3 and the coin ends at y = 117.8, about 10 above the bottom edge.
  CoinAt(c, {size / 2.0f, size / 2.0f - size * 0.02f}, size * 0.44f);
  return c;
}

Canvas Rays() {
  Canvas c(512, 512);
  for (int i = 0; i < 12; ++i) {
    // Beams start every 30 degrees and are about 13 degrees wide, so the gaps are wider than the
    // beams. They reach out to 260, but the gradient is fully clear at 250, so their straight
    // outer ends are not seen.
    const float a0 = i * kPi / 6, a1 = a0 + kPi / 14;
    c.Fill(Polygon({{256, 256}, {256 + std::cos(a0) * 260, 256 + std::sin(a0) * 260}, {256 + std::cos(a1) * 260, 256 + std::sin(a1) * 260}}),
           RadialGradient({256, 256}, 250, Alpha(kGoldLight, 0.75f), Alpha(kGoldLight, 0.0f)));
  }
  return c;
}

// Hint buttons: a round coloured plate with an icon.
Canvas HintButton(Rgba fill, int icon) {
  Canvas c(128, 128);
  c.Soft(Circle({64, 70}, 54), kShadow, 5);
  // The darker disc lies 6 pixels lower than the main one, and the crescent left uncovered gives
  // the button its depth.
  c.Fill(Circle({64, 68}, 56), Darken(fill, 0.3f));
  c.Fill(Circle({64, 62}, 56), VerticalGradient(6, Lighten(fill, 0.2f), 118, fill));
  c.Fill(Ellipse({64, 34}, 34, 14), Alpha(kWhite, 0.2f));
  if (icon == 0) {  // random letter: a light bulb
    c.Fill(Union(Circle({64, 54}, 22), RoundRect({64, 80}, 11, 10, 3)), kWhite);
    c.Fill(Rect(53, 88, 75, 92), Alpha(kInk, 0.5f));
    c.Fill(Capsule({57, 96}, {71, 96}, 3), kWhite);
  } else if (icon == 1) {  // several letters: three sparkles
    // Four long points at r alternate with four inner corners only a quarter of r away on each
    // axis, which gives the thin-waisted twinkle shape.
    auto sparkle = [&](Vec p, float r) {
      c.Fill(Polygon({{p.x, p.y - r}, {p.x + r * 0.25f, p.y - r * 0.25f}, {p.x + r, p.y}, {p.x + r * 0.25f, p.y + r * 0.25f},
                      {p.x, p.y + r}, {p.x - r * 0.25f, p.y + r * 0.25f}, {p.x - r, p.y}, {p.x - r * 0.25f, p.y - r * 0.25f}}),
             kWhite);
    };
    sparkle({56, 66}, 26);
    sparkle({86, 40}, 14);
    sparkle({88, 86}, 11);
  } else {  // pick a cell: a pointing target
    c.Fill(Ring({64, 62}, 28, 5), kWhite);
    c.Fill(Circle({64, 62}, 9), kWhite);
    for (int i = 0; i < 4; ++i) {
      const float a = i * kPi / 2;
      // The ticks start at 30, inside the band of the ring, so they join it without a gap and
      // stick out to 42.
      c.Fill(Capsule({64 + std::cos(a) * 30, 62 + std::sin(a) * 30}, {64 + std::cos(a) * 42, 62 + std::sin(a) * 42}, 4), kWhite);
    }
  }
  return c;
}

Canvas Lock() {
  Canvas c(96, 96);
  c.Soft(RoundRect({48, 64}, 30, 24, 8), kShadow, 4);
  // The shackle is a full ring with two straight legs at x = 30 and 66, where the ring's sides
  // are. The body has to be painted after it, because it hides the lower half of the ring and the
  // ends of the legs.
  c.Fill(Ring({48, 38}, 18, 5), Hex("8C96A8"));
  c.Fill(Rect(25, 38, 35, 50), Hex("8C96A8"));
  c.Fill(Rect(61, 38, 71, 50), Hex("8C96A8"));
  c.Fill(RoundRect({48, 62}, 30, 24, 8), VerticalGradient(38, kGoldLight, 86, kGold));
  c.Fill(Union(Circle({48, 58}, 6), RoundRect({48, 68}, 3, 8, 2)), kGoldDark);
  return c;
}

Canvas Badge() {
  Canvas c(64, 64);
  c.Soft(Circle({32, 34}, 26), kShadow, 3);
  c.Fill(Circle({32, 32}, 28), kWhite);
  // The red disc is 4 pixels smaller in radius than the white one, which leaves a white border.
  c.Fill(Circle({32, 32}, 24), VerticalGradient(8, Lighten(kRed, 0.15f), 56, kRed));
  return c;
}

Canvas Button(Rgba fill, int w, int h) {
  Canvas c(w, h);
  // Margins are fixed while the size varies: at 112 high the plate runs from y = 5 to 101, with
  // the rest kept for the shadow. The corner radius is 0.3 h, so heights under 40 would make it
  // larger than the half height.
  Plate(c, {w / 2.0f, h / 2.0f - 3}, w / 2.0f - 6, h / 2.0f - 8, h * 0.3f, fill);
  return c;
}

Canvas Panel() {
  Canvas c(512, 512);
  c.Soft(RoundRect({256, 264}, 236, 236, 36), kShadow, 14);
  c.Fill(RoundRect({256, 256}, 240, 240, 36), kCream);
  c.Fill(Subtract(RoundRect({256, 256}, 240, 240, 36), RoundRect({256, 256}, 232, 232, 30)), Alpha(kInk, 0.12f));
  return c;
}

Canvas PanelHeader() {
  Canvas c(512, 128);
  Plate(c, {256, 60}, 240, 48, 24, kBlue);
  return c;
}

Canvas Star() {  // tinted grey or gold by the rating panel
  Canvas c(96, 96);
  std::vector<Vec> pts;
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 18.0f : 42.0f;
    pts.push_back({48 + std::cos(a) * r, 52 + std::sin(a) * r});
  }
  // The star is first shrunk by 2, so that growing it again for the grey border brings it back to
  // about the planned outline. The near-white fill lets a tint show its own colour.
  const Shape star = Grow(Polygon(pts), -2);
  c.Soft(Move(star, {0, 3}), kShadow, 3);
  c.Fill(Grow(star, 2), Hex("DDDDDD"));
  c.Fill(star, VerticalGradient(10, kWhite, 90, Hex("F2F2F2")));
  return c;
}

Canvas Bar(bool fill) {
  Canvas c(256, 48);
  if (fill) {
    // The fill is 2 pixels shorter at each end and 4 thinner above and below than the back strip,
    // so the back shows as a border when both are laid over each other.
    c.Fill(RoundRect({128, 24}, 124, 16, 16), VerticalGradient(8, kWhite, 40, Hex("E8E8E8")));
    c.Fill(RoundRect({128, 18}, 116, 4, 4), Alpha(kWhite, 0.5f));
  } else {
    c.Fill(RoundRect({128, 24}, 126, 20, 20), Alpha(kInk, 0.35f));
    c.Fill(RoundRect({128, 26}, 122, 16, 16), Alpha(kInk, 0.25f));
  }
  return c;
}

// Icons are white on transparent so a button can tint them.
Canvas Icon(int which) {
  // The numbers here must stay in step with the icons list in InterfaceSprites, which pairs names
  // with cases by position. Any number without its own case draws the "no ads" icon.
  Canvas c(96, 96);
  const Rgba w = kWhite;
  auto shadowed = [&](const Shape& s) {
    c.Soft(Move(s, {0, 3}), kShadow, 3);
    c.Fill(s, w);
  };
  switch (which) {
    case 0: {  // settings: a gear
      std::vector<Shape> teeth = {Circle({48, 48}, 28)};
      for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        teeth.push_back(RoundRect({48 + std::cos(a) * 30, 48 + std::sin(a) * 30}, 8, 8, 3));
      }
      // The hole is cut after the disc and teeth are joined, so it goes through the whole gear and
      // out of its shadow too.
      shadowed(Subtract(Group(teeth), Circle({48, 48}, 12)));
      break;
    }
    case 1: shadowed(Group({Polygon({{18, 48}, {46, 22}, {46, 74}}), RoundRect({58, 48}, 22, 9, 4)})); break;  // back
    case 2: shadowed(Group({Capsule({24, 24}, {72, 72}, 8), Capsule({72, 24}, {24, 72}, 8)})); break;          // close
    case 3:  // shuffle: two crossing arrows
      shadowed(Group({Capsule({18, 30}, {62, 66}, 6), Capsule({18, 66}, {62, 30}, 6), Polygon({{58, 18}, {82, 30}, {58, 42}}),
                      Polygon({{58, 54}, {82, 66}, {58, 78}})}));
      break;
    case 4:  // word bag
      shadowed(Group({RoundRect({48, 60}, 30, 26, 12), Ring({48, 32}, 12, 4)}));
      break;
    case 5:  // dictionary: an open book
      shadowed(Group({Polygon({{12, 26}, {46, 32}, {46, 78}, {12, 72}}), Polygon({{50, 32}, {84, 26}, {84, 72}, {50, 78}})}));
      break;
    case 6: shadowed(Polygon({{30, 18}, {78, 48}, {30, 78}})); break;  // play / next
    case 7: shadowed(Group({RoundRect({48, 48}, 30, 9, 4), RoundRect({48, 48}, 9, 30, 4)})); break;  // plus
    case 8:  // music note
      shadowed(Group({Ellipse({34, 70}, 13, 10), Ellipse({70, 62}, 13, 10), Rect(42, 20, 48, 70), Rect(78, 14, 84, 62),
                      Polygon({{42, 20}, {84, 12}, {84, 26}, {42, 34}})}));
      break;
    case 9:  // sound: a speaker with waves
      // The sound waves are whole rings centred on the mouth of the speaker. The rectangles keep
      // only their right-hand parts, so nothing is drawn over or behind the cone.
      shadowed(Group({Rect(14, 36, 32, 60), Polygon({{28, 36}, {52, 16}, {52, 80}, {28, 60}}),
                      Intersect(Ring({52, 48}, 18, 4), Rect(56, 0, 96, 96)), Intersect(Ring({52, 48}, 32, 4), Rect(60, 0, 96, 96))}));
      break;
    case 10:  // notifications: a bell
      shadowed(Group({Polygon({{22, 70}, {28, 40}, {38, 24}, {58, 24}, {68, 40}, {74, 70}}), Circle({48, 22}, 8), Circle({48, 78}, 8)}));
      break;
    default:  // no ads: a crossed-out "play" screen
      shadowed(Subtract(RoundRect({48, 48}, 34, 26, 8), Polygon({{40, 34}, {60, 48}, {40, 62}})));
      // The slash is filled directly because the shadowed helper paints white. It comes last so
      // that it crosses over the screen and its cut-out triangle.
      c.Fill(Capsule({18, 82}, {78, 14}, 6), kRed);
      break;
  }
  return c;
}

Canvas Pointer() {  // the tutorial's hand
  Canvas c(128, 128);
  // The fingertip is near (50, 15), up and left of the canvas centre, which matters when the
  // sprite is placed to point at something.
  const Shape hand = Group({RoundRect({64, 86}, 28, 30, 14), Capsule({50, 24}, {50, 76}, 9), Capsule({68, 54}, {68, 76}, 8),
                            Capsule({84, 58}, {84, 80}, 8)});
  c.Soft(Move(hand, {3, 4}), kShadow, 4);
  c.Fill(Grow(hand, 3), kInk);
  c.Fill(hand, Hex("FFE0C2"));
  return c;
}

Canvas Sparkle() {  // particle
  Canvas c(64, 64);
  c.Soft(Circle({32, 32}, 8), Alpha(kWhite, 0.6f), 10);
  c.Fill(Polygon({{32, 2}, {36, 28}, {62, 32}, {36, 36}, {32, 62}, {28, 36}, {2, 32}, {28, 28}}), kWhite);
  return c;
}

// ---- finish panel -------------------------------------------------------------

Canvas World() {  // the little globe the buildings stand around
  Canvas c(512, 512);
  c.Soft(Circle({256, 262}, 200), kShadow, 16);
  c.Fill(Circle({256, 256}, 200), VerticalGradient(56, Lighten(kSky, 0.2f), 456, kBlue));
  const Shape land = Group({Ellipse({200, 200}, 90, 60), Ellipse({320, 300}, 70, 90), Ellipse({170, 340}, 50, 30), Circle({330, 160}, 30)});
  c.Fill(Intersect(land, Circle({256, 256}, 196)), kGreen);
  // This highlight needs the clipping: its left end at x = 80 is about 205 from the centre, beyond
  // the globe's radius of 200. Cutting at 196 also keeps a thin rim of sea colour.
  c.Fill(Intersect(Ellipse({200, 150}, 120, 50), Circle({256, 256}, 196)), Alpha(kWhite, 0.15f));
  return c;
}

Canvas Building(int i) {
  Canvas c(128, 256);
  const Rgba colours[] = {kOrange, kBlue, kRed, kPurple, kGreen, Hex("17A2B8"), kGold, Hex("D6336C")};
  // The same index picks the colour and the landmark, so a building keeps its pair: 0 is an orange
  // group of skyscrapers, 1 a blue clock tower. Indices count from 0, and 8 starts over.
  const Rgba col = colours[i % 8];
  const Mark marks[] = {Mark::Skyscrapers, Mark::ClockTower, Mark::Onion, Mark::Spires, Mark::Needle, Mark::Pagoda, Mark::Obelisk, Mark::TwinDomes};
  const Shape s = LandmarkShape(marks[i % 8], 64, 250, 230);
  c.Soft(Move(s, {3, 3}), kShadow, 3);
  c.Fill(s, VerticalGradient(20, Lighten(col, 0.15f), 250, Darken(col, 0.15f)));
  return c;
}

Canvas Plane() {
  Canvas c(128, 128);
  // The nose points right, and wings and tail are mirrored about y = 64, so a change to one side
  // needs the same change on the other.
  const Shape body = Group({Capsule({16, 64}, {108, 64}, 9), Polygon({{52, 60}, {72, 60}, {56, 18}, {46, 18}}),
                            Polygon({{52, 68}, {72, 68}, {56, 110}, {46, 110}}), Polygon({{18, 62}, {30, 62}, {20, 40}, {12, 40}}),
                            Polygon({{18, 66}, {30, 66}, {20, 88}, {12, 88}})});
  c.Soft(Move(body, {3, 4}), kShadow, 4);
  c.Fill(body, kWhite);
  c.Fill(Capsule({88, 64}, {104, 64}, 4), kBlue);
  c.Fill(Capsule({30, 64}, {84, 64}, 1.5f), Alpha(kRed, 0.8f));
  return c;
}

Canvas PlaneRoute() {  // a dashed circle the plane flies along
  Canvas c(512, 512);
  for (int i = 0; i < 48; ++i) {
    // Dashes start every 7.5 degrees and cover half of that, about 16 pixels at radius 240. The
    // rounded ends take some of the gap, leaving roughly 9 pixels clear.
    const float a0 = i * 2 * kPi / 48, a1 = a0 + kPi / 48;
    c.Fill(Capsule({256 + std::cos(a0) * 240, 256 + std::sin(a0) * 240}, {256 + std::cos(a1) * 240, 256 + std::sin(a1) * 240}, 3.5f),
           Alpha(kWhite, 0.85f));
  }
  return c;
}

// ---- passport -------------------------------------------------------------------

Canvas PassportCover() {
  Canvas c(480, 640);
  c.Soft(RoundRect({240, 326}, 224, 302, 24), kShadow, 12);
  c.Fill(RoundRect({240, 320}, 228, 306, 24), VerticalGradient(14, Lighten(kNavy, 0.12f), 626, kNavy));
  c.Fill(Subtract(RoundRect({240, 320}, 210, 288, 16), RoundRect({240, 320}, 205, 283, 13)), Alpha(kGold, 0.8f));
  // Emblem: a globe in gold lines.
  c.Fill(Ring({240, 290}, 80, 4), kGold);
  // An ellipse with a slightly smaller one removed leaves a thin meridian, 5 pixels thick at the
  // sides and 4 at the poles.
  c.Fill(Subtract(Ellipse({240, 290}, 36, 80), Ellipse({240, 290}, 31, 76)), kGold);
  c.Fill(Rect(160, 288, 320, 292), kGold);
  // The curved parallels come from large circles centred 110 above and 110 below the globe's
  // centre. Clipping them to radius 80 leaves just the arcs inside the globe.
  c.Fill(Intersect(Ring({240, 180}, 130, 3), Circle({240, 290}, 80)), kGold);
  c.Fill(Intersect(Ring({240, 400}, 130, 3), Circle({240, 290}, 80)), kGold);
  c.Fill(RoundRect({240, 450}, 90, 8, 4), kGold);
  c.Fill(RoundRect({240, 478}, 60, 6, 3), Alpha(kGold, 0.7f));
  return c;
}

Canvas PassportPage(bool left) {
  Canvas c(480, 640);
  c.Fill(RoundRect({240, 320}, 232, 310, 18), VerticalGradient(10, Lighten(kPaper, 0.3f), 630, kPaper));
  // A faint guilloche of rings, as on real passport pages.
  for (int i = 0; i < 9; ++i) c.Fill(Ring({left ? 420.0f : 60.0f, 320}, 60.0f + i * 34, 1.2f), Alpha(kBlue, 0.07f));
  // The spine is on the right of a left page and on the left of a right page, and the rings are
  // centred towards the same side, so two facing pages mirror each other.
  const float spine = left ? 474.0f : 6.0f;
  // The shade is 18 wide and extends inwards from the spine: 456 to 474 on a left page, 6 to 24 on
  // a right one. Taking min and max keeps the smaller x first in both cases.
  c.Fill(Rect(std::min(spine, spine + (left ? -18.0f : 18.0f)), 10, std::max(spine, spine + (left ? -18.0f : 18.0f)), 630),
         VerticalGradient(0, Alpha(kInk, 0.08f), 640, Alpha(kInk, 0.08f)));
  return c;
}

Canvas ComingSoonStamp() {
  Canvas c(192, 192);
  const Rgba ink = Alpha(kGrey, 0.95f);
  c.Fill(Ring({96, 96}, 84, 5), ink);
  c.Fill(Ring({96, 96}, 70, 2), ink);
  // An hourglass: more cities are on their way.
  c.Fill(Polygon({{66, 50}, {126, 50}, {100, 96}, {126, 142}, {66, 142}, {92, 96}}), ink);
  c.Fill(Rect(60, 44, 132, 52), ink);
  c.Fill(Rect(60, 140, 132, 148), ink);
  return c;
}

// ---- gifts and shop -------------------------------------------------------------

Canvas GiftBox() {
  Canvas c(256, 256);
  c.Soft(RoundRect({128, 170}, 96, 70, 12), kShadow, 8);
  c.Fill(RoundRect({128, 164}, 96, 72, 12), VerticalGradient(92, Lighten(kRed, 0.1f), 236, Darken(kRed, 0.15f)));
  c.Fill(Rect(112, 92, 144, 236), VerticalGradient(92, kGoldLight, 236, kGold));
  // Painted after the ribbon so that the band of shade under the lid darkens the ribbon as well as
  // the box.
  c.Fill(Rect(32, 92, 224, 104), Alpha(kInk, 0.2f));
  return c;
}

Canvas GiftLid() {
  Canvas c(256, 160);
  c.Soft(RoundRect({128, 118}, 110, 24, 10), kShadow, 5);
  // The lid is 220 wide against 192 for the box, an overhang of 14 on each side. Both canvases are
  // 256 wide with the same middle, so the lid and ribbon line up when the sprites share a centre.
  c.Fill(RoundRect({128, 112}, 110, 26, 10), VerticalGradient(86, Lighten(kRed, 0.2f), 138, kRed));
  c.Fill(Rect(110, 86, 146, 138), VerticalGradient(86, kGoldLight, 138, kGold));
  // The bow.
  c.Fill(Union(Ellipse({96, 62}, 34, 22), Ellipse({160, 62}, 34, 22)), kGold);
  c.Fill(Union(Ellipse({96, 62}, 20, 11), Ellipse({160, 62}, 20, 11)), kGoldDark);
  // The knot comes last to cover the inner ends of the two loops.
  c.Fill(Circle({128, 72}, 16), kGoldLight);
  return c;
}

Canvas CoinPack(int n) {  // a pile that grows with the pack number
  Canvas c(192, 192);
  const int counts[] = {1, 3, 5, 8, 11, 15};
  // Packs count from 1, so pack 4 reads entry 3 and gets 8 coins.
  const int k = counts[(n - 1) % 6];
  int placed = 0;
  for (int row = 0; placed < k; ++row) {
    // The bottom row holds five coins and each row above holds one fewer, so 15 coins fill rows of
    // 5, 4, 3, 2 and 1. The lower limit of 1 matters if a count is raised: a row of no coins would
    // place nothing and the outer loop would not end.
    const int inRow = std::max(1, 5 - row);
    for (int i = 0; i < inRow && placed < k; ++i, ++placed) {
      const float x = 96 + (i - (inRow - 1) / 2.0f) * 30, y = k == 1 ? 96.0f : 150 - row * 24.0f;
      CoinAt(c, {x, y}, k == 1 ? 60.0f : 24.0f);
    }
  }
  return c;
}

Canvas Bundle(Rgba fill) {  // a chest of coins
  Canvas c(192, 192);
  c.Soft(RoundRect({96, 130}, 74, 46, 10), kShadow, 6);
  c.Fill(RoundRect({96, 126}, 76, 48, 10), VerticalGradient(78, Lighten(fill, 0.1f), 174, Darken(fill, 0.2f)));
  // Neighbouring coins alternate between y = 80 and 72 for an uneven heap. They are painted after
  // the chest but before its rim, which covers their lower edges so they seem to lie inside.
  for (int i = 0; i < 5; ++i) CoinAt(c, {44.0f + i * 26, 80.0f - (i % 2) * 8}, 20);
  c.Fill(RoundRect({96, 96}, 80, 10, 4), Darken(fill, 0.3f));
  c.Fill(RoundRect({96, 124}, 12, 14, 4), kGold);
  return c;
}

}  // namespace

// The names are what the rest of the game would look sprites up by, so each has to stay unique
// within the list.
std::vector<Sprite> InterfaceSprites() {
  std::vector<Sprite> s;
  s.push_back({"cell", Cell()});
  s.push_back({"cell_highlight", Highlight()});
  s.push_back({"letter_button", LetterButton()});
  s.push_back({"wheel_plate", WheelPlate()});
  s.push_back({"coin", CoinSprite(128)});
  s.push_back({"coin_small", CoinSprite(48)});
  s.push_back({"coin_big", CoinSprite(256)});
  s.push_back({"coin_rays", Rays()});
  s.push_back({"hint_random", HintButton(kOrange, 0)});
  s.push_back({"hint_multi", HintButton(kPurple, 1)});
  s.push_back({"hint_pickup", HintButton(kGreen, 2)});
  s.push_back({"lock", Lock()});
  s.push_back({"badge_red", Badge()});
  s.push_back({"button_green", Button(kGreen, 320, 112)});
  s.push_back({"button_blue", Button(kBlue, 320, 112)});
  s.push_back({"button_orange", Button(kOrange, 320, 112)});
  s.push_back({"button_red", Button(kRed, 320, 112)});
  s.push_back({"button_white", Button(kWhite, 320, 112)});
  s.push_back({"button_round", Button(kBlue, 112, 112)});
  s.push_back({"panel", Panel()});
  s.push_back({"panel_header", PanelHeader()});
  s.push_back({"star", Star()});
  s.push_back({"bar_back", Bar(false)});
  s.push_back({"bar_fill", Bar(true)});
  const char* icons[] = {"icon_settings", "icon_back", "icon_close", "icon_shuffle", "icon_wordbag", "icon_dictionary",
                         "icon_next", "icon_plus", "icon_music", "icon_sound", "icon_notification", "icon_noads"};
  // Position ties each name to its case in Icon, so a new icon has to be added at the same place
  // in both, and the count of 12 raised with it.
  for (int i = 0; i < 12; ++i) s.push_back({icons[i], Icon(i)});
  s.push_back({"pointer", Pointer()});
  s.push_back({"sparkle", Sparkle()});
  s.push_back({"world", World()});
  // Names run from building1 to building8 while Building counts from 0, hence the subtraction.
  for (int i = 1; i <= 8; ++i) s.push_back({"building" + std::to_string(i), Building(i - 1)});
  s.push_back({"plane", Plane()});
  s.push_back({"plane_route", PlaneRoute()});
  s.push_back({"passport_cover", PassportCover()});
  s.push_back({"passport_page", PassportPage(false)});
  s.push_back({"passport_page_left", PassportPage(true)});
  s.push_back({"stamp_comingsoon", ComingSoonStamp()});
  s.push_back({"giftbox", GiftBox()});
  s.push_back({"giftbox_lid", GiftLid()});
  for (int i = 1; i <= 6; ++i) s.push_back({"coinpack" + std::to_string(i), CoinPack(i)});
  s.push_back({"bundle_starter", Bundle(kGreen)});
  s.push_back({"bundle_daily", Bundle(kBlue)});
  s.push_back({"bundle_weekly", Bundle(kPurple)});
  s.push_back({"bundle_super", Bundle(kRed)});
  // The same picture as icon_noads, stored a second time under another name.
  s.push_back({"noads", Icon(11)});
  return s;
}

Sprite CityStamp(const std::string& stem, Rgba ink) {
  Canvas c(192, 192);
  const Rgba col = Alpha(Darken(ink, 0.15f), 0.92f);
  c.Fill(Ring({96, 96}, 86, 5), col);
  c.Fill(Ring({96, 96}, 74, 2), col);
  for (int i = 0; i < 24; ++i) {  // perforated edge
    const float a = i * 2 * kPi / 24;
    // The dots sit at radius 80, midway between the rings at 74 and 86, one every 15 degrees.
    c.Fill(Circle({96 + std::cos(a) * 80, 96 + std::sin(a) * 80}, 1.8f), col);
  }
  // Filler is turned off, so only the city's landmarks appear and its outline stays readable at
  // stamp size. The seed can therefore be a constant.
  const Shape skyline = Skyline(LookFor(stem), 40, 152, 130, 80, 1u, false);
  // Cutting at radius 70 keeps wide or tall landmarks clear of the inner ring at 74.
  c.Fill(Intersect(skyline, Circle({96, 96}, 70)), col);
  c.Fill(Rect(34, 130, 158, 134), col);
  return {"stamp_" + stem, std::move(c)};
}

}  // namespace gtart
