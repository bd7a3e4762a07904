#include "engine/Fixture.h"
#include "util/CoroutineManager.h"

using namespace engine;
using namespace orvel::utilities;
using gt_test::EngineTest;
using gt_test::Host;

// Frames are 0.25 s unless a test says otherwise; a routine started outside a
// frame starts "in frame 0".

TEST_F(EngineTest, WaitForSecondsCountsTheStartFrameAndLastsAtLeastOneFrame) {
  struct Case {
    float duration;
    float step;
    int endFrame;
  };
  for (const Case c : {Case{0, 0.25f, 1}, Case{-1, 0.25f, 1}, Case{0.5f, 0.25f, 2}, Case{0.6f, 0.25f, 3}}) {
    Engine::Get().Reset();
    Frames(1, c.step);  // a frame has run: its step is counted at the start
    int ended = -1;
    auto r = [&]() -> Routine {
      co_await CoroutineManager::WaitForSecondsCoroutine(c.duration);
      ended = Time::frameCount();
    };
    StartCoroutine(r());
    Frames(6, c.step);
    EXPECT_EQ(ended, 1 + c.endFrame) << c.duration;
  }
}

TEST_F(EngineTest, DelayedInFramesRunsInsideStartForZeroFrames) {
  std::vector<int> at;
  StartCoroutine(CoroutineManager::RunDelayedInFramesCoroutine([&] { at.push_back(Time::frameCount()); }, 0));
  EXPECT_EQ(at, (std::vector<int>{0}));
  StartCoroutine(CoroutineManager::RunDelayedInFramesCoroutine([&] { at.push_back(Time::frameCount()); }));
  StartCoroutine(CoroutineManager::RunDelayedInFramesCoroutine([&] { at.push_back(Time::frameCount()); }, 3));
  EXPECT_EQ(at.size(), 1u);
  Frames(4);
  EXPECT_EQ(at, (std::vector<int>{0, 1, 3}));
}

TEST_F(EngineTest, LerpSeesZeroFirstAndExactlyOneOnce) {
  std::vector<float> seen;
  bool done = false;
  Frames(1);
  StartCoroutine(CoroutineManager::LerpCoroutine([&](float t) { seen.push_back(t); }, [&] { done = true; }, {}, {},
                                                 1.0f));
  Frames(5);
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_TRUE(done);
  // Zero duration: 1 and completion inside the start call.
  seen.clear();
  done = false;
  StartCoroutine(CoroutineManager::LerpCoroutine([&](float t) { seen.push_back(t); }, [&] { done = true; }, {}, {},
                                                 0));
  EXPECT_EQ(seen, (std::vector<float>{1}));
  EXPECT_TRUE(done);
  // No interpolation action: the error line, nothing else.
  LogCapture log;
  done = false;
  StartCoroutine(CoroutineManager::LerpCoroutine({}, [&] { done = true; }));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LerpCoroutine --> lerpAction cannot be null!"));
  EXPECT_FALSE(done);
}

TEST_F(EngineTest, LerpOnFixedStepsAdvancesByTheFixedStep) {
  Time::SetFixedDeltaTime(0.125f);
  std::vector<float> seen;
  StartCoroutine(CoroutineManager::LerpCoroutine([&](float t) { seen.push_back(t); }, {}, {}, {}, 0.5f, true));
  EXPECT_EQ(seen, (std::vector<float>{0}));
  Frames(1, 0.5f);  // four fixed steps in one frame
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(EngineTest, InterruptsFollowEachRoutinesRule) {
  bool stop = false;
  const Condition interrupt = [&] { return stop; };
  std::vector<std::string> log;
  StartCoroutine(CoroutineManager::LerpCoroutine([&](float t) { log.push_back("lerp " + std::to_string(t)); },
                                                 [&] { log.push_back("lerp done"); }, interrupt, {}, 10));
  StartCoroutine(CoroutineManager::RunInEveryUpdateForAWhileCoroutine(
      10, [] {}, [&] { log.push_back("every done"); }, interrupt));
  StartCoroutine(CoroutineManager::RunForeverInEveryUpdateCoroutine([] {}, [&] { log.push_back("forever done"); },
                                                                    interrupt));
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(10, [&] { log.push_back("delayed action"); }, interrupt));
  log.clear();
  stop = true;
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"lerp done", "forever done", "delayed action"}));
  EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(EngineTest, EveryUpdateForAWhileCallsOncePerFrameThenCompletes) {
  int calls = 0;
  int doneAt = -1;
  StartCoroutine(CoroutineManager::RunInEveryUpdateForAWhileCoroutine(
      0.5f, [&] { ++calls; }, [&] { doneAt = Time::frameCount(); }));
  EXPECT_EQ(calls, 1);  // first call inside the start call (frame 0 adds no time)
  Frames(4);
  EXPECT_EQ(calls, 3);   // frames 0, 1, 2: elapsed reaches 0.5 in frame 2
  EXPECT_EQ(doneAt, 3);  // and completes the frame after
}

