#pragma once
// Built-in components: what the screens are drawn and operated with. They
// hold values only; the desktop renderer draws them and the engine's input
// drives Button, Toggle, Slider and ScrollRect.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

// Something drawn with a colour that can take pointer hits.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
};

class Image : public CloneableComponent<Image, Graphic> {
 public:
  enum class Shape : std::uint8_t { Rect, RoundedRect, Circle };
  enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
  Shape shape = Shape::Rect;
  float cornerRadius = 0;     // RoundedRect, logical pixels
  std::string sprite;         // resource path of a picture ("Prefabs/london1"); empty: flat colour
  bool preserveAspect = false;
  bool filled = false;        // draw only fillAmount of the image
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  bool fillClockwise = true;
  // Soft drop shadow under the shape (0: none).
  float shadow = 0;
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;
  const char* TypeName() const override { return "Image"; }
};

// A picture given by a file path or loaded texture (downloaded backgrounds).
class RawImage : public CloneableComponent<RawImage, Graphic> {
 public:
  std::string texturePath;  // file path or resource path
  const char* TypeName() const override { return "RawImage"; }
};

enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Text with optional rich-text tags: <b>..</b>, <color=#RRGGBBAA>..</color>,
// <link=id>..</link>. With bestFit the renderer shrinks the size down to
// minSize until the text fits its box.
class Text : public CloneableComponent<Text, Graphic> {
 public:
  std::string text;
  float fontSize = 32;
  bool bold = false;
  bool richText = true;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bestFit = false;
  float minSize = 10;
  bool wrap = true;
  float lineSpacing = 1.0f;
  Color outlineColor = Color::Clear();
  const char* TypeName() const override { return "Text"; }
  Text() { raycastTarget = false; }
  // Plain text with the tags removed.
  std::string PlainText() const;
  // The id of the <link> under a canvas point, or "" (needs a text measurer;
  // see SetTextMeasurer).
  std::string LinkAt(Vec2 canvasPos) const;
};

// Measures text for layout and link hit tests; the desktop layer installs a
// font-backed one, the headless default estimates from the font size.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width and height of one line of plain text at this size (of an empty
  // text: no width, a line's height).
  virtual Vec2 Measure(const std::string& utf8, float fontSize, bool bold) const = 0;
};
void SetTextMeasurer(const TextMeasurer* measurer);
const TextMeasurer& GetTextMeasurer();

class Button : public CloneableComponent<Button>, public IPointerDownHandler, public IPointerUpHandler,
               public IPointerClickHandler, public IPointerExitHandler {
 public:
  bool interactable = true;
  Event<> onClick;
  // Colour tints applied to the object's Graphic by state (multiplied).
  Color normalColor = Color::White();
  Color pressedColor{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  bool pressed() const { return pressed_; }
  // Whether a click would reach it now (interactable, active, canvas groups).
  bool IsInteractable() const;
  // The tint the renderer multiplies into the Graphic now: disabled, pressed
  // or normal.
  Color currentTint() const;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  const char* TypeName() const override { return "Button"; }

 private:
  bool pressed_ = false;
};

class CanvasGroup : public CloneableComponent<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  const char* TypeName() const override { return "CanvasGroup"; }
};
// Effective alpha / interactivity / raycast blocking from the groups above.
float EffectiveAlpha(const GameObject& obj);
bool GroupsAllowInteraction(const GameObject& obj);
bool GroupsBlockRaycasts(const GameObject& obj);

