/*
 * Checks the UI components by building small object trees in the fixture's scene, setting
 * component fields directly and comparing the resulting rects, values and events with hand-worked
 * numbers. Layout groups place their children during a frame, so those tests step one before
 * reading positions. Toggle, slider and scroll setters act at once and are read back without a
 * frame. Pointer and wheel input goes in through Input, and its effect is read after the next
 * frame. Text and canvas group queries are answered straight from the current fields.
 */
#include <vector>

#include "engine/Fixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"

using namespace engine;
using gt_test::EngineTest;

TEST_F(EngineTest, GridLayoutPlacesActiveChildrenRowByRow) {
  GameObject& grid = scene().CreateRoot("Grid");
  grid.rect().sizeDelta = {300, 300};
  auto& g = grid.AddComponent<GridLayoutGroup>();
  g.constraintCount = 2;
  g.cellSize = {100, 50};
  g.spacing = {10, 5};
  g.childAlignment = TextAnchor::UpperCenter;
  for (const char* n : {"0", "1", "hidden", "2"}) grid.CreateChild(n);
  grid.Find("hidden")->SetActive(false);
  Frames(1);  // the layout phase places them
  // Offset from the grid's own position, so the expected numbers don't depend on where the root
  // sits.
  const auto local = [&](const char* n) {
    const Vec3 w = grid.Find(n)->rect().position();
    return Vec2{w.x, w.y} - grid.rect().position().xy();
  };
  // Block of 2 columns = 210 wide, centred: left edge at -105; top edge at 150.
  EXPECT_EQ(local("0"), (Vec2{-55, 125}));
  EXPECT_EQ(local("1"), (Vec2{55, 125}));
  // The inactive child takes no cell, so "2" gets the third slot: first column, one row down, 125
  // - (50 + 5) = 70.
  EXPECT_EQ(local("2"), (Vec2{-55, 70}));
  EXPECT_EQ(grid.Find("2")->rect().size(), (Vec2{100, 50}));
}

TEST_F(EngineTest, RadialAndVerticalLayouts) {
  GameObject& wheel = scene().CreateRoot("Wheel");
  auto& radial = wheel.AddComponent<RadialLayout>();
  // Four children share the full circle in 90 degree steps, counter-clockwise from the start
  // angle: L0 at 90 degrees is (0, 100), L1 at 180 degrees is (-100, 0).
  radial.radius = 100;
  radial.startAngle = 90;
  for (int i = 0; i < 4; ++i) wheel.CreateChild("L" + std::to_string(i));
  GameObject& list = scene().CreateRoot("List");
  // With the pivot at the top edge, the rows' expected offsets are measured downwards from the top
  // of the list.
  list.rect().pivot = {0.5f, 1};
  auto& v = list.AddComponent<VerticalLayoutGroup>();
  v.spacing = 10;
  v.paddingTop = 5;
  list.CreateChild("Row").rect().sizeDelta = {50, 40};
  list.CreateChild("Row2").rect().sizeDelta = {50, 20};
  Frames(1);
  EXPECT_NEAR(wheel.Find("L0")->rect().anchoredPosition.x, 0, 1e-4f);
  EXPECT_NEAR(wheel.Find("L0")->rect().anchoredPosition.y, 100, 1e-4f);
  EXPECT_NEAR(wheel.Find("L1")->rect().anchoredPosition.x, -100, 1e-4f);
  // The list takes its height from its rows: top padding, both heights and one gap make 75.
  EXPECT_FLOAT_EQ(list.rect().size().y, 5 + 40 + 10 + 20);
  // Row centres: 5 + 40 / 2 = 25 down for the first, 5 + 40 + 10 + 20 / 2 = 65 for the second.
  EXPECT_FLOAT_EQ(list.Find("Row")->rect().anchoredPosition.y, -25);
  EXPECT_FLOAT_EQ(list.Find("Row2")->rect().anchoredPosition.y, -65);
}

