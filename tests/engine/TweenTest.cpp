/*
 * Steps tweens through the engine in 0.25 s frames and compares the animated values with what the
 * elapsed time should give. The easing tests call Evaluate directly; the others create objects in
 * the fixture's scene, start tweens on them and let Frames advance the clock. Nothing moves
 * between the creation of a tween and the next Frames call, so a test can still change the object,
 * the handle or the time scale first. Tween::Count and counters raised in callbacks show that
 * tweens ended, and ended only once.
 */
#include "engine/Fixture.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"

using namespace engine;
using gt_test::EngineTest;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The loop casts integers to Ease, so it relies on InOutBounce being the last enumerator; a
  // curve declared after it would go untested.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const Ease ease = static_cast<Ease>(e);
    EXPECT_EQ(Evaluate(ease, 0), 0.0f) << e;
    EXPECT_EQ(Evaluate(ease, 1), 1.0f) << e;
    // Progress outside 0 to 1 is held at the ends: -0.5 gives 0 and 1.5 gives 1, also for curves
    // that overshoot in between.
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f) << e;
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f) << e;
    // The formulas meet their end points without a jump.
    EXPECT_NEAR(Evaluate(ease, 1e-4f), 0.0f, 0.02f) << e;  // circ curves are steep there
    // A circ curve lies about sqrt(0.0002) = 0.014 from its end at this distance, which is why the
    // tolerance is as wide as 0.02.
    EXPECT_NEAR(Evaluate(ease, 1 - 1e-4f), 1.0f, 0.02f) << e;
  }
}

TEST(Easing, KnownMidpoints) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
  // The sine ease is 1 - cos(t * pi / 2), so half time gives 1 - cos(pi / 4), about 0.293.
  EXPECT_NEAR(Evaluate(Ease::InSine, 0.5f), 1 - std::cos(3.14159265f / 4), 1e-6f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);   // dips below the start
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots the end
  // The first arc of the bounce is 7.5625 * t * t, which touches 1 at t = 1 / 2.75.
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5f);
}

TEST_F(EngineTest, TweenStartsAfterItsFrameTakesStartValueAfterDelayAndEndsExactly) {
  GameObject& obj = scene().CreateRoot("Obj");
  obj.rect().localScale = {0, 0, 0};
  bool done = false;
  std::vector<float> seen;
  Tween::Scale(obj, {1.3f, 1.3f, 1}, 1.0f)
      .SetDelay(0.5f)
      .SetOnUpdate([&](float v) { seen.push_back(v); })
      .SetOnComplete([&] { done = true; });
  obj.rect().localScale = {0.3f, 0.3f, 0.3f};  // changed before the tween begins
  Frames(2);  // the 0.5 s delay ends: the tween begins and takes its start value
  // The frame that ends the delay already calls the update callback once, with progress 0.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 0.0f);
  EXPECT_EQ(obj.rect().localScale, (Vec3{0.3f, 0.3f, 0.3f}));
  Frames(2);  // 0.5 s of the 1 s tween
  // One call at 0, then one for each of the two frames, at 0.25 and 0.5.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen[2], 0.5f);
  EXPECT_NEAR(obj.rect().localScale.x, 0.3f + (1.3f - 0.3f) * 0.5f, 1e-5f);
  EXPECT_FALSE(done);
  Frames(2);
  EXPECT_TRUE(done);
  // Compared exactly: the last step has to land on the target itself, not on a rounded
  // interpolation.
  EXPECT_EQ(obj.rect().localScale, (Vec3{1.3f, 1.3f, 1}));
  EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(EngineTest, TweenMadeDuringAFrameStartsWithTheNextFrame) {
  GameObject& obj = scene().CreateRoot("Obj");
  Frames(1);
  struct Maker : Component {
    GameObject* target = nullptr;
    void Update() override {
      // The exchange clears target, so Update makes a single tween; without it every later frame
      // would start another.
      if (target) Tween::MoveAnchoredX(*std::exchange(target, nullptr), 100, 1.0f);
    }
  };
  obj.AddComponent<Maker>().target = &obj;
  Frames(1);  // made in this frame's Update: no progress yet
  EXPECT_EQ(obj.rect().anchoredPosition.x, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(obj.rect().anchoredPosition.x, 25);
}

TEST_F(EngineTest, PingPongRepeatAndIgnoreTimeScale) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  int doneA = 0, doneB = 0;
  // One ping-pong is 0.5 s out and 0.5 s back. At half time scale that takes 2 s of real time,
  // which is the eight frames stepped below.
  Tween::MoveAnchoredX(a, 100, 0.5f).SetLoopPingPong(1).SetOnComplete([&] { ++doneA; });
  // SetRepeat(2) means two plays in all, so b completes after 1 s of real time, four frames.
  Tween::MoveAnchoredY(b, 100, 0.5f).SetRepeat(2).SetIgnoreTimeScale(true).SetOnComplete([&] { ++doneB; });
  Time::SetTimeScale(0.5f);
  Frames(2);  // a: 0.25 of 0.5 s scaled; b: 0.5 real: first play over
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 50);
  // The end of the first play does not count as completion; the callback waits for the last one.
  EXPECT_EQ(doneB, 0);
  Frames(2);  // a: at the far end; b: second play over
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 100);
  EXPECT_EQ(doneB, 1);
  EXPECT_EQ(b.rect().anchoredPosition.y, 100);
  Frames(2);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 50);  // on its way back
  Frames(2);
  EXPECT_EQ(a.rect().anchoredPosition.x, 0);  // back at the start, exactly
  EXPECT_EQ(doneA, 1);
}

