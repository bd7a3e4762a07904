/*
 * Checks in which frame a waiting routine resumes, and what becomes of it when it is stopped, its
 * owner is destroyed or its body throws. A body runs up to its first wait inside StartCoroutine,
 * so what it logs there carries the frame of that call; Frames then moves time on, and the logged
 * frame numbers or counters are compared with the expected ones. Routines started before the first
 * Frames call begin in frame 0, while those started from an Update begin in that Update's frame.
 * Many routines write to locals of the test through pointers or captured references, so those
 * locals must outlive the routine's last step.
 */
#include <memory>
#include <stdexcept>

#include "engine/Fixture.h"
#include "platform/engine/Routine.h"

using namespace engine;
using gt_test::EngineTest;
using gt_test::Host;

namespace {

Routine WaitNext(std::vector<int>* log) {
  log->push_back(Time::frameCount());
  co_await NextFrame{};
  log->push_back(Time::frameCount());
}
Routine WaitScaled(std::vector<int>* log, float s) {
  log->push_back(Time::frameCount());
  co_await WaitForSeconds(s);
  log->push_back(Time::frameCount());
}
Routine WaitReal(std::vector<int>* log, float s) {
  log->push_back(Time::frameCount());
  co_await WaitForSecondsRealtime(s);
  log->push_back(Time::frameCount());
}
Routine WaitCond(std::vector<int>* log, bool* flag, bool until) {
  log->push_back(Time::frameCount());
  // Both branches resume when *flag is true: WaitWhile gets the negated condition, so one routine
  // serves to test both kinds of wait.
  if (until) co_await WaitUntil([flag] { return *flag; });
  else co_await WaitWhile([flag] { return !*flag; });
  log->push_back(Time::frameCount());
}

// Starts `make` from an Update in frame 1 and reports the frames it logged.
class Starter : public Component {
 public:
  std::function<Routine()> make;
  void Update() override {
    // The exchange empties make before the routine starts, so the Updates of later frames find
    // nothing to start. A second start would add entries to the log and break the check for
    // exactly two.
    if (make) StartCoroutine(std::exchange(make, nullptr)());
  }
};

}  // namespace

TEST_F(EngineTest, EachWaitResumesInItsDocumentedFrame) {
  struct Case {
    const char* name;
    std::function<Routine(std::vector<int>*)> make;
    int resumeFrame;
  };
  // The expected frames follow from steps of 0.25 s, with the wait starting in frame 1. A wait of
  // 0.5 s takes two steps and resumes in frame 3; 0.6 s is not yet over after two steps, so it
  // takes a third and resumes in frame 4.
  const std::vector<Case> cases = {
      {"next frame", [](auto* l) { return WaitNext(l); }, 2},
      {"0.5 s scaled", [](auto* l) { return WaitScaled(l, 0.5f); }, 3},
      {"0 s scaled still a frame", [](auto* l) { return WaitScaled(l, 0); }, 2},
      {"0.6 s scaled rounds up", [](auto* l) { return WaitScaled(l, 0.6f); }, 4},
      {"0.5 s real", [](auto* l) { return WaitReal(l, 0.5f); }, 3},
  };
  for (const Case& c : cases) {
    // Frame counting starts again for each case; without this, log[0] would be 1 only in the first
    // one.
    Engine::Get().Reset();
    std::vector<int> log;
    Starter& s = scene().CreateRoot("S").AddComponent<Starter>();
    s.make = [&] { return c.make(&log); };
    Frames(6);
    ASSERT_EQ(log.size(), 2u) << c.name;
    EXPECT_EQ(log[0], 1) << c.name;  // first step inside the start call
    EXPECT_EQ(log[1], c.resumeFrame) << c.name;
  }
}

TEST_F(EngineTest, ScaledWaitStopsWithTimeScaleRealWaitDoesNot) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  std::vector<int> scaled, real;
  // The scale is set before either routine starts, so no scaled time passes at all. The real wait
  // of 0.5 s, begun in frame 0, still ends in frame 2.
  Time::SetTimeScale(0);
  h.StartCoroutine(WaitScaled(&scaled, 0.5f));
  h.StartCoroutine(WaitReal(&real, 0.5f));
  Frames(4);
  EXPECT_EQ(scaled.size(), 1u);
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(real[1], 2);
}

