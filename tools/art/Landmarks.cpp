/*
 * Builds silhouettes of landmarks and joins them into city skylines, each a single uncoloured
 * Shape. LookFor turns a name into a look, from a table or else from a hash of the name. Skyline
 * then calls LandmarkShape for each placement in the look and can add a row of low filler
 * buildings. LandmarkShape describes every mark in its own units around a centre on the ground,
 * and Frame converts these to canvas pixels, turning y over on the way. Of the look's fields,
 * Skyline uses only the marks and the skyscrapers flag.
 */
#include "Landmarks.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace gtart {
namespace {

// Points in landmark units: dx right of the centre, dy up from the ground.
struct Frame {
  // x and base are canvas pixels and u is the number of pixels per landmark unit. With x 100, base
  // 300 and u 200, P(0.5, 1) is {200, 100}.
  float x, base, u;
  Vec P(float dx, float dy) const { return {x + dx * u, base - dy * u}; }
  // For lengths such as radii, which scale but must be neither shifted nor turned over.
  float L(float v) const { return v * u; }
  // The higher landmark corner has the smaller canvas y, so the corners are sorted after
  // conversion.
  Shape Box(float dx0, float dy0, float dx1, float dy1) const {
    const Vec a = P(dx0, dy0), b = P(dx1, dy1);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  }
  // Points go around the outline in order, in either direction; Polygon joins the last to the
  // first.
  Shape Poly(std::initializer_list<std::pair<float, float>> pts) const {
    std::vector<Vec> v;
    for (auto [dx, dy] : pts) v.push_back(P(dx, dy));
    return Polygon(std::move(v));
  }
  Shape Ball(float dx, float dy, float r) const { return Circle(P(dx, dy), L(r)); }
  // r is half the thickness, and the round ends reach r beyond both points.
  Shape Stick(float dx0, float dy0, float dx1, float dy1, float r) const {
    return Capsule(P(dx0, dy0), P(dx1, dy1), L(r));
  }
};

// An onion dome sitting on dy with radius r.
Shape OnionAt(const Frame& f, float dx, float dy, float r) {
  // The ball touches dy from above and the spike starts at 1.6 r, where the ball is still wider
  // than the spike's foot, so the join is hidden. For dy 0.6 and r 0.11 the tip is at 0.886.
  return Union(f.Ball(dx, dy + r, r), f.Poly({{dx - r * 0.55f, dy + r * 1.6f}, {dx, dy + r * 2.6f}, {dx + r * 0.55f, dy + r * 1.6f}}));
}
Shape Minaret(const Frame& f, float dx, float h, float w) {
  return Union(f.Box(dx - w, 0, dx + w, h), f.Poly({{dx - w * 1.3f, h}, {dx, h + w * 4}, {dx + w * 1.3f, h}}));
}
Shape Palm(const Frame& f, float dx, float h) {
  std::vector<Shape> parts;
  const int seg = 6;
  for (int i = 0; i < seg; ++i) {  // a gently curved trunk
    // The lean grows with the square of the height, so the trunk leaves the ground upright and
    // bends more towards the top. Neighbouring pieces share their end points.
    const float t0 = static_cast<float>(i) / seg, t1 = static_cast<float>(i + 1) / seg;
    parts.push_back(f.Stick(dx + 0.08f * h * t0 * t0, h * t0, dx + 0.08f * h * t1 * t1, h * t1, 0.018f * h + 0.01f));
  }
  // This is where the last trunk piece ends; the 0.08 must match the one in the loop or the crown
  // comes off the trunk.
  const float tx = dx + 0.08f * h, ty = h;
  const float angles[] = {-2.6f, -2.0f, -1.2f, -0.5f, 0.3f, 0.9f, 3.14f};
  for (float a : angles) {
    // The cosine sets how far a frond reaches to the left or right and the sine adds a small lift.
    // fabs below makes every frond rise first, whatever the sign of its angle.
    const float lx = std::cos(a) * 0.32f * h, ly = std::sin(a) * 0.12f * h;
    // Each frond is two sticks: up to a bend at 60% of its reach, then down to 0.08 h below the
    // crown. Angle 3.14 puts the bend near (-0.19 h, +0.04 h) and the tip near (-0.32 h, -0.08 h),
    // seen from the crown.
    parts.push_back(f.Stick(tx, ty, tx + lx * 0.6f, ty + std::fabs(ly) + 0.04f * h, 0.03f * h));
    parts.push_back(f.Stick(tx + lx * 0.6f, ty + std::fabs(ly) + 0.04f * h, tx + lx, ty - 0.08f * h, 0.022f * h));
  }
  return Group(std::move(parts));
}
// w is the full width here, unlike in Minaret. kind picks the top: a plain triangle, steps or a
// round cap.
Shape Gable(const Frame& f, float dx, float w, float h, int kind) {
  Shape body = f.Box(dx - w / 2, 0, dx + w / 2, h);
  switch (kind % 3) {
    case 0: return Union(body, f.Poly({{dx - w / 2, h}, {dx, h + w * 0.6f}, {dx + w / 2, h}}));
    // Two narrowing blocks, each starting where the one below ends, reach h + 0.55 w.
    case 1: return Union(Union(body, f.Box(dx - w * 0.3f, h, dx + w * 0.3f, h + w * 0.3f)),
                         f.Box(dx - w * 0.15f, h + w * 0.3f, dx + w * 0.15f, h + w * 0.55f));
    // The ball's radius equals half the neck's width and its centre is on the neck's top edge, so
    // just a half circle shows.
    default: return Union(body, Union(f.Box(dx - w * 0.25f, h, dx + w * 0.25f, h + w * 0.4f), f.Ball(dx, h + w * 0.4f, w * 0.25f)));
  }
}

}  // namespace

