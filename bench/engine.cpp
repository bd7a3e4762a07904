// One frame of the engine with a busy scene, and object lookup by path.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

using namespace engine;

namespace {

class Host : public Component {};

Routine Waiting() {
  for (;;) co_await WaitForSeconds(1000);
}

// 1,000 objects with a ping-pong tween each and 1,000 routines waiting on
// scaled time, then frames of 1/60 s.
void BM_FrameWithTweensAndRoutines(benchmark::State& state) {
  Log::SetEcho(false);
  Engine& e = Engine::Get();
  e.Reset();
  GameObject& canvas = e.scene().CreateRoot("Canvas");
  Host& host = canvas.AddComponent<Host>();
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = canvas.CreateChild("Cell" + std::to_string(i));
    Tween::Scale(o, {1.2f, 1.2f, 1}, 0.5f).SetEase(Ease::InOutQuad).SetLoopPingPong();
    host.StartCoroutine(Waiting());
  }
  for (auto _ : state) e.Frame(1.0f / 60);
  state.counters["tweens"] = static_cast<double>(Tween::Count());
  state.counters["routines"] = static_cast<double>(RoutineRunner::RunningCount());
  e.Reset();
}
BENCHMARK(BM_FrameWithTweensAndRoutines)->Unit(benchmark::kMicrosecond);

// A path three levels deep among 10 siblings on each level (1,110 objects).
void BM_FindByPath(benchmark::State& state) {
  Engine& e = Engine::Get();
  e.Reset();
  GameObject& root = e.scene().CreateRoot("Canvas");
  std::vector<GameObject*> level{&root};
  for (int depth = 0; depth < 3; ++depth) {
    std::vector<GameObject*> next;
    for (GameObject* parent : level)
      for (int i = 0; i < 10; ++i) next.push_back(&parent->CreateChild("N" + std::to_string(i)));
    level = next;
  }
  for (auto _ : state) benchmark::DoNotOptimize(e.scene().Find("Canvas/N9/N9/N9"));
  e.Reset();
}
BENCHMARK(BM_FindByPath);

}  // namespace