TEST_F(EngineTest, CancelCallsNothingAndIsSafeFromAnOnComplete) {
  GameObject& obj = scene().CreateRoot("Obj");
  auto& img = obj.AddComponent<Image>();
  img.color = Color::White();
  int completions = 0;
  TweenHandle first = Tween::Alpha(obj, 0, 0.5f);
  first.SetOnComplete([&] {
    ++completions;
    // Panels cancel and tween the same property again from the callback.
    Tween::Cancel(obj);
    // This tween is made while the first one is still completing. It must outlive the Cancel just
    // before it and start from alpha 0, and the second completion below proves both.
    Tween::Alpha(obj, 1, 0.5f).SetOnComplete([&] { ++completions; });
  });
  Frames(2);
  EXPECT_EQ(completions, 1);
  // Still exactly 0, because the tween made in the callback makes no progress in the frame that
  // created it.
  EXPECT_EQ(img.color.a, 0);
  EXPECT_TRUE(Tween::IsTweening(obj));
  Frames(2);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(img.color.a, 1);

  bool delayed = false, valueSeen = false;
  TweenHandle h = Tween::DelayedCall(&obj, 0.5f, [&] { delayed = true; });
  Tween::DelayedCall(&obj, 0.5f, [&] { delayed = true; });
  Tween::Value(nullptr, 0, 1, 0.5f, [&](float) { valueSeen = true; });
  // One delayed call is cancelled through its handle and the other through its owner. Both would
  // set the same flag, so a false flag shows that neither ran.
  Tween::Cancel(h);
  EXPECT_FALSE(h.running());
  Tween::Cancel(obj);
  Frames(4);
  EXPECT_FALSE(delayed);
  EXPECT_TRUE(valueSeen);  // the ownerless value tween was not cancelled with the object
}

TEST_F(EngineTest, TweenOnADestroyedObjectEndsQuietly) {
  GameObject& obj = scene().CreateRoot("Obj");
  bool completed = false;
  Tween::Scale(obj, {2, 2, 2}, 1.0f).SetOnComplete([&] { completed = true; });
  Frames(1);
  GameObject::Destroy(&obj);
  // Six frames are more than the 0.75 s the tween had left, so a late completion would be noticed.
  Frames(6);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(EngineTest, PropertyTweensReachTheirTargets) {
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& o = canvas.CreateChild("O");
  auto& text = o.AddComponent<Text>();
  auto& group = o.AddComponent<CanvasGroup>();
  GameObject& p = canvas.CreateChild("P");
  GameObject& q = canvas.CreateChild("Q");
  Tween::Rotate(o, {0, 0, 90}, 0.5f);
  Tween::RotateAround(p, 2, -360, 0.5f);
  Tween::Size(o, {10, 20}, 0.5f);
  // The object carries both a Text and a CanvasGroup. The different alphas, 0.5 and 0.25, show
  // that each tween writes to its own component.
  Tween::ColorTo(o, Color{1, 0, 0, 0.5f}, 0.5f);
  Tween::AlphaCanvas(o, 0.25f, 0.5f);
  Tween::Move(p, {10, 10, 0}, 0.5f);
  Tween::MoveBezier(q, {Vec3{0, 0, 0}, Vec3{0, 50, 0}, Vec3{100, 50, 0}, Vec3{100, 0, 0}}, 0.5f);
  float value = -1;
  Tween::Value(&o, 3, 7, 0.5f, [&](float v) { value = v; });
  Frames(1);
  const Vec3 mid = q.rect().position();
  EXPECT_NEAR(mid.x, 50, 1e-3f);  // symmetric curve: half-way across at half time
  // At half time the two middle control points weigh 0.375 each, so y is 0.375 * 50 + 0.375 * 50 =
  // 37.5.
  EXPECT_NEAR(mid.y, 37.5f, 1e-3f);
  Frames(1);
  EXPECT_EQ(o.rect().localEulerAngles, (Vec3{0, 0, 90}));
  // The angle is kept as given, a full turn of -360, and is not wrapped round to 0.
  EXPECT_EQ(p.rect().localEulerAngles.z, -360);
  EXPECT_EQ(o.rect().size(), (Vec2{10, 20}));
  EXPECT_EQ(text.color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(group.alpha, 0.25f);
  EXPECT_NEAR(p.rect().position().x, 10, 1e-3f);
  EXPECT_NEAR(q.rect().position().x, 100, 1e-3f);
  EXPECT_EQ(value, 7);
}