// Sizes are multiples of unit and the tallest marks reach 1.15. Parts overlap freely, as they
// merge into one silhouette and their order has no effect. Nothing is clipped at the ground: the
// hill of Castle and the ring of ArchBridge continue below base.
Shape LandmarkShape(Mark mark, float x, float base, float unit) {
  const Frame f{x, base, unit};
  switch (mark) {
    case Mark::ClockTower:
      return Group({f.Box(-0.09f, 0, 0.09f, 0.7f), f.Box(-0.11f, 0.55f, 0.11f, 0.75f),
                    f.Poly({{-0.11f, 0.75f}, {0, 1.0f}, {0.11f, 0.75f}}), f.Box(-0.01f, 0.95f, 0.01f, 1.06f)});
    case Mark::Eiffel:
      // The outline climbs the left side and comes down the right. The arch is cut from the legs
      // alone, before the two platforms are added.
      return Group({Subtract(f.Poly({{-0.32f, 0}, {-0.12f, 0.35f}, {-0.05f, 0.8f}, {-0.02f, 1.05f}, {0.02f, 1.05f},
                                     {0.05f, 0.8f}, {0.12f, 0.35f}, {0.32f, 0}}),
                             Ellipse(f.P(0, 0), f.L(0.17f), f.L(0.2f))),
                    f.Box(-0.16f, 0.27f, 0.16f, 0.31f), f.Box(-0.09f, 0.56f, 0.09f, 0.59f)});
    case Mark::Colosseum: {
      // The top edge is uneven: 0.32 at the left, a peak of 0.42 and then 0.36 at the right.
      Shape body = f.Poly({{-0.6f, 0}, {-0.6f, 0.32f}, {0.2f, 0.42f}, {0.6f, 0.36f}, {0.6f, 0}});
      std::vector<Shape> holes;
      for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 9; ++i)
          holes.push_back(RoundRect(f.P(-0.52f + i * 0.13f, 0.06f + row * 0.11f), f.L(0.035f), f.L(0.04f), f.L(0.03f)));
      return Subtract(body, Group(std::move(holes)));
    }
    case Mark::Mosque:
      // The balls are centred on or near the top of the hall, so their lower halves vanish in it
      // and they show as domes. The thin box starts inside the main dome, which ends at 0.54.
      return Group({f.Box(-0.45f, 0, 0.45f, 0.28f), f.Ball(0, 0.3f, 0.24f), f.Ball(-0.27f, 0.28f, 0.12f),
                    f.Ball(0.27f, 0.28f, 0.12f), f.Box(-0.005f, 0.5f, 0.005f, 0.62f), Minaret(f, -0.58f, 0.75f, 0.03f),
                    Minaret(f, 0.58f, 0.75f, 0.03f), Minaret(f, -0.72f, 0.6f, 0.025f), Minaret(f, 0.72f, 0.6f, 0.025f)});
    case Mark::Taj:
      // The main dome starts at 0.34, slightly inside the drum that ends at 0.36, so no gap shows
      // under the round ball.
      return Group({f.Box(-0.4f, 0, 0.4f, 0.3f), f.Box(-0.14f, 0.3f, 0.14f, 0.36f), OnionAt(f, 0, 0.34f, 0.2f),
                    OnionAt(f, -0.25f, 0.3f, 0.07f), OnionAt(f, 0.25f, 0.3f, 0.07f), Minaret(f, -0.6f, 0.62f, 0.03f),
                    Minaret(f, 0.6f, 0.62f, 0.03f)});
    case Mark::Onion:
      // Each dome starts at the top of its own tower: 0.6, 0.42, 0.46 and 0.5. When a tower's
      // height changes, the number in the matching OnionAt must change with it.
      return Group({f.Box(-0.35f, 0, 0.35f, 0.3f), f.Box(-0.06f, 0.3f, 0.06f, 0.6f), OnionAt(f, 0, 0.6f, 0.11f),
                    f.Box(-0.26f, 0.3f, -0.16f, 0.42f), OnionAt(f, -0.21f, 0.42f, 0.08f), f.Box(0.16f, 0.3f, 0.26f, 0.46f),
                    OnionAt(f, 0.21f, 0.46f, 0.08f), f.Box(-0.4f, 0.0f, -0.32f, 0.5f), OnionAt(f, -0.36f, 0.5f, 0.06f)});
    case Mark::SuspensionBridge: {
      std::vector<Shape> parts = {f.Box(-0.9f, 0.12f, 0.9f, 0.16f), f.Box(-0.5f, 0, -0.44f, 0.7f), f.Box(0.44f, 0, 0.5f, 0.7f),
                                  f.Box(-0.52f, 0.45f, -0.42f, 0.48f), f.Box(0.42f, 0.45f, 0.52f, 0.48f)};
      // Appends a cable from (a, ya) to (b, yb) as 16 short sticks. It writes to parts by
      // reference, so it must be called before parts is moved into the Group.
      auto cable = [&](float a, float b, float ya, float yb, bool sag) {
        const int n = 16;
        for (int i = 0; i < n; ++i) {
          auto y = [&](float t) {
            const float lin = ya + (yb - ya) * t;
            // With sag set, the straight line is lowered by a parabola that is zero at both ends
            // and 0.5 * 0.25 * 1.6 = 0.2 in the middle, so the main cable dips from 0.68 to 0.48.
            return sag ? lin - 0.5f * t * (1 - t) * 1.6f : lin - (yb - ya) * 0.3f * std::sin(3.14159f * t);
          };
          const float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
          parts.push_back(f.Stick(a + (b - a) * t0, y(t0), a + (b - a) * t1, y(t1), 0.006f));
        }
      };
      // The cables meet on the towers' centre lines at 0.47, a little below the tower tops at 0.7.
      cable(-0.47f, 0.47f, 0.68f, 0.68f, true);
      cable(-0.95f, -0.47f, 0.18f, 0.68f, false);
      cable(0.47f, 0.95f, 0.68f, 0.18f, false);
      return Group(std::move(parts));
    }
    case Mark::Skyscrapers:
      // The second tower is three stacked boxes, each starting at the top of the last, up to 1.0.
      return Group({f.Box(-0.42f, 0, -0.26f, 0.55f), f.Box(-0.24f, 0, -0.08f, 0.78f), f.Box(-0.2f, 0.78f, -0.12f, 0.86f),
                    f.Box(-0.165f, 0.86f, -0.155f, 1.0f), f.Box(-0.06f, 0, 0.1f, 0.62f),
                    f.Poly({{-0.06f, 0.62f}, {0.02f, 0.72f}, {0.1f, 0.62f}}), f.Box(0.12f, 0, 0.3f, 0.45f),
                    f.Box(0.32f, 0, 0.44f, 0.68f)});
    case Mark::Needle:
      // The mast starts inside the ellipse, which spans 0.68 to 0.76, and runs on to 1.15.
      return Group({f.Poly({{-0.07f, 0}, {-0.025f, 0.7f}, {0.025f, 0.7f}, {0.07f, 0}}), Ellipse(f.P(0, 0.72f), f.L(0.07f), f.L(0.04f)),
                    f.Box(-0.012f, 0.7f, 0.012f, 1.15f)});
    case Mark::Burj:
      // The setbacks differ on purpose between the sides: 0.35 and 0.7 on the left, 0.8 and 0.5 on
      // the right. Each level pair of points is one ledge.
      return Group({f.Poly({{-0.12f, 0}, {-0.08f, 0.35f}, {-0.05f, 0.35f}, {-0.04f, 0.7f}, {-0.02f, 0.7f}, {-0.01f, 1.0f},
                            {0, 1.15f}, {0.01f, 1.0f}, {0.03f, 0.8f}, {0.05f, 0.8f}, {0.06f, 0.5f}, {0.09f, 0.5f}, {0.12f, 0}})});
    case Mark::Pagoda: {
      std::vector<Shape> parts;
      for (int i = 0; i < 5; ++i) {
        // Storeys are 0.16 apart while a roof ends 0.17 above its floor, so each roof overlaps the
        // next storey. The top one has y 0.64 and w 0.14, with its roof ending at 0.81.
        const float y = 0.16f * i, w = 0.3f - 0.04f * i;
        parts.push_back(f.Box(-w * 0.6f, y, w * 0.6f, y + 0.12f));
        // The outermost points lie 0.04 above the eave line at w, which gives the upturned
        // corners.
        parts.push_back(f.Poly({{-w - 0.05f, y + 0.14f}, {-w, y + 0.1f}, {w, y + 0.1f}, {w + 0.05f, y + 0.14f},
                                {w * 0.5f, y + 0.17f}, {-w * 0.5f, y + 0.17f}}));
      }
      // Starts at 0.8, just inside the top roof.
      parts.push_back(f.Box(-0.008f, 0.8f, 0.008f, 0.98f));
      return Group(std::move(parts));
    }
    case Mark::LatticeTower:
      // Built like Eiffel: the arch is cut from the tower only, then the two platforms go on.
      return Group({Subtract(f.Poly({{-0.25f, 0}, {-0.06f, 0.6f}, {-0.02f, 1.0f}, {0.02f, 1.0f}, {0.06f, 0.6f}, {0.25f, 0}}),
                             Ellipse(f.P(0, 0), f.L(0.12f), f.L(0.14f))),
                    f.Box(-0.12f, 0.36f, 0.12f, 0.42f), f.Box(-0.06f, 0.66f, 0.06f, 0.71f)});
    case Mark::Stupa:
      // Two plinths carry the tapering centre, while the two side spires stand on the ground
      // beside them.
      return Group({f.Box(-0.35f, 0, 0.35f, 0.1f), f.Box(-0.27f, 0.1f, 0.27f, 0.18f),
                    f.Poly({{-0.2f, 0.18f}, {-0.16f, 0.45f}, {-0.08f, 0.62f}, {0, 0.95f}, {0.08f, 0.62f}, {0.16f, 0.45f}, {0.2f, 0.18f}}),
                    f.Poly({{-0.5f, 0}, {-0.45f, 0.3f}, {-0.4f, 0.45f}, {-0.35f, 0.3f}, {-0.3f, 0}}),
                    f.Poly({{0.3f, 0}, {0.35f, 0.3f}, {0.4f, 0.45f}, {0.45f, 0.3f}, {0.5f, 0}})});
    case Mark::SplitGate: {
      std::vector<Shape> parts;
      for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 6; ++i) {
          const float w = 0.22f - 0.03f * i, y = 0.13f * i;
          // The inner edge stays 0.05 from the middle at every step, which keeps the gap straight,
          // while the outer edge moves in from 0.27 to 0.12. On the left side both are negative
          // and outer is the smaller, hence min and max below.
          const float inner = 0.05f * side, outer = (0.05f + w) * side;
          parts.push_back(f.Box(std::min(inner, outer), y, std::max(inner, outer), y + 0.13f));
        }
      }
      // A low strip that joins the halves across the gap.
      parts.push_back(f.Box(-0.4f, 0, 0.4f, 0.05f));
      return Group(std::move(parts));
    }
    case Mark::Pyramids:
      return Group({f.Poly({{-0.55f, 0}, {-0.1f, 0.62f}, {0.35f, 0}}), f.Poly({{0.1f, 0}, {0.42f, 0.42f}, {0.75f, 0}}),
                    f.Poly({{-0.85f, 0}, {-0.65f, 0.25f}, {-0.45f, 0}})});
    case Mark::TableMountain:
      // Runs from -1.1 to 1.2, wider than it is tall and not centred, so it spreads far to both
      // sides of its placement.
      return f.Poly({{-1.1f, 0}, {-0.8f, 0.35f}, {-0.55f, 0.6f}, {0.5f, 0.62f}, {0.62f, 0.55f}, {0.75f, 0.4f}, {0.95f, 0.45f},
                     {1.05f, 0.3f}, {1.2f, 0}});
    case Mark::Alps:
      return Group({f.Poly({{-1.0f, 0}, {-0.55f, 0.7f}, {-0.42f, 0.6f}, {-0.2f, 0.9f}, {0.15f, 0.35f}, {0.35f, 0.55f}, {0.7f, 0.2f}, {1.0f, 0}}),
                    f.Poly({{0.1f, 0}, {0.6f, 0.75f}, {1.1f, 0}})});
    case Mark::Volcano:
      return f.Poly({{-1.0f, 0}, {-0.45f, 0.35f}, {-0.25f, 0.5f}, {-0.1f, 0.46f}, {0.05f, 0.52f}, {0.25f, 0.48f}, {0.5f, 0.3f}, {1.0f, 0}});
    case Mark::Windmill:
      // The sails are two crossed sticks that meet at height 0.5, in the middle of the cap.
      return Group({f.Poly({{-0.1f, 0}, {-0.06f, 0.45f}, {0.06f, 0.45f}, {0.1f, 0}}), f.Poly({{-0.08f, 0.45f}, {0, 0.55f}, {0.08f, 0.45f}}),
                    f.Stick(-0.28f, 0.22f, 0.28f, 0.78f, 0.03f), f.Stick(-0.28f, 0.78f, 0.28f, 0.22f, 0.03f)});
    case Mark::Gables: {
      std::vector<Shape> parts;
      // A pitch of 0.18 against a width of 0.17 leaves a narrow slit between houses. (i * 7) % 4
      // runs 0, 3, 2, 1, 0, 3, so the heights are 0.3, 0.48, 0.42, 0.36, 0.3 and 0.48, and i also
      // cycles through the three gables.
      for (int i = 0; i < 6; ++i) parts.push_back(Gable(f, -0.45f + i * 0.18f, 0.17f, 0.3f + 0.06f * ((i * 7) % 4), i));
      return Group(std::move(parts));
    }
    case Mark::Castle:
      // The hill is an ellipse centred below the ground with its top at 0.3. The walls start at
      // 0.2, inside the hill even at their outer ends, so no gap opens where it curves down.
      return Group({Ellipse(f.P(0, -0.1f), f.L(0.9f), f.L(0.4f)), f.Box(-0.4f, 0.2f, 0.4f, 0.45f), f.Box(-0.45f, 0.2f, -0.3f, 0.6f),
                    f.Box(0.25f, 0.2f, 0.42f, 0.55f), f.Box(-0.1f, 0.35f, 0.05f, 0.72f), f.Poly({{-0.13f, 0.72f}, {-0.025f, 0.85f}, {0.08f, 0.72f}}),
                    f.Box(-0.45f, 0.6f, -0.41f, 0.65f), f.Box(-0.36f, 0.6f, -0.3f, 0.65f), f.Box(0.25f, 0.55f, 0.29f, 0.6f),
                    f.Box(0.37f, 0.55f, 0.42f, 0.6f)});
    case Mark::Spires:
      // The tower boxes start at the eaves, 0.35, and carry spires from 0.6 to 1.0.
      return Group({f.Box(-0.25f, 0, 0.25f, 0.35f), f.Poly({{-0.25f, 0.35f}, {0, 0.5f}, {0.25f, 0.35f}}), f.Box(-0.22f, 0.35f, -0.1f, 0.6f),
                    f.Poly({{-0.22f, 0.6f}, {-0.16f, 1.0f}, {-0.1f, 0.6f}}), f.Box(0.1f, 0.35f, 0.22f, 0.6f),
                    f.Poly({{0.1f, 0.6f}, {0.16f, 1.0f}, {0.22f, 0.6f}}), f.Poly({{-0.02f, 0.45f}, {0, 0.72f}, {0.02f, 0.45f}})});
    case Mark::Sagrada: {
      std::vector<Shape> parts = {f.Box(-0.35f, 0, 0.35f, 0.3f)};
      // xs and hs are read in pairs, and both need as many entries as the loop below runs.
      const float xs[] = {-0.27f, -0.15f, -0.05f, 0.05f, 0.15f, 0.27f};
      const float hs[] = {0.72f, 0.88f, 1.0f, 1.0f, 0.88f, 0.72f};
      for (int i = 0; i < 6; ++i) {
        // Starts at 0.25, inside the base that ends at 0.3, narrows slowly to 80% of the height
        // and then closes to a point. The first tower bends at 0.576 and ends at 0.72, where the
        // ball sits.
        parts.push_back(f.Poly({{xs[i] - 0.045f, 0.25f}, {xs[i] - 0.03f, hs[i] * 0.8f}, {xs[i], hs[i]}, {xs[i] + 0.03f, hs[i] * 0.8f}, {xs[i] + 0.045f, 0.25f}}));
        parts.push_back(f.Ball(xs[i], hs[i], 0.018f));
      }
      return Group(std::move(parts));
    }
    case Mark::Palms:
      return Group({Palm(f, -0.3f, 0.55f), Palm(f, 0.05f, 0.7f), Palm(f, 0.35f, 0.5f)});
    case Mark::Capitol:
      // The dome's centre is at the top of the drum, 0.38, so its lower half is hidden and its top
      // is at 0.55. The lantern starts below that, at 0.52.
      return Group({f.Box(-0.7f, 0, 0.7f, 0.2f), f.Box(-0.25f, 0.2f, 0.25f, 0.27f), f.Box(-0.17f, 0.27f, 0.17f, 0.38f),
                    Ellipse(f.P(0, 0.38f), f.L(0.17f), f.L(0.17f)), f.Box(-0.03f, 0.52f, 0.03f, 0.62f), f.Ball(0, 0.64f, 0.025f)});
    case Mark::Obelisk:
      return Group({f.Poly({{-0.05f, 0}, {-0.035f, 0.9f}, {0, 1.0f}, {0.035f, 0.9f}, {0.05f, 0}}), f.Box(-0.1f, 0, 0.1f, 0.05f)});
    case Mark::FerrisWheel: {
      std::vector<Shape> parts;
      // Already in canvas pixels, so the wheel is built from it with L alone, and adding to y here
      // moves down.
      const Vec c = f.P(0, 0.5f);
      parts.push_back(Ring(c, f.L(0.4f), f.L(0.012f)));
      // Each capsule is a full diameter, so eight of them over half a turn make sixteen spokes.
      for (int i = 0; i < 8; ++i) {
        const float a = 3.14159f * i / 8;
        parts.push_back(Capsule({c.x - std::cos(a) * f.L(0.4f), c.y - std::sin(a) * f.L(0.4f)},
                                {c.x + std::cos(a) * f.L(0.4f), c.y + std::sin(a) * f.L(0.4f)}, f.L(0.005f)));
      }
      for (int i = 0; i < 12; ++i) {
        const float a = 6.28318f * i / 12;
        // The same downward shift at every angle makes the twelve cabins hang below their points
        // on the rim instead of turning with the wheel.
        parts.push_back(RoundRect({c.x + std::cos(a) * f.L(0.4f), c.y + std::sin(a) * f.L(0.4f) + f.L(0.03f)}, f.L(0.03f), f.L(0.025f), f.L(0.01f)));
      }
      parts.push_back(f.Stick(0, 0.5f, -0.2f, 0, 0.015f));
      parts.push_back(f.Stick(0, 0.5f, 0.2f, 0, 0.015f));
      return Group(std::move(parts));
    }
    case Mark::Walls: {
      std::vector<Shape> parts = {f.Box(-0.9f, 0, 0.9f, 0.22f), f.Box(-0.25f, 0, 0.05f, 0.42f), Ellipse(f.P(0.5f, 0.2f), f.L(0.14f), f.L(0.25f))};
      // Sixteen blocks, 0.05 wide and 0.115 apart. The last spans 0.825 to 0.875, still on the
      // wall that ends at 0.9; more blocks or a larger pitch would overhang.
      for (int i = 0; i < 16; ++i) parts.push_back(f.Box(-0.9f + i * 0.115f, 0.22f, -0.85f + i * 0.115f, 0.27f));
      // The tower's own blocks, the last of which ends at 0.045, just inside the tower's edge at
      // 0.05.
      for (int i = 0; i < 5; ++i) parts.push_back(f.Box(-0.25f + i * 0.065f, 0.42f, -0.215f + i * 0.065f, 0.47f));
      return Group(std::move(parts));
    }
    case Mark::ArchGate: {
      Shape body = Union(f.Box(-0.45f, 0, 0.45f, 0.45f), f.Box(-0.15f, 0.45f, 0.15f, 0.55f));
      // Each corner radius equals the half width, which gives a round top. The openings start
      // below the ground so that their rounded lower corners do not show: the middle one spans
      // -0.08 to 0.32.
      Shape arches = Group({RoundRect(f.P(0, 0.12f), f.L(0.08f), f.L(0.2f), f.L(0.08f)),
                            RoundRect(f.P(-0.27f, 0.1f), f.L(0.06f), f.L(0.15f), f.L(0.06f)),
                            RoundRect(f.P(0.27f, 0.1f), f.L(0.06f), f.L(0.15f), f.L(0.06f))});
      return Subtract(body, arches);
    }
    case Mark::ArchBridge:
      // The difference of two ellipses leaves a band 0.06 thick whose crown, at 0.55, overlaps the
      // deck. It is a whole ring, so its lower half lies below base.
      return Group({f.Box(-1.0f, 0.5f, 1.0f, 0.54f), Subtract(Ellipse(f.P(0, 0), f.L(0.7f), f.L(0.55f)), Ellipse(f.P(0, 0), f.L(0.64f), f.L(0.49f))),
                    f.Box(-0.72f, 0, -0.64f, 0.5f), f.Box(0.64f, 0, 0.72f, 0.5f)});
    case Mark::StepPyramid: {
      std::vector<Shape> parts;
      // Each step is 0.1 high and 0.1 narrower on both sides. The fifth runs from 0.4 to 0.5 with
      // half width 0.2, and the block on top starts there.
      for (int i = 0; i < 5; ++i) parts.push_back(f.Box(-0.6f + i * 0.1f, i * 0.1f, 0.6f - i * 0.1f, (i + 1) * 0.1f));
      parts.push_back(f.Box(-0.1f, 0.5f, 0.1f, 0.62f));
      parts.push_back(f.Poly({{-0.12f, 0.62f}, {0, 0.68f}, {0.12f, 0.62f}}));
      return Group(std::move(parts));
    }
    case Mark::Parliament: {
      std::vector<Shape> parts = {f.Box(-0.9f, 0, 0.9f, 0.22f), f.Box(-0.12f, 0.22f, 0.12f, 0.32f), Ellipse(f.P(0, 0.32f), f.L(0.13f), f.L(0.2f)),
                                  f.Poly({{-0.02f, 0.5f}, {0, 0.62f}, {0.02f, 0.5f}})};
      for (int i = 0; i < 10; ++i) {
        // Ten pinnacles along the roof line; the last is centred at 0.86 and ends at 0.88, inside
        // the wall's 0.9.
        const float dx = -0.85f + i * 0.19f;
        parts.push_back(f.Poly({{dx - 0.02f, 0.22f}, {dx, 0.34f}, {dx + 0.02f, 0.22f}}));
      }
      return Group(std::move(parts));
    }
    case Mark::TwinDomes:
      // The domes are centred on the tower tops at 0.7 and are slightly wider than the towers, so
      // they bulge a little over the edge.
      return Group({f.Box(-0.3f, 0, 0.3f, 0.3f), f.Poly({{-0.3f, 0.3f}, {0, 0.45f}, {0.3f, 0.3f}}), f.Box(-0.26f, 0.3f, -0.1f, 0.7f),
                    f.Box(0.1f, 0.3f, 0.26f, 0.7f), Ellipse(f.P(-0.18f, 0.7f), f.L(0.085f), f.L(0.12f)),
                    Ellipse(f.P(0.18f, 0.7f), f.L(0.085f), f.L(0.12f)), f.Box(-0.19f, 0.8f, -0.17f, 0.86f), f.Box(0.17f, 0.8f, 0.19f, 0.86f)});
    case Mark::Stacked101: {
      std::vector<Shape> parts = {f.Box(-0.1f, 0, 0.1f, 0.2f)};
      for (int i = 0; i < 8; ++i) {
        const float y = 0.2f + i * 0.09f;
        // Each tier widens upwards from 0.07 to 0.1 and the next starts narrow again, which gives
        // the notched outline. The eighth ends at 0.92, where the cap begins.
        parts.push_back(f.Poly({{-0.07f, y}, {-0.1f, y + 0.09f}, {0.1f, y + 0.09f}, {0.07f, y}}));
      }
      parts.push_back(f.Box(-0.05f, 0.92f, 0.05f, 0.98f));
      parts.push_back(f.Box(-0.01f, 0.98f, 0.01f, 1.15f));
      return Group(std::move(parts));
    }
    case Mark::StiltHuts: {
      std::vector<Shape> parts = {f.Box(-0.9f, 0.1f, 0.9f, 0.12f)};
      for (int i = 0; i < 4; ++i) {
        const float dx = -0.7f + i * 0.45f;
        parts.push_back(f.Box(dx - 0.12f, 0.12f, dx + 0.12f, 0.24f));
        parts.push_back(f.Poly({{dx - 0.17f, 0.24f}, {dx, 0.38f}, {dx + 0.17f, 0.24f}}));
        // The posts go 0.05 below base, so the huts stand in whatever is drawn under the ground
        // line.
        parts.push_back(f.Box(dx - 0.1f, -0.05f, dx - 0.08f, 0.12f));
        parts.push_back(f.Box(dx + 0.08f, -0.05f, dx + 0.1f, 0.12f));
      }
      return Group(std::move(parts));
    }
    case Mark::Houses: {
      std::vector<Shape> parts;
      for (int i = 0; i < 5; ++i) {
        // (i * 5) % 3 runs 0, 2, 1, 0, 2, so the heights are 0.18, 0.28, 0.23, 0.18 and 0.28:
        // varied, yet the same on every call.
        const float dx = -0.4f + i * 0.2f, h = 0.18f + 0.05f * ((i * 5) % 3);
        parts.push_back(f.Box(dx - 0.09f, 0, dx + 0.09f, h));
        parts.push_back(f.Poly({{dx - 0.11f, h}, {dx, h + 0.1f}, {dx + 0.11f, h}}));
      }
      return Group(std::move(parts));
    }
  }
  // A value without a case ends here. Fill draws nothing for this circle, as the nearest pixel
  // centre is about 0.7 away.
  return Circle({0, 0}, 0);
}