TEST_F(EngineTest, PeriodicallyForAWhileWithFirstDelay) {
  std::vector<int> at;
  bool done = false;
  int doneAt = -1;
  Frames(1);
  StartCoroutine(CoroutineManager::RunPeriodicallyForAWhileCoroutine(
      1.0f, 0.5f, [&] { at.push_back(Time::frameCount()); }, 0.5f, [&] {
        done = true;
        doneAt = Time::frameCount();
      }));
  Frames(8);
  // The delay takes frames 1..3 (it does not count); then the action at once
  // and after every half second, and completion once a second has passed.
  EXPECT_EQ(at, (std::vector<int>{3, 5}));
  EXPECT_TRUE(done);
  EXPECT_EQ(doneAt, 7);

  // An interrupt during a period: the action once more, no completion.
  at.clear();
  done = false;
  bool stop = false;
  StartCoroutine(CoroutineManager::RunPeriodicallyForAWhileCoroutine(
      10, 1, [&] { at.push_back(Time::frameCount()); }, 0, [&] { done = true; }, [&] { return stop; }));
  Frames(1);
  stop = true;
  Frames(3);
  EXPECT_EQ(at, (std::vector<int>{9, 11}));
  EXPECT_FALSE(done);
}

TEST_F(EngineTest, UnscaledRetryRunsWhileTimeIsStopped) {
  bool scaled = false, unscaled = false;
  Time::SetTimeScale(0);
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(1, [&] { scaled = true; }));
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(1, [&] { unscaled = true; }, {},
                                                       TimeHelper::UnscaledDeltaTimeFunc()));
  Frames(6);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(unscaled);
}

TEST_F(EngineTest, OwnerOrSharedHostRule) {
  EXPECT_EQ(CoroutineManager::instance, nullptr);
  GameObject& obj = scene().CreateRoot("Adapter");
  Host& owner = obj.AddComponent<Host>();
  bool ran = false;
  CoroutineHandle h = StartCoroutine(CoroutineManager::RunDelayedCoroutine(0.5f, [&] { ran = true; }), &owner);
  EXPECT_EQ(RoutineRunner::OwnerOf(h), &owner);
  EXPECT_EQ(CoroutineManager::instance, nullptr);  // no host needed
  GameObject::Destroy(&obj);
  Frames(4);
  EXPECT_FALSE(ran);  // died with its owner

  // An owner that is already destroyed: the shared host takes the routine.
  GameObject& obj2 = scene().CreateRoot("Adapter2");
  Host& gone = obj2.AddComponent<Host>();
  GameObject::Destroy(&obj2);
  h = StartCoroutine(CoroutineManager::RunDelayedCoroutine(0.5f, [&] { ran = true; }), &gone);
  ASSERT_NE(CoroutineManager::instance, nullptr);
  EXPECT_EQ(scene().Find("CoroutineManager"), &CoroutineManager::instance->gameObject());
  EXPECT_EQ(RoutineRunner::OwnerOf(h), CoroutineManager::instance);
  StopCoroutine(h, &gone);  // owner gone: stopped on the host
  Frames(4);
  EXPECT_FALSE(ran);

  // A second host destroys itself; the first stays.
  CoroutineManager* first = CoroutineManager::instance;
  scene().CreateRoot("Another").AddComponent<CoroutineManager>();
  Frames(1);
  EXPECT_EQ(CoroutineManager::instance, first);
  EXPECT_EQ(scene().Find("Another"), nullptr);
}

TEST_F(EngineTest, NoHostAfterQuitting) {
  StartCoroutine(CoroutineManager::WaitForFramesCoroutine(5));
  ASSERT_NE(CoroutineManager::instance, nullptr);
  Engine::Get().Quit();
  EXPECT_TRUE(CoroutineManager::isQuitting);
  EXPECT_EQ(CoroutineManager::Instance(), nullptr);
  LogCapture log;
  EXPECT_FALSE(StartCoroutine(CoroutineManager::WaitForFramesCoroutine(5)));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  Engine::Get().Reset();
  EXPECT_FALSE(CoroutineManager::isQuitting);
  EXPECT_NE(CoroutineManager::Instance(), nullptr);
}
