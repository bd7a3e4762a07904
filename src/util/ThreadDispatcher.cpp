#include "util/ThreadDispatcher.h"

#include <deque>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace orvel::utilities {

ThreadDispatcher* ThreadDispatcher::s_instance = nullptr;

namespace {

struct InvokeQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> actions;
};

// Made on first use and never destroyed: producer threads may still post
// while the process ends.
InvokeQueue& Queue() {
  static InvokeQueue* queue = new InvokeQueue();
  return *queue;
}

engine::Ref<ThreadDispatcher> g_registeredDispatcher;
bool g_initDone = false;

bool Registered() { return ThreadDispatcher::s_instance && g_registeredDispatcher.get() == ThreadDispatcher::s_instance; }

// After the first scene load the dispatcher makes itself; an engine reset
// starts that over and drops what the old run queued, so that no callback of
// the old run executes in the new one.
const bool g_hooks = [] {
  engine::Engine& e = engine::Engine::Get();
  e.AddSceneLoadedHook([](engine::Scene&) {
    if (g_initDone) return;
    g_initDone = true;
    ThreadDispatcher::Init();
  });
  e.OnNewRun(engine::LongLived::MainThreadQueue, [] {
    {
      InvokeQueue& q = Queue();
      std::lock_guard lock(q.mutex);
      q.actions.clear();
    }
    g_initDone = false;
    ThreadDispatcher::s_instance = nullptr;
    g_registeredDispatcher = nullptr;
  });
  return true;
}();

}  // namespace

void ThreadDispatcher::AddAction(std::function<void()> action) {
  InvokeQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.actions.push_back(std::move(action));
}

std::size_t ThreadDispatcher::PendingCount() {
  InvokeQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.actions.size();
}

void ThreadDispatcher::Init() {
  if (Registered()) return;
  engine::GameObject& obj = engine::Engine::Get().scene().CreateRoot("ThreadDispatcher");
  obj.AddComponent<ThreadDispatcher>();
}

void ThreadDispatcher::Drain() {
  InvokeQueue& q = Queue();
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(q.mutex);
      if (q.actions.empty()) return;
      action = std::move(q.actions.front());
      q.actions.pop_front();
    }
    if (!action) continue;
    // A failing action is logged and the rest still run: one faulty SDK
    // callback must not strand every report queued behind it.
    try {
      action();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("ThreadDispatcher: an action failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("ThreadDispatcher: an action failed");
    }
  }
}

void ThreadDispatcher::Awake() {
  if (Registered() && s_instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  s_instance = this;
  g_registeredDispatcher = this;
  gameObject().DontDestroyOnLoad();
  engine::Engine::Get().SetMainThreadDrain([] { ThreadDispatcher::Drain(); });
}

void ThreadDispatcher::OnDestroy() {
  if (s_instance != this) return;
  s_instance = nullptr;
  g_registeredDispatcher = nullptr;
  engine::Engine::Get().SetMainThreadDrain(nullptr);
}

}  // namespace orvel::utilities
