/*
 * Turns the components' fields into behaviour: finds the link under a point in wrapped text,
 * combines canvas groups up the parent chain, answers pointer events, moves scrolled content and
 * places the children of layout groups. Text goes through ParseRuns and is sized by the current
 * TextMeasurer, a process-wide pointer that falls back to an estimate. Button and Toggle consult
 * the groups before a press or click takes effect; Toggle, Slider and ScrollRect update what is
 * shown before they raise their event. Y points up throughout, so the layouts turn distances from
 * the top edge into negative anchored positions.
 */
#include "platform/engine/UI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Time.h"

namespace engine {

// ---- text measuring ----------------------------------------------------------------

namespace {

std::size_t CodePoints(const std::string& utf8) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such as
  // é counts once.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Without a font: every character is 0.55 of the font size wide.
class EstimatingMeasurer : public TextMeasurer {
 public:
  Vec2 Measure(const std::string& utf8, float fontSize, bool bold) const override {
    // Four characters at size 32 come out 0.55 * 32 * 4 = 70.4 wide. The height does not depend on
    // the text, so an empty string still has a line's height.
    return {0.55f * fontSize * static_cast<float>(CodePoints(utf8)), fontSize};
  }
};

const EstimatingMeasurer g_estimate;
const TextMeasurer* g_measurer = &g_estimate;

}  // namespace

// Only the pointer is kept, so the measurer has to stay alive until another one is set. Null
// brings the estimate back, which is why GetTextMeasurer can dereference without a check.
void SetTextMeasurer(const TextMeasurer* measurer) { g_measurer = measurer ? measurer : &g_estimate; }
const TextMeasurer& GetTextMeasurer() { return *g_measurer; }

// ---- rich text -----------------------------------------------------------------------

namespace {

struct Run {
  std::string text;
  bool bold = false;
  std::string link;
};

bool KnownTag(std::string_view tag) {
  // Dropping the slash lets a closing tag be looked up under the same name as its opening one.
  if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
  const std::size_t eq = tag.find('=');
  // Only the part before '=' counts, so color=#FF0000 is looked up as color. Without '=' find
  // returns npos and substr keeps the whole tag.
  const std::string_view name = tag.substr(0, eq);
  return name == "b" || name == "i" || name == "u" || name == "s" || name == "color" || name == "size" ||
         name == "link" || name == "sup" || name == "sub";
}

// Splits rich text into runs of plain text with their bold state and link.
// Anything that looks like a tag but is not one of ours stays as text.
std::vector<Run> ParseRuns(const std::string& text, bool rich, bool baseBold) {
  std::vector<Run> runs;
  if (!rich) {
    runs.push_back({text, baseBold, ""});
    return runs;
  }
  // Bold is a depth, not a flag: after two opening b tags and one closing tag the text is still
  // bold. Links are a stack for the same reason, so closing an inner link returns to the outer
  // one.
  int boldDepth = 0;
  std::vector<std::string> links;
  Run cur{"", baseBold, ""};
  // Ends the current run before a tag changes its style. An empty run is dropped, so adjacent tags
  // add nothing to the result.
  const auto flush = [&] {
    if (!cur.text.empty()) runs.push_back(cur);
    cur.text.clear();
    cur.bold = baseBold || boldDepth > 0;
    cur.link = links.empty() ? "" : links.back();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        const std::string_view tag(text.data() + i + 1, close - i - 1);
        if (KnownTag(tag)) {
          flush();
          if (tag == "b") ++boldDepth;
          else if (tag == "/b") boldDepth = std::max(0, boldDepth - 1);
          else if (tag.starts_with("link=")) {
            std::string id(tag.substr(5));
            // Strips one pair of matching quotes: "a1" in quotes has four characters and becomes
            // a1. The size test keeps a single quote character from being taken as both ends of a
            // pair.
            if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front())
              id = id.substr(1, id.size() - 2);
            links.push_back(id);
          } else if (tag == "/link" && !links.empty()) links.pop_back();
          // flush set these from the state before the tag, so they are worked out again now that
          // the depth or the link stack may have changed.
          cur.bold = baseBold || boldDepth > 0;
          cur.link = links.empty() ? "" : links.back();
          i = close + 1;
          continue;
        }
      }
    }
    cur.text += text[i];
    ++i;
  }
  // The text after the last tag is still in cur at this point and would be lost without this.
  flush();
  return runs;
}