// The name must match a key exactly, including case; otherwise the look is derived from the name,
// so any string, even an empty one, gets a result.
CityLook LookFor(const std::string& stem) {
  using M = Mark;
  // Built on the first call and only searched afterwards. In a placement the first number is the
  // position across the skyline, from 0 at the left to 1 at the right, and the second multiplies
  // the unit. The braces fill the members by position, so a change to the order in CityLook would
  // silently change every row.
  static const std::map<std::string, CityLook> looks = {
      {"london", {{{M::FerrisWheel, 0.25f, 0.8f}, {M::ClockTower, 0.62f, 1.0f}, {M::Parliament, 0.8f, 0.55f}}, true, false, false, false}},
      {"paris", {{{M::Eiffel, 0.5f, 1.05f}, {M::ArchGate, 0.18f, 0.45f}, {M::Houses, 0.82f, 0.6f}}, false, false, false, false}},
      {"rome", {{{M::Colosseum, 0.42f, 0.8f}, {M::Capitol, 0.82f, 0.6f}, {M::Obelisk, 0.12f, 0.5f}}, false, true, false, false}},
      {"istanbul", {{{M::Mosque, 0.35f, 0.9f}, {M::Mosque, 0.78f, 0.6f}, {M::ClockTower, 0.06f, 0.45f}}, true, false, false, false}},
      {"moscow", {{{M::Onion, 0.4f, 1.0f}, {M::Onion, 0.78f, 0.7f}, {M::ClockTower, 0.12f, 0.7f}}, false, false, false, false}},
      {"sanfrancisco", {{{M::SuspensionBridge, 0.5f, 0.9f}, {M::Skyscrapers, 0.88f, 0.5f}}, true, true, false, false}},
      {"newyork", {{{M::Skyscrapers, 0.35f, 1.0f}, {M::Skyscrapers, 0.72f, 0.8f}, {M::Needle, 0.55f, 0.75f}}, true, false, true, false}},
      {"tokyo", {{{M::LatticeTower, 0.3f, 1.0f}, {M::Pagoda, 0.72f, 0.7f}, {M::Alps, 0.85f, 0.45f}}, false, false, true, false}},
      {"barcelona", {{{M::Sagrada, 0.45f, 1.0f}, {M::Houses, 0.15f, 0.6f}, {M::Houses, 0.82f, 0.55f}}, true, true, false, true}},
      {"copenhagen", {{{M::Gables, 0.35f, 0.9f}, {M::Spires, 0.75f, 0.8f}}, true, false, false, false}},
      {"prague", {{{M::Castle, 0.3f, 0.8f}, {M::Spires, 0.7f, 1.0f}}, true, true, false, false}},
      {"amsterdam", {{{M::Windmill, 0.22f, 0.9f}, {M::Gables, 0.65f, 0.9f}}, true, false, false, false}},
      {"cape", {{{M::TableMountain, 0.5f, 0.9f}, {M::Houses, 0.25f, 0.45f}, {M::Houses, 0.78f, 0.4f}}, true, false, false, true}},
      {"toronto", {{{M::Needle, 0.4f, 1.1f}, {M::Skyscrapers, 0.7f, 0.7f}, {M::Skyscrapers, 0.15f, 0.55f}}, true, false, true, false}},
      {"bali", {{{M::SplitGate, 0.5f, 0.9f}, {M::Volcano, 0.8f, 0.6f}, {M::Palms, 0.15f, 0.8f}}, false, true, false, true}},
      {"antalya", {{{M::Alps, 0.5f, 0.8f}, {M::ClockTower, 0.25f, 0.6f}, {M::Palms, 0.75f, 0.6f}}, true, false, false, true}},
      {"madrid", {{{M::ArchGate, 0.45f, 0.8f}, {M::TwinDomes, 0.8f, 0.6f}, {M::Capitol, 0.15f, 0.45f}}, false, false, false, false}},
      {"hanoi", {{{M::Pagoda, 0.35f, 0.8f}, {M::Houses, 0.7f, 0.6f}}, true, true, false, true}},
      {"dubrovnik", {{{M::Walls, 0.5f, 0.9f}, {M::Spires, 0.3f, 0.5f}}, true, true, false, false}},
      {"buenos", {{{M::Obelisk, 0.5f, 1.0f}, {M::Capitol, 0.2f, 0.55f}, {M::Skyscrapers, 0.82f, 0.6f}}, false, false, true, false}},
      {"stockholm", {{{M::Spires, 0.3f, 0.9f}, {M::ClockTower, 0.7f, 0.8f}, {M::Gables, 0.55f, 0.5f}}, true, false, false, false}},
      {"vienna", {{{M::FerrisWheel, 0.72f, 0.8f}, {M::Spires, 0.3f, 1.0f}, {M::Houses, 0.5f, 0.45f}}, false, true, false, false}},
      {"isfahan", {{{M::Mosque, 0.5f, 0.9f}, {M::ArchBridge, 0.5f, 0.25f}}, true, false, false, false}},
      {"mexicocity", {{{M::StepPyramid, 0.35f, 0.9f}, {M::Skyscrapers, 0.78f, 0.65f}, {M::Volcano, 0.6f, 0.5f}}, false, false, true, false}},
      {"agra", {{{M::Taj, 0.5f, 1.0f}}, true, false, false, true}},
      {"havana", {{{M::Capitol, 0.55f, 0.8f}, {M::Houses, 0.2f, 0.6f}, {M::Palms, 0.85f, 0.8f}}, true, false, false, true}},
      {"washington", {{{M::Capitol, 0.35f, 0.9f}, {M::Obelisk, 0.75f, 1.0f}}, true, false, false, false}},
      {"budapest", {{{M::Parliament, 0.45f, 0.95f}, {M::SuspensionBridge, 0.5f, 0.35f}}, true, true, false, false}},
      {"honolulu", {{{M::Volcano, 0.6f, 0.9f}, {M::Skyscrapers, 0.25f, 0.45f}, {M::Palms, 0.85f, 0.8f}}, true, false, true, true}},
      {"porto", {{{M::ArchBridge, 0.5f, 0.8f}, {M::Houses, 0.2f, 0.6f}, {M::Spires, 0.82f, 0.6f}}, true, true, false, false}},
      {"losangeles", {{{M::Skyscrapers, 0.45f, 0.8f}, {M::Palms, 0.15f, 0.9f}, {M::Palms, 0.85f, 0.9f}}, false, true, true, true}},
      {"maldives", {{{M::StiltHuts, 0.5f, 0.9f}, {M::Palms, 0.85f, 0.8f}}, true, false, false, true}},
      {"bangkok", {{{M::Stupa, 0.45f, 1.0f}, {M::Pagoda, 0.8f, 0.55f}}, true, false, false, true}},
      {"dubai", {{{M::Burj, 0.5f, 1.15f}, {M::Skyscrapers, 0.2f, 0.55f}, {M::Skyscrapers, 0.8f, 0.6f}}, true, false, true, true}},
      {"giza", {{{M::Pyramids, 0.5f, 1.0f}, {M::Palms, 0.9f, 0.5f}}, false, false, false, false}},
      {"seoul", {{{M::Needle, 0.7f, 0.9f}, {M::Pagoda, 0.3f, 0.6f}, {M::Alps, 0.5f, 0.5f}}, true, true, true, false}},
      {"taipei", {{{M::Stacked101, 0.5f, 1.1f}, {M::Pagoda, 0.18f, 0.5f}, {M::Alps, 0.8f, 0.5f}}, false, true, true, false}},
      {"zurich", {{{M::Alps, 0.5f, 1.0f}, {M::Spires, 0.3f, 0.5f}, {M::Gables, 0.75f, 0.4f}}, true, false, false, false}},
      {"munich", {{{M::TwinDomes, 0.4f, 1.0f}, {M::ClockTower, 0.75f, 0.7f}, {M::Alps, 0.85f, 0.4f}}, false, false, false, false}},
      {"bruges", {{{M::ClockTower, 0.35f, 1.0f}, {M::Gables, 0.7f, 0.8f}}, true, false, false, false}},
      {"edinburgh", {{{M::Castle, 0.4f, 1.0f}, {M::Spires, 0.8f, 0.55f}}, false, true, false, false}},
  };
  if (auto it = looks.find(stem); it != looks.end()) return it->second;
  // A city the table does not know: landmarks chosen from its name.
  std::uint32_t h = 2166136261u;
  // FNV-1a over the bytes. Its 32-bit wraparound gives a name the same look on every run and
  // platform, which std::hash does not promise.
  for (unsigned char c : stem) h = (h ^ c) * 16777619u;
  CityLook look;
  // Uses the enum's order: only marks with a value below Houses can be drawn by lot. Moving Houses
  // changes the landmarks of unlisted cities, and at value 0 it would make the modulo divide by
  // zero.
  const int kinds = static_cast<int>(Mark::Houses);
  look.marks.push_back({static_cast<Mark>(h % kinds), 0.35f, 0.9f});
  // The division brings other parts of the hash into play, so the second mark mostly differs from
  // the first, though the two can be equal.
  look.marks.push_back({static_cast<Mark>((h / 97) % kinds), 0.75f, 0.6f});
  // The four flags take one bit each, 20 to 23, so they vary independently of one another.
  look.water = (h >> 20) & 1;
  look.hills = (h >> 21) & 1;
  look.skyscrapers = (h >> 22) & 1;
  look.palms = (h >> 23) & 1;
  return look;
}