TEST_F(EngineTest, ToggleAndSlider) {
  GameObject& t = scene().CreateRoot("Toggle");
  GameObject& check = t.CreateChild("Check");
  auto& toggle = t.AddComponent<Toggle>();
  toggle.graphic = &check;
  std::vector<bool> changes;
  toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  toggle.OnPointerClick({});
  EXPECT_TRUE(toggle.isOn);
  EXPECT_TRUE(check.activeSelf());
  toggle.SetIsOn(true);  // no change, no event
  toggle.interactable = false;
  toggle.OnPointerClick({});
  // Only the first click is recorded; the click on the non-interactable toggle changes nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true}));

  GameObject& s = scene().CreateRoot("Slider");
  GameObject& fill = s.CreateChild("Fill");
  auto& slider = s.AddComponent<Slider>();
  slider.fillRect = &fill;
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  std::vector<float> values;
  slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider.SetValue(3.6f);
  slider.SetValue(42);
  slider.SetValue(10);
  // 3.6 is rounded to 4 because of wholeNumbers, and 42 is clamped to 10. Setting 10 again is no
  // change, so there is no third event.
  EXPECT_EQ(values, (std::vector<float>{4, 10}));
  EXPECT_FLOAT_EQ(fill.rect().anchorMax.x, 1);
  slider.SetValue(5);
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.5f);
  // The fill follows the value through its right anchor: 5 of 0..10 puts it at half the width.
  EXPECT_FLOAT_EQ(fill.rect().anchorMax.x, 0.5f);
}

TEST_F(EngineTest, ScrollRectDragsWithinItsRange) {
  GameObject& view = scene().CreateRoot("View");
  view.rect().sizeDelta = {200, 200};
  view.AddComponent<Image>();
  GameObject& content = view.CreateChild("Content");
  // Anchored and pivoted at the top, the content has y = 0 when its top meets the view's top. It
  // can move up by 600 - 200 = 400, so normalized 1 is y = 0 and normalized 0 is y = 400.
  content.rect().anchorMin = content.rect().anchorMax = {0.5f, 1};
  content.rect().pivot = {0.5f, 1};
  content.rect().sizeDelta = {200, 600};
  auto& scroll = view.AddComponent<ScrollRect>();
  scroll.content = &content;
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);  // top
  scroll.SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content.rect().anchoredPosition.y, 400);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
  scroll.SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(content.rect().anchoredPosition.y, 200);
  // Dragging down by 100 moves the content down and shows what is above.
  const Vec2 centre = view.rect().position().xy();
  Input::PointerDown(centre);
  Input::PointerMove(centre + Vec2{0, -100});
  Frames(1);
  EXPECT_FLOAT_EQ(content.rect().anchoredPosition.y, 100);
  // From y = 100 this would carry the content far below 0, so the range stops it at the top.
  Input::PointerMove(centre + Vec2{0, -1000});  // far past the top
  Input::PointerUp(centre + Vec2{0, -1000});
  Frames(1);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
  EXPECT_NEAR(content.rect().anchoredPosition.y, 0, 1e-3f);
}