// The share of the free space that goes to the left of the content. With 40 units to spare, a
// centred block starts 20 units in.
float AlignX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return 0;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0.5f;
  }
}
// The same share counted from the top edge downwards, so the Lower anchors give 1 although y
// points up.
float AlignYFromTop(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return 0;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1;
    default: return 0.5f;
  }
}

// A piece of one laid-out line.
struct Piece {
  std::string text;
  bool bold;
  std::string link;
  // x is relative to the start of the line; the line's alignment offset is added only in the hit
  // test, once its full width is known.
  float x = 0, width = 0;
};
struct Line {
  std::vector<Piece> pieces;
  float width = 0;
};

}  // namespace

std::string Text::PlainText() const {
  std::string out;
  for (const Run& r : ParseRuns(text, richText, bold)) out += r.text;
  return out;
}

// Lays the whole text out again on each call, then looks for a linked piece under the point.
// Nothing is cached, so changes to the text, font size or box count at once.
std::string Text::LinkAt(Vec2 canvasPos) const {
  const TextMeasurer& m = GetTextMeasurer();
  const Rect box = transform().rect();
  const Affine toLocal = transform().LocalToWorld().Inverse();
  const Vec2 p = toLocal.Apply(canvasPos);
  // Lay the runs out word by word into lines that fit the box.
  std::vector<Line> lines(1);
  const auto width = [&](const std::string& s, bool b) { return m.Measure(s, fontSize, b).x; };
  for (const Run& run : ParseRuns(text, richText, bold)) {
    std::size_t i = 0;
    while (i < run.text.size()) {
      if (run.text[i] == '\n') {
        lines.emplace_back();
        ++i;
        continue;
      }
      // A word with the spaces that follow it.
      std::size_t j = i;
      while (j < run.text.size() && run.text[j] != ' ' && run.text[j] != '\n') ++j;
      while (j < run.text.size() && run.text[j] == ' ') ++j;
      const std::string word = run.text.substr(i, j - i);
      const float w = width(word, run.bold);
      Line& line = lines.back();
      // The width test keeps a word wider than the box on the line it would start, rather than
      // leaving an empty line before it.
      if (wrap && line.width > 0 && line.width + w > box.width) lines.emplace_back();
      // Fetched again because emplace_back can move the vector's elements, after which the earlier
      // reference must not be used.
      Line& target = lines.back();
      target.pieces.push_back({word, run.bold, run.link, target.width, w});
      target.width += w;
      i = j;
    }
  }
  const float lineHeight = m.Measure("A", fontSize, bold).y * lineSpacing;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  // For a box from y 0 to 100 with two lines of height 20, middle alignment gives 100 - (100 - 40)
  // * 0.5 = 70, so the lines cover 70 to 50 and 50 to 30.
  const float top = box.y + box.height - (box.height - blockHeight) * AlignYFromTop(alignment);
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const float lineTop = top - lineHeight * static_cast<float>(li);
    if (p.y > lineTop || p.y < lineTop - lineHeight) continue;
    const float left = box.x + (box.width - lines[li].width) * AlignX(alignment);
    for (const Piece& piece : lines[li].pieces) {
      if (piece.link.empty()) continue;
      if (p.x >= left + piece.x && p.x <= left + piece.x + piece.width) return piece.link;
    }
  }
  return "";
}

// ---- Button / groups --------------------------------------------------------------------