TEST_F(EngineTest, ConditionWaitsAreCheckedFromTheNextFrame) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  bool flag = true;  // already true: still waits for the next frame
  std::vector<int> a;
  h.StartCoroutine(WaitCond(&a, &flag, true));
  EXPECT_EQ(a.size(), 1u);
  Frames(1);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1], 1);
  flag = false;
  std::vector<int> b;
  // Started after frame 1. The flag stays false through frames 2 to 4 and is raised before frame
  // 5, which is where the wait ends.
  h.StartCoroutine(WaitCond(&b, &flag, false));  // waits while !flag
  Frames(3);
  EXPECT_EQ(b.size(), 1u);
  flag = true;
  Frames(1);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1], 5);
}

TEST_F(EngineTest, FixedStepWaitResumesInTheFixedPhase) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  std::vector<std::pair<int, bool>> seen;
  // The closure is a named local because the coroutine reaches its captures through the closure
  // object; a temporary lambda would be gone by the time the routine resumes.
  auto r = [&]() -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await WaitForFixedUpdate{};
      seen.emplace_back(Time::frameCount(), Time::inFixedStep());
    }
  };
  h.StartCoroutine(r());
  Frames(1, 0.01f);  // no fixed step due
  EXPECT_TRUE(seen.empty());
  // The 0.01 s left from the frame before counts too: 0.06 s in total gives three steps of 0.02 s,
  // one for each turn of the loop.
  Frames(1, 0.05f);  // 0.06 s: three fixed steps in this frame
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [frame, inFixed] : seen) {
    EXPECT_EQ(frame, 2);
    EXPECT_TRUE(inFixed);
  }
}

// Awaiting a child costs no frame of its own, neither on entry nor on return. The first child
// starts in frame 0 and ends in frame 2 after two NextFrame waits; the parent goes on in frame 2
// and starts the second child there, which ends in frame 4.
TEST_F(EngineTest, NestedRoutineRunsAtOnceAndResumesParentInTheSameFrame) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  std::vector<std::string> log;
  auto child = [&]() -> Routine {
    log.push_back("child start " + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    co_await NextFrame{};
    log.push_back("child end " + std::to_string(Time::frameCount()));
  };
  auto parent = [&]() -> Routine {
    log.push_back("parent start");
    co_await child();
    log.push_back("parent resumes " + std::to_string(Time::frameCount()));
    co_await child();  // a second child, started the same frame
    log.push_back("parent end " + std::to_string(Time::frameCount()));
  };
  h.StartCoroutine(parent());
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start 0"}));
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start 0", "child end 2", "parent resumes 2",
                                           "child start 2", "child end 4", "parent end 4"}));
}

TEST_F(EngineTest, AwaitingAHandleResumesInTheFrameTheTargetEnds) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  std::vector<int> targetLog;
  CoroutineHandle target = h.StartCoroutine(WaitScaled(&targetLog, 0.5f));
  int resumedAt = -1;
  auto waiter = [&]() -> Routine {
    co_await target;
    resumedAt = Time::frameCount();
  };
  h.StartCoroutine(waiter());
  Frames(3);
  EXPECT_EQ(resumedAt, 2);  // target resumed and ended in frame 2
  // An ended routine's handle does not make anyone wait.
  int immediate = -1;
  auto late = [&]() -> Routine {
    co_await target;
    immediate = Time::frameCount();
  };
  h.StartCoroutine(late());
  // Checked without another Frames call: the late waiter ran to its end inside StartCoroutine,
  // still in frame 3.
  EXPECT_EQ(immediate, 3);
}

