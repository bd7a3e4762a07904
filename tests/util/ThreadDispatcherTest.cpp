/*
 * Posts callbacks to a dispatcher from the main thread and from others, then steps frames to see
 * when, where and in what order they run. Each test loads a scene before it posts, since that load
 * is what brings the dispatcher into being. Posting only queues an action; the next frame's drain
 * runs it on the main thread. The tests share the static instance and its queue, which outlive a
 * scene change but not an engine reset.
 */
#include <atomic>
#include <thread>

#include "engine/Fixture.h"
#include "platform/engine/Scene.h"
#include "util/ThreadDispatcher.h"

using namespace engine;
using orvel::utilities::ThreadDispatcher;
using gt_test::EngineTest;

TEST_F(EngineTest, DispatcherIsMadeAfterTheFirstSceneLoadAndKeepsOrderAcrossThreads) {
  EXPECT_EQ(ThreadDispatcher::s_instance, nullptr);
  Engine::Get().SetScene(std::make_unique<Scene>("Loader"));
  ASSERT_NE(ThreadDispatcher::s_instance, nullptr);
  EXPECT_EQ(scene().Find("ThreadDispatcher"), &ThreadDispatcher::s_instance->gameObject());

  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::pair<int, int>> ran;  // (producer, sequence), on the main thread only
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  std::vector<std::thread> producers;
  // The producers append nothing to the unlocked vector themselves; they only post actions that
  // do. The counter is atomic because a wrongly placed action would raise it from another thread.
  for (int p = 0; p < kThreads; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i)
        ThreadDispatcher::AddAction([&, p, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          ran.emplace_back(p, i);
        });
    });
  }
  // Joining first guarantees that all 4 * 500 = 2000 actions are queued before the single frame
  // that must run them.
  for (auto& t : producers) t.join();
  EXPECT_TRUE(ran.empty());  // nothing runs before the frame's drain
  Frames(1);
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(offMain.load(), 0);
  std::vector<int> next(kThreads, 0);
  // Producers may interleave freely: (0,0), (1,0), (0,1) passes, while (0,1) ahead of (0,0) fails,
  // because next[0] is still 0.
  for (const auto& [p, i] : ran) EXPECT_EQ(i, next[p]++) << "producer " << p;  // each producer's order kept
}

TEST_F(EngineTest, ActionsAddedDuringTheDrainRunInTheSameFrame) {
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  std::vector<std::string> order;
  ThreadDispatcher::AddAction([&] {
    order.push_back("first");
    ThreadDispatcher::AddAction([&] { order.push_back("added while draining"); });
  });
  ThreadDispatcher::AddAction([&] { throw std::runtime_error("sdk callback failed"); });
  ThreadDispatcher::AddAction([&] { order.push_back("after the failure"); });
  LogCapture log;
  Frames(1);
  // The nested action joins the back of the queue, behind the two already waiting, so it comes
  // last. The exception between them is logged and costs only its own action.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "after the failure", "added while draining"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sdk callback failed"));
  EXPECT_EQ(ThreadDispatcher::PendingCount(), 0u);
}

TEST_F(EngineTest, SecondDispatcherDestroysItsObjectAndTheFirstKeepsDraining) {
  Engine::Get().SetScene(std::make_unique<Scene>("Loader"));
  ThreadDispatcher* first = ThreadDispatcher::s_instance;
  auto later = std::make_unique<Scene>("Main");
  later->CreateRoot("Dispatcher2").AddComponent<ThreadDispatcher>();
  Engine::Get().SetScene(std::move(later));
  Frames(1);
  EXPECT_EQ(ThreadDispatcher::s_instance, first);
  EXPECT_EQ(scene().Find("Dispatcher2"), nullptr);
  EXPECT_NE(scene().Find("ThreadDispatcher"), nullptr);  // kept across the load
  bool ran = false;
  ThreadDispatcher::AddAction([&] { ran = true; });
  Frames(1);
  EXPECT_TRUE(ran);
}

// An action the old run posted must not run in the next one: a reset drops
// whatever is still queued, and the next run's actions run as usual.
TEST_F(EngineTest, ResetDropsTheActionsTheOldRunQueued) {
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  int oldRun = 0, newRun = 0;
  // Joined at once, so the count below surely sees one action from another thread and one from
  // this one.
  std::thread([&] { ThreadDispatcher::AddAction([&] { ++oldRun; }); }).join();
  ThreadDispatcher::AddAction([&] { ++oldRun; });
  ASSERT_EQ(ThreadDispatcher::PendingCount(), 2u);
  Engine::Get().Reset();
  EXPECT_EQ(ThreadDispatcher::PendingCount(), 0u);
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  ThreadDispatcher::AddAction([&] { ++newRun; });
  Frames(2);
  EXPECT_EQ(oldRun, 0);
  EXPECT_EQ(newRun, 1);
}
