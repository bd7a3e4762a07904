#include <string>
#include <vector>

#include "engine/Fixture.h"
#include "platform/engine/Tween.h"
#include "platform/engine/TweenSequence.h"

using namespace engine;
using gt_test::EngineTest;

// Frames are 0.25 s (the fixture's step); a sequence made between frames
// starts with the next one.

TEST_F(EngineTest, SequencePlaysAppendedStepsInTurnAndJoinedStepsTogether) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  GameObject& c = scene().CreateRoot("C");
  std::vector<std::string> calls;
  int completions = 0;
  Sequence seq = Sequence::Create();
  seq.Append(Tween::MoveAnchoredX(a, 100, 1.0f))
      .AppendCallback([&] { calls.push_back("a landed at " + std::to_string(static_cast<int>(a.rect().anchoredPosition.x))); })
      .Append(Tween::MoveAnchoredX(b, 100, 0.5f))
      .Join(Tween::MoveAnchoredX(c, 100, 0.5f).SetDelay(0.25f))  // joins b: starts with it, ends later
      .AppendInterval(0.5f)
      .AppendCallback([&] { calls.push_back("end"); })
      .SetOnComplete([&] { ++completions; });
  EXPECT_FLOAT_EQ(seq.duration(), 1.0f + 0.75f + 0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 25);
  Frames(1);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 50);
  EXPECT_EQ(b.rect().anchoredPosition.x, 0);  // waits for a
  Frames(2);  // a is at its end exactly
  EXPECT_EQ(a.rect().anchoredPosition.x, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"a landed at 100"}));
  EXPECT_EQ(b.rect().anchoredPosition.x, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(b.rect().anchoredPosition.x, 50);
  EXPECT_EQ(c.rect().anchoredPosition.x, 0);  // its delay
  Frames(1);
  EXPECT_EQ(b.rect().anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(c.rect().anchoredPosition.x, 50);
  Frames(1);
  EXPECT_EQ(c.rect().anchoredPosition.x, 100);
  EXPECT_EQ(calls.size(), 1u);  // the interval runs
  EXPECT_TRUE(seq.running());
  Frames(2);
  EXPECT_EQ(calls.back(), "end");
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(seq.running());
  Frames(4);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Sequence::Count(), 0u);
  EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(EngineTest, SequenceInsertsAtTimesAndCarriesLeftoverTimeIntoTheNextStep) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  std::vector<float> callAt;  // a's place when each callback ran
  Sequence seq = Sequence::Create();
  seq.Append(Tween::MoveAnchoredX(a, 30, 0.3f))
      .Append(Tween::MoveAnchoredX(b, 100, 1.0f))
      .Insert(0.1f, Tween::Scale(a, {2, 2, 2}, 0.2f))
      .InsertCallback(0.5f, [&] { callAt.push_back(b.rect().anchoredPosition.x); })
      .InsertCallback(0, [&] { callAt.push_back(-1); });
  Frames(1);  // 0.25 s
  ASSERT_EQ(callAt, (std::vector<float>{-1}));
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 25);
  EXPECT_FLOAT_EQ(a.rect().localScale.x, 1.75f);  // 0.15 of its 0.2 s
  Frames(1);  // 0.5 s: a ended at 0.3; b has had the 0.2 s left of this frame
  EXPECT_EQ(a.rect().anchoredPosition.x, 30);
  EXPECT_EQ(a.rect().localScale, (Vec3{2, 2, 2}));
  EXPECT_NEAR(b.rect().anchoredPosition.x, 20, 1e-3f);
  ASSERT_EQ(callAt.size(), 2u);
  EXPECT_NEAR(callAt[1], 20, 1e-3f);  // the callback at 0.5 runs after the steps placed before it
  Frames(4);
  EXPECT_EQ(b.rect().anchoredPosition.x, 100);
  EXPECT_FALSE(seq.running());
}

TEST_F(EngineTest, KillingASequenceStopsItWhereItIsAndCallsOnlyItsKillCallback) {
  GameObject& a = scene().CreateRoot("A");
  int completed = 0, killed = 0, later = 0;
  Sequence seq = Sequence::Create();
  seq.Append(Tween::MoveAnchoredX(a, 100, 1.0f).SetOnComplete([&] { ++later; }))
      .AppendCallback([&] { ++later; })
      .SetOnComplete([&] { ++completed; })
      .SetOnKill([&] { ++killed; });
  Frames(2);
  seq.Kill();
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(seq.running());
  Frames(6);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 50);  // stays where it was
  EXPECT_EQ(later, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tween::Count(), 0u);
  seq.Kill();  // again: nothing
  EXPECT_EQ(killed, 1);

  // A finished sequence is not killed afterwards.
  Sequence done = Sequence::Create();
  done.AppendInterval(0.25f).SetOnKill([&] { ++killed; }).SetOnComplete([&] { ++completed; });
  Frames(2);
  done.Kill();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(killed, 1);
}