// The wheel gives notches; the view turns them into distance once and keeps
// the content within its range. A content shorter than its view has no
// range: neither the wheel nor a drag moves it.
TEST_F(EngineTest, ScrollRectWheelNotchesStayInRange) {
  struct Case {
    const char* what;
    float contentHeight;
    std::vector<float> notches;  // wheel turns, up positive
    float wantY;                 // the content's anchored position after them
  } cases[] = {
      {"one notch down", 600, {-1}, 50},
      {"a smooth wheel's fraction", 600, {-0.25f}, 12.5f},
      {"down and back up", 600, {-1, 1}, 0},
      {"past the bottom", 600, {-100}, 400},
      {"past the top", 600, {3}, 0},
      {"shorter than the view", 150, {-1}, 0},
      {"shorter, up", 150, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& view = scene().CreateRoot(c.what);
    view.rect().sizeDelta = {200, 200};
    view.AddComponent<Image>();
    GameObject& content = view.CreateChild("Content");
    content.rect().anchorMin = content.rect().anchorMax = {0.5f, 1};
    content.rect().pivot = {0.5f, 1};
    content.rect().sizeDelta = {200, c.contentHeight};
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.content = &content;
    EXPECT_FLOAT_EQ(scroll.scrollSensitivity, 50);
    for (float n : c.notches) {
      Input::Scroll(view.rect().position().xy(), {0, n});
      Frames(1);
    }
    EXPECT_NEAR(content.rect().anchoredPosition.y, c.wantY, 1e-3f);
    // A drag upwards would raise y if there were any range; here it must stay at 0.
    if (c.contentHeight < 200) {
      const Vec2 centre = view.rect().position().xy();
      Input::PointerDown(centre);
      Input::PointerMove(centre + Vec2{0, 80});
      Input::PointerUp(centre + Vec2{0, 80});
      Frames(1);
      EXPECT_NEAR(content.rect().anchoredPosition.y, 0, 1e-3f) << "dragged";
    }
    // The views of all cases share one scene and the same place, so the finished one is switched
    // off to keep it out of the next case's input.
    view.SetActive(false);
  }
}

TEST_F(EngineTest, TextPlainTextAndLinks) {
  GameObject& obj = scene().CreateRoot("Text");
  obj.rect().sizeDelta = {400, 40};
  auto& t = obj.AddComponent<Text>();
  t.fontSize = 20;  // 11 px a character with the estimating measurer
  t.alignment = TextAnchor::MiddleLeft;
  // The last "<" opens no tag and has to survive as plain text.
  t.text = "<b>Read</b> <color=#FF0000FF>the</color> <link=terms>terms</link> < 3";
  EXPECT_EQ(t.PlainText(), "Read the terms < 3");
  // The text is left-aligned in a rect 400 wide, so its first character starts 200 left of the
  // centre.
  const Vec2 left = obj.rect().position().xy() - Vec2{200, 0};
  EXPECT_EQ(t.LinkAt(left + Vec2{11 * 9 + 5, 0}), "terms");  // inside "terms" (chars 9..13)
  EXPECT_EQ(t.LinkAt(left + Vec2{11 * 2, 0}), "");
  EXPECT_EQ(t.LinkAt(left + Vec2{11 * 9 + 5, 30}), "");       // above the line
  t.richText = false;
  EXPECT_EQ(t.PlainText(), t.text);
  // Five characters of 11 px each: the two-byte "é" counts once, where counting bytes would give
  // 66.
  EXPECT_FLOAT_EQ(GetTextMeasurer().Measure("héllo", 20, false).x, 55);
}

TEST_F(EngineTest, ParticleEffectPlaysForItsDuration) {
  auto& fx = scene().CreateRoot("Fx").AddComponent<ParticleEffect>();
  fx.duration = 0.5f;
  Frames(1);
  fx.Play();
  Frames(1);
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_FLOAT_EQ(fx.playTime(), 0.25f);
  // The second 0.25 s frame brings the play time to the 0.5 s duration, and reaching it ends the
  // effect.
  Frames(1);
  EXPECT_FALSE(fx.isPlaying());
}

TEST_F(EngineTest, CanvasGroupRules) {
  GameObject& root = scene().CreateRoot("Root");
  GameObject& mid = root.CreateChild("Mid");
  GameObject& leaf = mid.CreateChild("Leaf");
  auto& g1 = root.AddComponent<CanvasGroup>();
  auto& g2 = mid.AddComponent<CanvasGroup>();
  g1.alpha = 0.5f;
  g2.alpha = 0.5f;
  g1.interactable = false;
  // Alphas multiply up the tree, 0.5 * 0.5, and one non-interactable ancestor is enough to refuse
  // interaction.
  EXPECT_FLOAT_EQ(EffectiveAlpha(leaf), 0.25f);
  EXPECT_FALSE(GroupsAllowInteraction(leaf));
  // Cuts the leaf off from the root's group: only Mid's alpha counts, and the root's interactable
  // = false no longer reaches it.
  g2.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(EffectiveAlpha(leaf), 0.5f);
  EXPECT_TRUE(GroupsAllowInteraction(leaf));
  // Once disabled, Mid's group also stops shielding the leaf from the root, so the 0.5 below is
  // the root's alpha and no longer Mid's.
  g2.SetEnabled(false);
  EXPECT_FLOAT_EQ(EffectiveAlpha(leaf), 0.5f);  // a disabled group counts for nothing
  EXPECT_TRUE(GroupsBlockRaycasts(leaf));
}