// left, right and base are canvas pixels. The result is one shape, so marks and filler share
// whatever paint it is filled with; with no marks and no filler it is an empty group.
Shape Skyline(const CityLook& look, float left, float right, float base, float unit, unsigned seed, bool withFiller) {
  std::vector<Shape> parts;
  const float width = right - left;
  // With left 100 and right 500, an x of 0.25 centres the mark on 200. Scaling the unit keeps its
  // foot on base at any size.
  for (const Placement& p : look.marks) parts.push_back(LandmarkShape(p.mark, left + p.x * width, base, unit * p.scale));
  if (withFiller) {
    // Low buildings along the skyline; the seed moves them per section.
    std::uint32_t s = seed * 2654435761u + 1u;
    // A linear congruential generator that relies on 32-bit wraparound. The upper 24 bits are
    // kept, since the low ones repeat quickly and a float holds 24 exactly; dividing by 2^24 gives
    // 0 up to but not including 1.
    auto next = [&] { s = s * 1664525u + 1013904223u; return static_cast<float>(s >> 8) / 16777216.0f; };
    // Starts and ends beyond the section so that no bare strip shows at its edges.
    float x = left - 10;
    // unit must be above zero, since the step forward is made of multiples of it and x would
    // otherwise never reach the end.
    while (x < right + 10) {
      // Widths run from 0.08 to 0.16 units. Every next() call moves the sequence on, so adding,
      // removing or reordering one changes all the buildings after it for the same seed.
      const float w = unit * (0.08f + 0.08f * next());
      // Heights are 0.15 to 0.5 units with skyscrapers and 0.08 to 0.2 without.
      const float h = unit * (look.skyscrapers ? 0.15f + 0.35f * next() : 0.08f + 0.12f * next());
      // Goes one pixel below base so that its soft lower edge does not leave a pale line on the
      // ground.
      parts.push_back(Rect(x, base - h, x + w, base + 1));
      // With skyscrapers the number is not even drawn. Otherwise about six in ten buildings get a
      // roof, which overhangs by a pixel on each side.
      if (!look.skyscrapers && next() < 0.6f)
        parts.push_back(Polygon({{x - 1, base - h}, {x + w / 2, base - h - w * 0.45f}, {x + w + 1, base - h}}));
      x += w + unit * 0.01f * next();
    }
  }
  return Group(std::move(parts));
}

}  // namespace gtart