TEST_F(EngineTest, ABoundSequenceIsKilledWithItsObject) {
  GameObject& cell = scene().CreateRoot("Cell");
  GameObject& letter = scene().CreateRoot("Letter");
  GameObject& other = scene().CreateRoot("Other");
  std::vector<std::string> j;
  auto make = [&](const std::string& name, GameObject& bound) {
    return Sequence::Create()
        .Append(Tween::MoveAnchoredX(letter, 100, 1.0f))
        .AppendCallback([&j, name] { j.push_back(name + " arrived"); })
        .BindTo(bound)
        .SetOnKill([&j, name] { j.push_back(name + " killed"); })
        .SetOnComplete([&j, name] { j.push_back(name + " done"); });
  };
  make("destroyed", cell);
  make("by object", other);
  Sequence unbound = Sequence::Create().AppendInterval(1.0f).SetOnComplete([&] { j.push_back("unbound done"); });
  Frames(2);
  Sequence::Kill(other);  // at once
  EXPECT_EQ(j, (std::vector<std::string>{"by object killed"}));
  GameObject::Destroy(&cell);
  Frames(1);  // noticed in the next tween phase
  EXPECT_EQ(j, (std::vector<std::string>{"by object killed", "destroyed killed"}));
  Frames(4);
  EXPECT_EQ(j.back(), "unbound done");
  EXPECT_EQ(j.size(), 3u);
  EXPECT_FALSE(unbound.running());

  // Bound to a component: killed when the component goes.
  auto& host = other.AddComponent<gt_test::Host>();
  bool killed = false;
  Sequence::Create().AppendInterval(1.0f).BindTo(host).SetOnKill([&] { killed = true; });
  Frames(1);
  GameObject::Destroy(&host);
  Frames(1);
  EXPECT_TRUE(killed);
}

TEST_F(EngineTest, SequenceRunsOnScaledTimeUnlessTold) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  Sequence::Create().Append(Tween::MoveAnchoredX(a, 100, 1.0f));
  // The sequence's clock counts, not the tween's own setting.
  Sequence::Create().Append(Tween::MoveAnchoredX(b, 100, 1.0f).SetIgnoreTimeScale(false)).SetIgnoreTimeScale(true);
  Time::SetTimeScale(0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 25);
  EXPECT_FLOAT_EQ(b.rect().anchoredPosition.x, 50);
  Time::SetTimeScale(0);
  Frames(2);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 25);
  EXPECT_EQ(b.rect().anchoredPosition.x, 100);
}

TEST_F(EngineTest, SequencesInsideSequences) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  std::vector<std::string> j;
  // Two letters side by side, each its own sequence; the second is bound to
  // a cell that goes, and the parent plays on without it.
  GameObject& cell = scene().CreateRoot("Cell");
  Sequence first = Sequence::Create()
                       .AppendInterval(0.25f)
                       .Append(Tween::MoveAnchoredX(a, 100, 0.5f))
                       .SetOnComplete([&] { j.push_back("first done"); })
                       .SetOnKill([&] { j.push_back("first killed"); });
  Sequence second = Sequence::Create()
                        .Append(Tween::MoveAnchoredX(b, 100, 1.0f))
                        .BindTo(cell)
                        .SetOnKill([&] { j.push_back("second killed"); });
  Sequence parent = Sequence::Create()
                        .Append(first)
                        .Join(second)
                        .AppendCallback([&] { j.push_back("parent's last step"); })
                        .SetOnComplete([&] { j.push_back("parent done"); });
  EXPECT_FLOAT_EQ(parent.duration(), 1.0f);
  EXPECT_EQ(Sequence::Count(), 3u);
  Frames(2);
  EXPECT_FLOAT_EQ(a.rect().anchoredPosition.x, 50);
  EXPECT_FLOAT_EQ(b.rect().anchoredPosition.x, 50);
  GameObject::Destroy(&cell);
  Frames(1);
  EXPECT_EQ(a.rect().anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(b.rect().anchoredPosition.x, 50);
  EXPECT_EQ(j, (std::vector<std::string>{"first done", "second killed"}));
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"first done", "second killed", "parent's last step", "parent done"}));

  // A parent that is killed kills what is inside it, kill callbacks inside first.
  j.clear();
  Sequence inner = Sequence::Create().AppendInterval(1.0f).SetOnKill([&] { j.push_back("inner killed"); });
  Sequence outer = Sequence::Create().Append(inner).SetOnKill([&] { j.push_back("outer killed"); });
  Frames(2);
  outer.Kill();
  EXPECT_EQ(j, (std::vector<std::string>{"inner killed", "outer killed"}));
  EXPECT_FALSE(inner.running());
  EXPECT_EQ(Sequence::Count(), 0u);
}