// A thick polyline. Points are in canvas space when useWorldSpace, else in
// the object's own space.
class LineRenderer : public CloneableComponent<LineRenderer> {
 public:
  std::vector<Vec3> points;
  float width = 10;
  Color color = Color::White();
  bool useWorldSpace = true;
  int positionCount() const { return static_cast<int>(points.size()); }
  void SetPositionCount(int n) { points.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void SetPosition(int i, Vec3 p) {
    if (i >= 0 && i < positionCount()) points[static_cast<std::size_t>(i)] = p;
  }
  const char* TypeName() const override { return "LineRenderer"; }
};

// Lays out active children in a grid, upper-left first, row by row, with a
// fixed column count; the block is aligned inside the rect by childAlignment.
class GridLayoutGroup : public CloneableComponent<GridLayoutGroup> {
 public:
  int constraintCount = 1;  // columns
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  const char* TypeName() const override { return "GridLayoutGroup"; }
  void Apply(GameObject& self) const;
};

// Places active children on a circle of `radius` around the centre: child i
// of n at startAngle + i * (maxAngle - minAngle) / n degrees
// (counter-clockwise, 0 = right).
class RadialLayout : public CloneableComponent<RadialLayout> {
 public:
  float radius = 100;
  float startAngle = 0;
  float minAngle = 0;
  float maxAngle = 360;
  const char* TypeName() const override { return "RadialLayout"; }
  void Apply(GameObject& self) const;
};

// Lays out active children top to bottom (sizes kept), for lists.
class VerticalLayoutGroup : public CloneableComponent<VerticalLayoutGroup> {
 public:
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0;
  bool fitContentHeight = true;  // grows the object's height to its children
  const char* TypeName() const override { return "VerticalLayoutGroup"; }
  void Apply(GameObject& self) const;
};

// A clipped view on a larger content object, moved by drag and wheel.
class ScrollRect : public CloneableComponent<ScrollRect>, public IDragHandler, public IScrollHandler {
 public:
  GameObject* content = nullptr;  // child whose anchored position scrolls
  bool horizontal = false;
  bool vertical = true;
  // Canvas pixels the content moves per wheel notch (about one row).
  float scrollSensitivity = 50;
  // (horizontal, vertical) normalized position after every drag or wheel move.
  Event<Vec2> onValueChanged;
  // 1 = top (vertical) / 0 = left (horizontal). A content that fits inside
  // the view has no range: setting does nothing.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  // Moves the content by a canvas-space delta along the enabled axes and
  // keeps it within its range (no elastic overshoot).
  void ScrollBy(Vec2 delta);
  void OnDrag(const PointerEventData& e, Vec2 delta) override;
  void OnScroll(const PointerEventData& e, Vec2 delta) override;
  void RemapObjects(const std::function<GameObject*(GameObject*)>& map) override;
  const char* TypeName() const override { return "ScrollRect"; }
};

class Slider : public CloneableComponent<Slider> {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  GameObject* fillRect = nullptr;  // child whose width shows the value
  Event<float> onValueChanged;
  // Clamps (and rounds for wholeNumbers), moves the fill and, when the value
  // changed, raises onValueChanged.
  void SetValue(float v);
  float normalizedValue() const;
  // The fill's right anchor follows the normalized value.
  void UpdateVisuals();
  void OnEnable() override;
  void RemapObjects(const std::function<GameObject*(GameObject*)>& map) override;
  const char* TypeName() const override { return "Slider"; }
};

class Toggle : public CloneableComponent<Toggle>, public IPointerClickHandler {
 public:
  bool isOn = false;
  bool interactable = true;
  GameObject* graphic = nullptr;  // shown when on
  Event<bool> onValueChanged;
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData& e) override;
  void OnEnable() override;
  void RemapObjects(const std::function<GameObject*(GameObject*)>& map) override;
  const char* TypeName() const override { return "Toggle"; }
};

// A particle effect placeholder: the renderer draws a burst of sparkles in
// `color` while it plays.
class ParticleEffect : public CloneableComponent<ParticleEffect> {
 public:
  Color color{1, 0.9f, 0.4f, 1};
  float duration = 1.0f;
  bool loop = false;
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float playTime() const { return playTime_; }
  void Update() override;
  const char* TypeName() const override { return "ParticleEffect"; }

 private:
  bool playing_ = false;
  float playTime_ = 0;
};

// Clips drawing and hit tests of the children to this rect.
class RectMask : public CloneableComponent<RectMask> {
 public:
  const char* TypeName() const override { return "RectMask"; }
};

}  // namespace engine