TEST_F(EngineTest, StopByHandleAndOwnerDeathFreeTheWholeStack) {
  // Lives as a local in a coroutine's frame, so alive counts the frames not yet destroyed. Each
  // outer routine holds two, its own and the one of inner, which makes 4 for two routines.
  struct Probe {
    int* alive;
    explicit Probe(int* a) : alive(a) { ++*alive; }
    ~Probe() { --*alive; }
  };
  int alive = 0;
  int after = 0;
  auto inner = [&]() -> Routine {
    Probe p(&alive);
    // Far longer than the test runs, so the body could reach ++after only if stopping resumed it
    // instead of destroying it.
    co_await WaitForSeconds(100);
    ++after;
  };
  auto outer = [&]() -> Routine {
    Probe p(&alive);
    co_await inner();
    ++after;
  };
  GameObject& obj = scene().CreateRoot("H");
  Host& h = obj.AddComponent<Host>();
  CoroutineHandle a = h.StartCoroutine(outer());
  CoroutineHandle b = h.StartCoroutine(outer());
  EXPECT_EQ(alive, 4);
  a.Stop();
  EXPECT_FALSE(a.running());
  EXPECT_TRUE(b.running());
  EXPECT_EQ(alive, 2);
  GameObject::Destroy(&obj);
  // Destroy takes effect by the end of this frame, whereas Stop above freed its two probes at
  // once.
  Frames(1);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(EngineTest, RoutineMayStopItselfAndOthersStopIt) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  CoroutineHandle self;
  int steps = 0;
  auto r = [&]() -> Routine {
    for (;;) {
      ++steps;
      // Waits for the second step because the first runs inside StartCoroutine, before self has
      // been assigned. Stopping does not cut the running step short: the body goes on to the next
      // co_await and is not resumed from there, so steps stays at 2.
      if (steps == 2) self.Stop();
      co_await NextFrame{};
    }
  };
  self = h.StartCoroutine(r());
  Frames(5);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(self.running());
}

TEST_F(EngineTest, ExceptionInANestedFrameEndsTheRoutineWithAnError) {
  Host& h = scene().CreateRoot("Thrower").AddComponent<Host>();
  bool parentContinued = false;
  auto child = [&]() -> Routine {
    co_await NextFrame{};
    // Thrown in frame 1, when the scheduler resumes the child, not inside StartCoroutine. The
    // error ends the parent as well, and the log line names the object that owns the routine.
    throw std::runtime_error("bad data");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    parentContinued = true;
  };
  LogCapture log;
  CoroutineHandle handle = h.StartCoroutine(parent());
  Frames(2);
  EXPECT_FALSE(handle.running());
  EXPECT_FALSE(parentContinued);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad data"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Thrower'"));
}

TEST_F(EngineTest, StopAllCoroutinesOnlyTouchesItsOwnRoutines) {
  Host& a = scene().CreateRoot("A").AddComponent<Host>();
  Host& b = scene().CreateRoot("B").AddComponent<Host>();
  auto forever = []() -> Routine {
    for (;;) co_await NextFrame{};
  };
  CoroutineHandle ha = a.StartCoroutine(forever());
  CoroutineHandle hb = b.StartCoroutine(forever());
  b.StopCoroutine(ha);  // not b's: nothing happens
  EXPECT_TRUE(ha.running());
  a.StopAllCoroutines();
  EXPECT_FALSE(ha.running());
  EXPECT_TRUE(hb.running());
}

// A condition that holds a share of something keeps it only while the wait
// lasts: the share is given back once the routine resumes, also when the
// waiting routine was a nested one whose parent goes on to other waits, and
// nothing is given back twice.
TEST_F(EngineTest, AConditionsCapturesAreReleasedOnceWhenTheWaitEnds) {
  Host& h = scene().CreateRoot("H").AddComponent<Host>();
  auto flag = std::make_shared<bool>(false);
  std::weak_ptr<bool> seen = flag;
  // Captures nothing and takes its share as a parameter, so the share belongs to the coroutine's
  // frame and goes when that frame does.
  auto child = [](std::shared_ptr<bool> f) -> Routine {
    // A named awaitable lives in the child's frame beyond the co_await itself, so its copy of f
    // must be released exactly once when the child ends.
    WaitUntil raised([f] { return *f; });
    co_await raised;
  };
  int steps = 0;
  auto parent = [&](std::shared_ptr<bool> f) -> Routine {
    // The move leaves the parent's own f empty. With a copy, the parent would still hold a share
    // during its later waits and the count could not drop to 0.
    co_await child(std::move(f));
    ++steps;
    co_await NextFrame{};
    co_await WaitForSeconds(0.1f);
    ++steps;
  };
  h.StartCoroutine(parent(flag));
  Frames(2);
  EXPECT_GE(seen.use_count(), 2) << "the waiting condition holds a share";
  *flag = true;
  // The test gives up its own share only after setting the value through it; from here on, just
  // the routine keeps the bool alive.
  flag.reset();
  Frames(1);
  // The parent is past the child but still at its NextFrame wait, so the zero count below shows
  // that the share was released before the whole routine ended.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(seen.use_count(), 0) << "the ended wait gave its share back";
  Frames(10);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(seen.expired());
}