namespace {

// Calls f for each live, enabled CanvasGroup on the object itself and then on its ancestors,
// nearest first. f returns false to end the walk, and that false becomes the result; with no
// groups at all the result is true.
template <class F>
bool EachGroup(const GameObject& obj, F&& f) {
  for (const GameObject* o = &obj; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled() || c->destroyed()) continue;
      if (!f(*g)) return false;
      // Only noted here, so the other groups on the same object are still visited before the walk
      // stops below the parent.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace

// Multiplies the alphas on the way up: 0.5 on the object and 0.5 on its parent give 0.25. The
// lambda returns true each time so that no group is left out.
float EffectiveAlpha(const GameObject& obj) {
  float alpha = 1;
  EachGroup(obj, [&](const CanvasGroup& g) {
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

bool GroupsAllowInteraction(const GameObject& obj) {
  return EachGroup(obj, [](const CanvasGroup& g) { return g.interactable; });
}

bool GroupsBlockRaycasts(const GameObject& obj) {
  return EachGroup(obj, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Color Button::currentTint() const {
  // Tested before pressed_, so a button that gets disabled while held down shows the disabled
  // tint.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEventData& e) {
  if (IsInteractable()) pressed_ = true;
}
// Clears the flag without asking IsInteractable; otherwise a button disabled during a press would
// keep it set after the release.
void Button::OnPointerUp(const PointerEventData& e) { pressed_ = false; }
void Button::OnPointerExit(const PointerEventData& e) { pressed_ = false; }
void Button::OnPointerClick(const PointerEventData& e) {
  // Checked again because a group or the button itself may have been switched off since the
  // pointer went down.
  if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle / Slider ------------------------------------------------------------------------

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  if (graphic) graphic->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
  // Compared before the assignment below overwrites isOn. Setting the same value still refreshes
  // the graphic but raises no event.
  const bool changed = on != isOn;
  SetIsOnWithoutNotify(on);
  if (changed) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject())) SetIsOn(!isOn);
}

void Toggle::RemapObjects(const std::function<GameObject*(GameObject*)>& map) {
  // A null reference stays null and is not handed to map.
  if (graphic) graphic = map(graphic);
}

void Toggle::OnEnable() {
  // isOn is a public field that can be set without SetIsOn, so the graphic is brought in line with
  // it here.
  if (graphic) graphic->SetActive(isOn);
}

float Slider::normalizedValue() const {
  // Avoids dividing by zero. A reversed range works too: from 10 to 0, the value 7.5 gives -2.5 /
  // -10 = 0.25.
  if (maxValue == minValue) return 0;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  if (!fillRect) return;
  RectTransform& r = fillRect->rect();
  r.anchorMin.x = 0;
  r.anchorMax.x = normalizedValue();
}

void Slider::SetValue(float v) {
  // std::clamp requires its lower bound not to exceed the upper one, so the ends are sorted in
  // case the range is reversed.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN and both infinities become the lower end. NaN would otherwise pass through clamp and count
  // as a change each time, since it differs from itself.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (changed) onValueChanged.Invoke(v);
}

void Slider::RemapObjects(const std::function<GameObject*(GameObject*)>& map) {
  if (fillRect) fillRect = map(fillRect);
}

void Slider::OnEnable() { UpdateVisuals(); }

// ---- ScrollRect ---------------------------------------------------------------------------------

namespace {

// The content's bounds in the scroll view's own space: min and max corner.
void ContentBounds(const ScrollRect& s, Vec2& min, Vec2& max) {
  Vec2 corners[4];
  s.content->rect().GetWorldCorners(corners);
  // The corners are taken to the view's space and reduced to a minimum and maximum, because under
  // rotation no fixed corner is the lowest or leftmost one. Callers make sure that content is set.
  const Affine toView = s.transform().LocalToWorld().Inverse();
  min = max = toView.Apply(corners[0]);
  for (const Vec2& c : corners) {
    const Vec2 p = toView.Apply(c);
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
}

// Moves the content by `delta` in the view's space, converted to the space of
// the content's parent.
void ShiftContent(ScrollRect& s, Vec2 delta) {
  RectTransform& c = s.content->rect();
  const Affine viewToWorld = s.transform().LocalToWorld();
  Vec2 local = delta;
  if (GameObject* parent = s.content->parent()) {
    const Affine worldToParent = parent->rect().LocalToWorld().Inverse();
    // Apply also adds the transform's translation, which must not affect a shift; subtracting the
    // transformed origin cancels it and leaves rotation and scale.
    local = worldToParent.Apply(viewToWorld.Apply(delta)) - worldToParent.Apply(viewToWorld.Apply({0, 0}));
  }
  c.anchoredPosition = c.anchoredPosition + local;
}

}  // namespace

float ScrollRect::verticalNormalizedPosition() const {
  if (!content) return 0;
  Vec2 cmin, cmax;
  ContentBounds(*this, cmin, cmax);
  const Rect view = transform().rect();
  const float range = (cmax.y - cmin.y) - view.height;
  // With no travel there is no ratio to compute, so the result only tells whether the content's
  // lower edge lies below the view's.
  if (range <= 0) return view.y > cmin.y ? 1.0f : 0.0f;
  // For content 300 high in a view 100 high at y 0, the range is 200: a lower edge at -200 gives 1
  // (top), at 0 gives 0 and at -50 gives 0.25.
  return (view.y - cmin.y) / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  if (!content) return;
  Vec2 cmin, cmax;
  ContentBounds(*this, cmin, cmax);
  const Rect view = transform().rect();
  const float range = (cmax.y - cmin.y) - view.height;
  if (range <= 0) return;
  // The inverse of the getter: with a range of 200 and the view at y 0, v = 0.25 puts the lower
  // edge at -50. This path does not raise onValueChanged.
  const float wantedMin = view.y - Clamp01(v) * range;
  ShiftContent(*this, {0, wantedMin - cmin.y});
}

float ScrollRect::horizontalNormalizedPosition() const {
  if (!content) return 0;
  Vec2 cmin, cmax;
  ContentBounds(*this, cmin, cmax);
  const Rect view = transform().rect();
  const float range = (cmax.x - cmin.x) - view.width;
  if (range <= 0) return view.x > cmin.x ? 1.0f : 0.0f;
  return (view.x - cmin.x) / range;
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  if (!content) return;
  Vec2 cmin, cmax;
  ContentBounds(*this, cmin, cmax);
  const Rect view = transform().rect();
  const float range = (cmax.x - cmin.x) - view.width;
  if (range <= 0) return;
  // The content's left edge moves further left as v grows, from the view's left edge at 0 to a
  // full range beyond it at 1.
  const float wantedMin = view.x - Clamp01(v) * range;
  ShiftContent(*this, {wantedMin - cmin.x, 0});
}

void ScrollRect::ScrollBy(Vec2 delta) {
  if (!content) return;
  // Delta is in canvas pixels; the view's own space may be scaled.
  const Vec2 scale = transform().lossyScale();
  // A disabled axis or one with zero scale gets no movement, which also avoids a division by zero.
  Vec2 d{horizontal && scale.x != 0 ? delta.x / scale.x : 0, vertical && scale.y != 0 ? delta.y / scale.y : 0};
  // No elastic overshoot: along each axis the content's near edge stays
  // between its two ends of travel; a content that fits inside the view has
  // no travel and does not move at all.
  Vec2 cmin, cmax;
  ContentBounds(*this, cmin, cmax);
  const Rect view = transform().rect();
  auto limit = [](float move, float contentMin, float contentSize, float viewMin, float viewSize) {
    const float range = contentSize - viewSize;
    if (range <= 0) return 0.0f;
    // With content 300 and a view of 100 at 0, the near edge may lie from -200 to 0. From -10, a
    // move of 30 would reach 20, is held at 0, and 10 is returned.
    const float wanted = std::clamp(contentMin + move, viewMin - range, viewMin);
    // A content already outside its travel is only ever brought back.
    return wanted - contentMin;
  };
  d.x = limit(d.x, cmin.x, cmax.x - cmin.x, view.x, view.width);
  d.y = limit(d.y, cmin.y, cmax.y - cmin.y, view.y, view.height);
  if (d.x != 0 || d.y != 0) ShiftContent(*this, d);
  // Raised even if the limits left nothing to move. Both positions are read after the shift, so
  // listeners get the final state.
  onValueChanged.Invoke(Vec2{horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

void ScrollRect::OnDrag(const PointerEventData& e, Vec2 delta) { ScrollBy(delta); }

void ScrollRect::OnScroll(const PointerEventData& e, Vec2 delta) {
  // `delta` counts wheel notches (fractions of one from a smooth wheel or a
  // touchpad). The wheel turned up shows what lies above: the content moves
  // down.
  ScrollBy({-delta.x * scrollSensitivity, -delta.y * scrollSensitivity});
}

void ScrollRect::RemapObjects(const std::function<GameObject*(GameObject*)>& map) {
  if (content) content = map(content);
}

// ---- layout groups ---------------------------------------------------------------------------------

namespace {

// Keeps the child order. Inactive and destroyed children are left out, so they take up no slot or
// gap in the layouts below.
std::vector<GameObject*> LaidOutChildren(const GameObject& self) {
  std::vector<GameObject*> out;
  for (const auto& c : self.children())
    if (c->activeSelf() && !c->destroyed()) out.push_back(c.get());
  return out;
}

}  // namespace

void GridLayoutGroup::Apply(GameObject& self) const {
  const std::vector<GameObject*> kids = LaidOutChildren(self);
  if (kids.empty()) return;
  const int n = static_cast<int>(kids.size());
  // At least one column, since the count is used as a divisor.
  const int cols = std::max(constraintCount, 1);
  // A partly filled single row is aligned by the columns it really uses: two children with five
  // columns allowed make a block two cells wide.
  const int usedCols = std::min(cols, n);
  // Division rounded up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (n + cols - 1) / cols;
  const Vec2 size = self.rect().size();
  const float blockW = static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const float innerW = size.x - paddingLeft - paddingRight;
  const float innerH = size.y - paddingTop - paddingBottom;
  const float offX = paddingLeft + (innerW - blockW) * AlignX(childAlignment);
  const float offY = paddingTop + (innerH - blockH) * AlignYFromTop(childAlignment);
  for (int i = 0; i < n; ++i) {
    RectTransform& r = kids[static_cast<std::size_t>(i)]->rect();
    const int col = i % cols, row = i / cols;
    const float left = offX + static_cast<float>(col) * (cellSize.x + spacing.x);
    const float top = offY + static_cast<float>(row) * (cellSize.y + spacing.y);
    // Anchored at the parent's top-left corner, the cell's size.
    r.anchorMin = r.anchorMax = {0, 1};
    r.sizeDelta = cellSize;
    // The anchored position places the pivot, not the corner. A 100 by 100 cell with a centred
    // pivot at left 110 and top 0 ends up at (160, -50).
    r.anchoredPosition = {left + r.pivot.x * cellSize.x, -top - (1 - r.pivot.y) * cellSize.y};
  }
}

void RadialLayout::Apply(GameObject& self) const {
  const std::vector<GameObject*> kids = LaidOutChildren(self);
  if (kids.empty()) return;
  // Divided by the count, not the count minus one, so on a full circle the last child does not
  // land on the first: four children stand at 0, 90, 180 and 270 degrees.
  const float step = (maxAngle - minAngle) / static_cast<float>(kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const float deg = startAngle + static_cast<float>(i) * step;
    const float rad = deg * std::numbers::pi_v<float> / 180.0f;
    RectTransform& r = kids[i]->rect();
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    // Centre anchors: the anchored position is measured from this rect's centre.
    r.anchoredPosition = {radius * std::cos(rad), radius * std::sin(rad)};
  }
}

void VerticalLayoutGroup::Apply(GameObject& self) const {
  const std::vector<GameObject*> kids = LaidOutChildren(self);
  std::vector<float> heights;
  float total = paddingTop + paddingBottom;
  for (GameObject* k : kids) {
    // Heights are recorded before this object is resized below, because a child anchored to
    // stretch with it could report a different height afterwards.
    heights.push_back(k->rect().size().y);
    total += heights.back();
  }
  // The check matters because size() - 1 on an empty list would wrap around to a huge unsigned
  // number.
  if (!kids.empty()) total += spacing * static_cast<float>(kids.size() - 1);
  if (fitContentHeight) self.rect().SetSize({self.rect().size().x, total});
  float cursor = paddingTop;  // distance from the top edge
  for (std::size_t i = 0; i < kids.size(); ++i) {
    RectTransform& r = kids[i]->rect();
    const float h = heights[i];
    r.anchorMin.y = r.anchorMax.y = 1;
    r.sizeDelta.y = h;
    // With top padding 10, spacing 5, heights 40 and 60 and centred pivots, the children land at
    // -30 and -85. Horizontal placement is left as it was.
    r.anchoredPosition.y = -cursor - (1 - r.pivot.y) * h;
    cursor += h + spacing;
  }
}

// ---- ParticleEffect -------------------------------------------------------------------------------

void ParticleEffect::Play() {
  // Calling this during playback starts the effect over from zero.
  playing_ = true;
  playTime_ = 0;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Update() {
  if (!playing_) return;
  playTime_ += Time::deltaTime();
  if (loop) {
    // fmod keeps the time past the end, so 1.03 with a duration of 1 continues at 0.03 and the
    // loop does not drift. The duration test avoids a remainder by zero.
    if (duration > 0 && playTime_ >= duration) playTime_ = std::fmod(playTime_, duration);
  } else if (playTime_ >= duration) {
    // playTime_ keeps its last value after the end, until the next Play resets it.
    playing_ = false;
  }
}

}  // namespace engine