TEST_F(EngineTest, SequenceStepsThatGoOnTheirOwnAndStepsAddedLate) {
  GameObject& a = scene().CreateRoot("A");
  GameObject& b = scene().CreateRoot("B");
  bool done = false;
  Sequence seq = Sequence::Create()
                     .Append(Tween::MoveAnchoredX(a, 100, 1.0f))
                     .Append(Tween::MoveAnchoredX(b, 100, 0.5f))
                     .SetOnComplete([&] { done = true; });
  Frames(2);
  GameObject::Destroy(&a);  // its tween is over; the timeline goes on
  Frames(1);
  seq.AppendCallback([] { FAIL() << "a step added after the start ran"; });
  Frames(4);
  EXPECT_EQ(b.rect().anchoredPosition.x, 100);
  EXPECT_TRUE(done);

  // A tween cancelled on its own is over too; an endless loop plays once.
  GameObject& c = scene().CreateRoot("C");
  done = false;
  TweenHandle pulse = Tween::Scale(c, {2, 2, 2}, 0.25f).SetLoopPingPong();
  Sequence::Create()
      .Append(pulse)
      .Append(Tween::MoveAnchoredX(c, 100, 1.0f))
      .AppendCallback([&] { done = true; });
  Frames(3);
  EXPECT_EQ(c.rect().localScale, (Vec3{1, 1, 1}));  // there and back once
  EXPECT_FLOAT_EQ(c.rect().anchoredPosition.x, 25);
  Tween::Cancel(c);
  Frames(1);
  EXPECT_FALSE(done);  // the timeline keeps its times
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(c.rect().anchoredPosition.x, 25);
}

TEST_F(EngineTest, CurveMoveTakesItsControlPointsInTheStandardOrder) {
  GameObject& q = scene().CreateRoot("Q");
  // start, the control the curve leaves towards, the control it arrives from, end
  Tween::MoveBezier(q, {Vec3{0, 0, 0}, Vec3{0, 300, 0}, Vec3{300, 0, 0}, Vec3{300, 300, 0}}, 1.0f);
  Frames(1);  // 0.25 of the way: still heading up, towards the first control point
  const Vec3 early = q.rect().position();
  EXPECT_NEAR(early.x, 300 * 3 * 0.25f * 0.25f * 0.75f + 300 * 0.25f * 0.25f * 0.25f, 1e-2f);
  EXPECT_NEAR(early.y, 300 * 3 * 0.75f * 0.75f * 0.25f + 300 * 0.25f * 0.25f * 0.25f, 1e-2f);
  EXPECT_GT(early.y, early.x);
}

TEST_F(EngineTest, OneGenericPropertyTween) {
  GameObject& o = scene().CreateRoot("O");
  Color seen{0, 0, 0, 0};
  Color property{0, 0, 0, 1};
  Tween::To<Color>(
      &o, [&] { return property; }, [&](const Color& c) { seen = c; }, Color{1, 0.5f, 0, 0}, 0.5f);
  float relative = 10;
  Tween::To<float>(
      nullptr, [&] { return relative; }, [&](const float& v) { relative = v; }, 5, 0.5f)
      .SetRelative();
  Frames(1);
  EXPECT_FLOAT_EQ(seen.r, 0.5f);
  EXPECT_FLOAT_EQ(seen.a, 0.5f);
  EXPECT_FLOAT_EQ(relative, 12.5f);
  Frames(1);
  EXPECT_EQ(seen, (Color{1, 0.5f, 0, 0}));
  EXPECT_EQ(relative, 15);
  // Destroyed object: the setter is not called again.
  seen = Color::Clear();
  Tween::To<Color>(&o, {}, [&](const Color& c) { seen = c; }, Color::White(), 1.0f);
  GameObject::Destroy(&o);
  Frames(3);
  EXPECT_EQ(seen, Color::Clear());
}

TEST_F(EngineTest, CancellingAnObjectsTweensKillsTheSequencesBoundToIt) {
  GameObject& panel = scene().CreateRoot("Panel");
  GameObject& other = scene().CreateRoot("Other");
  int killed = 0, legs = 0;
  auto shake = [&] {
    return Sequence::Create()
        .Append(Tween::MoveAnchoredX(panel, -10, 0.25f))
        .AppendCallback([&] { ++legs; })
        .Append(Tween::MoveAnchoredX(panel, 10, 0.25f))
        .AppendCallback([&] { ++legs; })
        .BindTo(panel)
        .SetOnKill([&] { ++killed; });
  };
  shake();
  Sequence::Create().Append(Tween::Scale(other, {2, 2, 2}, 0.5f)).BindTo(other);
  Frames(1);
  EXPECT_EQ(legs, 1);
  Tween::Cancel(panel);  // the first shake stops here; a new one starts
  EXPECT_EQ(killed, 1);
  shake();
  Frames(4);
  EXPECT_EQ(legs, 3);
  EXPECT_EQ(panel.rect().anchoredPosition.x, 10);
  EXPECT_EQ(other.rect().localScale, (Vec3{2, 2, 2}));  // not touched by the other object's cancel
}
