/*
 * Reports the user interface of the running scene as JSON, in two dump fields. Both walk the
 * object tree from the scene's roots, parent before children, and key their entries by object
 * path. The "look" field covers what a player can see: boxes, the extent of the drawn text, font
 * sizes and texts that overflow. The "texts" field lists the content of text components whether
 * shown or not.
 */
#include "app/wiring/LookAutomation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "platform/desktop/RichText.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace app::wiring {

namespace {

using nlohmann::json;
using Box = std::array<float, 4>;  // left, bottom, right, top

// Climbs to the root and puts each parent's name in front: a Cell under Board under Canvas gives
// "Canvas/Board/Cell". Names need not be unique, so callers number the repeats.
std::string PathOf(const engine::GameObject& obj) {
  std::string path = obj.name();
  for (const engine::GameObject* p = obj.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Maps all four corners, since under rotation two opposite ones do not span the box: a unit square
// turned by 45 degrees is about 1.41 wide. The result starts from a corner, not from zero, which
// would stretch it to the origin.
Box Bounds(const engine::Affine& m, engine::Vec2 a, engine::Vec2 b) {
  const engine::Vec2 corners[4] = {m.Apply(a), m.Apply({a.x, b.y}), m.Apply(b), m.Apply({b.x, a.y})};
  Box out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const auto& p : corners) {
    out = {std::min(out[0], p.x), std::min(out[1], p.y), std::max(out[2], p.x), std::max(out[3], p.y)};
  }
  return out;
}

json Rounded(const Box& b) {
  json out = json::array();
  // Keeps one decimal: 7.26 becomes 72.6, then 73, then 7.3.
  for (float v : b) out.push_back(std::round(v * 10) / 10);
  return out;
}

desktop::TextLayoutParams ParamsOf(const engine::Text& text, const engine::Rect& r) {
  desktop::TextLayoutParams p;
  p.width = r.width;
  p.height = r.height;
  p.fontSize = text.fontSize;
  p.minSize = text.minSize;
  p.lineSpacing = text.lineSpacing;
  p.wrap = text.wrap;
  p.bestFit = text.bestFit;
  p.alignment = text.alignment;
  return p;
}

// Shown to a player: active, not faded out, not shrunk away.
bool Seen(const engine::GameObject& obj) {
  if (!obj.activeInHierarchy() || engine::EffectiveAlpha(obj) <= 0.01f) return false;
  const engine::Vec2 s = obj.rect().lossyScale();
  // The absolute value lets mirrored objects count as seen: a scale of -1 passes, 0.04 does not.
  return std::abs(s.x) > 0.05f && std::abs(s.y) > 0.05f;
}

json LookJson() {
  json overflow = json::array();
  json boxes = json::object();
  json sizes = json::object();
  const engine::TextMeasurer& measurer = engine::GetTextMeasurer();
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& obj) {
    // Returning here leaves out the whole subtree, not just this object.
    if (obj.destroyed() || !Seen(obj)) return;
    const engine::Rect r = obj.rect().rect();
    const engine::Affine m = obj.rect().LocalToWorld();
    std::string path = PathOf(obj);
    // Objects of one name under one parent (the board's cells) are told
    // apart by their place: "Board/Cell", "Board/Cell[2]", ...
    if (boxes.contains(path) || boxes.contains(path + "#ink")) {
      // Both key forms are tested because an object with text but no picture or button leaves only
      // an "#ink" key. Children do not inherit the number: the text in a second Cell becomes
      // "Cell/Text[2]", not "Cell[2]/Text".
      int n = 2;
      while (boxes.contains(path + "[" + std::to_string(n) + "]") ||
             boxes.contains(path + "[" + std::to_string(n) + "]#ink")) {
        ++n;
      }
      path += "[" + std::to_string(n) + "]";
    }
    if (obj.GetComponent<engine::Button>() || obj.GetComponent<engine::Image>()) {
      boxes[path] = Rounded(Bounds(m, {r.x, r.y}, {r.x + r.width, r.y + r.height}));
    }
    if (const auto* text = obj.GetComponent<engine::Text>(); text && text->enabled() && !text->text.empty() &&
                                                             text->color.a > 0.01f) {
      const auto runs = desktop::ParseRichText(text->text, text->bold, text->richText);
      const desktop::TextLayoutParams p = ParamsOf(*text, r);
      bool fits = true;
      for (float scale : {1.0f, 2.0f}) {  // the canvas size and a window twice as large
        const auto layout = desktop::LayoutText(runs, p, measurer, scale);
        // Half a unit of overrun is tolerated: in a box 100 wide, 100.4 fits and 100.6 does not.
        // Failing at either scale counts as overflow.
        if (!layout.fits || layout.width > r.width + 0.5f || layout.height > r.height + 0.5f) fits = false;
      }
      const auto layout = desktop::LayoutText(runs, p, measurer, 1.0f);
      if (!fits) overflow.push_back({{"path", path}, {"text", text->text}, {"box", {r.width, r.height}}});
      bool any = false;
      Box ink{};
      for (const auto& piece : layout.pieces) {
        // Pieces of nothing but spaces draw nothing and would widen the ink box.
        if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
        // Pieces are placed from the box's top-left, y downwards.
        const Box b = Bounds(m, {r.x + piece.x, r.y + r.height - piece.y - piece.height},
                             {r.x + piece.x + piece.width, r.y + r.height - piece.y});
        // The first piece sets the box and later ones extend it; merging with the empty Box would
        // pull in the origin.
        ink = any ? Box{std::min(ink[0], b[0]), std::min(ink[1], b[1]), std::max(ink[2], b[2]),
                        std::max(ink[3], b[3])}
                  : b;
        any = true;
      }
      if (any) {
        boxes[path + "#ink"] = Rounded(ink);
        // The size the layout settled on, which best fit can make differ from the component's
        // fontSize.
        sizes[path] = std::round(layout.fontSize * 10) / 10;
      }
    }
    for (const auto& child : obj.children()) walk(*child);
  };
  for (const auto& root : engine::Engine::Get().scene().roots()) walk(*root);
  return {{"overflow", overflow}, {"boxes", boxes}, {"sizes", sizes}};
}

// Every text of the scene, shown or not, by path (what a language change
// must reach).
json TextsJson() {
  json out = json::object();
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& obj) {
    // Only destroyed objects are skipped; there is no Seen test, so hidden panels are listed too.
    if (obj.destroyed()) return;
    if (const auto* text = obj.GetComponent<engine::Text>()) {
      std::string path = PathOf(obj);
      // The suffix is rebuilt from the plain path on each try, giving "[2]", then "[3]", never
      // "[2][3]".
      for (int n = 2; out.contains(path); ++n) path = PathOf(obj) + "[" + std::to_string(n) + "]";
      out[path] = text->text;
    }
    for (const auto& child : obj.children()) walk(*child);
  };
  for (const auto& root : engine::Engine::Get().scene().roots()) walk(*root);
  return out;
}

}  // namespace

void RegisterLookAutomation() {
  // The functions themselves are handed over, so registering does not walk the scene.
  DumpFields::Register("look", LookJson);
  DumpFields::Register("texts", TextsJson);
}

}  // namespace app::wiring
