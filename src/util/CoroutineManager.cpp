/*
 * Builds frame-stepped coroutines for delays, repeated calls and interpolation, and keeps one
 * shared host component for those without a living owner. The timed routines add up steps from a
 * time function and suspend between frames; the delayed and periodic ones await the simpler ones.
 * StartCoroutine and StopCoroutine try the owner first and fall back to the host, which Instance
 * makes on demand until quitting begins.
 */
#include "util/CoroutineManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace orvel::utilities {

using engine::NextFrame;
using engine::Routine;

CoroutineManager* CoroutineManager::instance = nullptr;
bool CoroutineManager::isQuitting = false;
engine::WaitForFixedUpdate CoroutineManager::waitForFixedUpdate;

namespace {

// Set and cleared together with `instance`; HostAlive accepts the raw pointer only while this
// reference still gives the same component.
engine::Ref<CoroutineManager> g_registeredHost;

// A restart of the engine starts without a host and not quitting.
const bool g_routineHostReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::RoutineHost, [] {
    CoroutineManager::instance = nullptr;
    CoroutineManager::isQuitting = false;
    g_registeredHost = nullptr;
  });
  return true;
}();

bool HostAlive() { return CoroutineManager::instance && g_registeredHost.get() == CoroutineManager::instance; }

}  // namespace

CoroutineManager* CoroutineManager::Instance() {
  if (HostAlive()) return instance;
  instance = nullptr;
  if (isQuitting || engine::Engine::Get().isQuitting()) return nullptr;
  engine::GameObject& host = engine::Engine::Get().scene().CreateRoot("CoroutineManager");
  host.AddComponent<CoroutineManager>();  // registers itself in Awake
  return HostAlive() ? instance : nullptr;
}

void CoroutineManager::Awake() {
  if (HostAlive() && instance != this) {
    // A host is already registered: this one's object goes.
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  g_registeredHost = this;
}

void CoroutineManager::OnDestroy() {
  // A surplus host that Awake destroyed must not clear the registration of the live one.
  if (instance == this) {
    instance = nullptr;
    g_registeredHost = nullptr;
  }
}

void CoroutineManager::OnApplicationQuit() { isQuitting = true; }

// ---- routine factories ----------------------------------------------------------
// Parameters are taken by value: they live in the coroutine's frame.

Routine CoroutineManager::WaitForSecondsCoroutine(float duration, TimeFunc deltaTimeFunction,
                                                  Condition interruptCondition) {
  const TimeFunc step = deltaTimeFunction ? deltaTimeFunction : TimeHelper::DeltaTimeFunc();
  float elapsed = 0;
  for (;;) {
    // With a duration of 1 and steps of 0.5 the sum is 0.5, then 1.0, and the wait ends two frames
    // after its start.
    elapsed += step();
    if (interruptCondition && interruptCondition()) co_return;
    co_await NextFrame{};
    if (elapsed >= duration) co_return;
  }
}

Routine CoroutineManager::RunDelayedCoroutine(float delayInSeconds, Action action, Condition interruptCondition,
                                              TimeFunc deltaTimeFunction) {
  if (!deltaTimeFunction) deltaTimeFunction = TimeHelper::DeltaTimeFunc();
  co_await WaitForSecondsCoroutine(delayInSeconds, deltaTimeFunction, interruptCondition);
  if (action) action();
}

Routine CoroutineManager::RunDelayedInFramesCoroutine(Action action, int delayInFrames) {
  for (int counter = 0; counter < delayInFrames; ++counter) co_await NextFrame{};
  if (action) action();
}

Routine CoroutineManager::WaitForFramesCoroutine(int delayInFrames) {
  for (int counter = 0; counter < delayInFrames; ++counter) co_await NextFrame{};
}

Routine CoroutineManager::RunInEveryUpdateForAWhileCoroutine(float duration, Action actionToRepeat,
                                                             Action completedAction, Condition interruptCondition,
                                                             TimeFunc deltaTimeFunction) {
  const TimeFunc step = deltaTimeFunction ? deltaTimeFunction : TimeHelper::DeltaTimeFunc();
  float elapsed = 0;
  for (;;) {
    elapsed += step();
    // Tested before the action, so the frame that interrupts makes no call. Otherwise even a
    // duration of 0 gives one call, with completion a frame later.
    if (interruptCondition && interruptCondition()) co_return;  // no completion
    if (actionToRepeat) actionToRepeat();
    co_await NextFrame{};
    if (elapsed >= duration) {
      if (completedAction) completedAction();
      co_return;
    }
  }
}

Routine CoroutineManager::RunForeverInEveryUpdateCoroutine(Action actionToRepeat, Action completedAction,
                                                           Condition interruptCondition) {
  for (;;) {
    // Here an interrupt is the regular end and does run the completion; if it holds from the
    // start, the action is never called.
    if (interruptCondition && interruptCondition()) {
      if (completedAction) completedAction();
      co_return;
    }
    if (actionToRepeat) actionToRepeat();
    co_await NextFrame{};
  }
}

Routine CoroutineManager::LerpCoroutine(LerpAction lerpAction, Action completedAction, Condition interruptCondition,
                                        TimeFunc deltaTimeFunction, float durationInSeconds, bool useFixedUpdate) {
  if (!lerpAction) {
    engine::Log::Error("LerpCoroutine --> lerpAction cannot be null!");
    co_return;
  }
  const TimeFunc step = deltaTimeFunction ? deltaTimeFunction
                         : useFixedUpdate  ? TimeHelper::FixedDeltaTimeFunc()
                                           : TimeHelper::DeltaTimeFunc();
  float t = 0;
  // Keeps a zero duration out of the division below: the action gets 1 at once, without a 0 first
  // and without asking the interrupt condition.
  if (durationInSeconds <= 0) {
    lerpAction(1);
    if (completedAction) completedAction();
    co_return;
  }
  for (;;) {
    if (interruptCondition && interruptCondition()) {
      if (completedAction) completedAction();  // without the final 1
      co_return;
    }
    lerpAction(t);
    t += step() / durationInSeconds;
    if (useFixedUpdate) co_await waitForFixedUpdate;
    else co_await NextFrame{};
    // Tested before the next call, so an overshoot such as 1.1 never reaches the action. For 2
    // seconds in steps of 0.5 it gets 0, 0.25, 0.5, 0.75 and then 1.
    if (t >= 1) {
      lerpAction(1);
      if (completedAction) completedAction();
      co_return;
    }
  }
}

Routine CoroutineManager::RunPeriodicallyForAWhileCoroutine(float duration, float period, Action actionToRepeat,
                                                            float firstTimeDelay, Action completedAction,
                                                            Condition interruptCondition,
                                                            TimeFunc deltaTimeFunction) {
  // Filled in here because the lambda below calls it directly, and an empty std::function would
  // throw. Both that lambda and the inner routine call it in a frame, so it must give the same
  // step each time.
  if (!deltaTimeFunction) deltaTimeFunction = TimeHelper::DeltaTimeFunc();
  if (firstTimeDelay > 0) co_await WaitForSecondsCoroutine(firstTimeDelay, deltaTimeFunction, interruptCondition);
  // One counter measures the whole run (the first delay does not count).
  float elapsed = 0;
  for (;;) {
    if (actionToRepeat) actionToRepeat();
    // An interrupt that cut the first delay or a period short takes effect only here, after one
    // more action call, and only if the condition still holds.
    if (interruptCondition && interruptCondition()) co_return;  // no completion
    // One period: each frame first tests for the end, then adds its step.
    co_await RunInEveryUpdateForAWhileCoroutine(
        period, [&elapsed, &deltaTimeFunction] { elapsed += deltaTimeFunction(); }, {},
        [&elapsed, duration, &interruptCondition] {
          // Also ends a period early once the whole duration is used up. The captured references
          // stay valid because this coroutine's frame is suspended while the inner routine runs.
          return elapsed >= duration || (interruptCondition && interruptCondition());
        },
        deltaTimeFunction);
    // With duration 2, period 1 and steps of 0.5, the sum is 1 after the first period and 2 after
    // the second: two action calls, then completion.
    if (elapsed >= duration) {
      if (completedAction) completedAction();
      co_return;
    }
  }
}

// ---- starting and stopping ---------------------------------------------------------

engine::CoroutineHandle StartCoroutine(engine::Routine routine, engine::Ref<engine::Component> coroutineOwner) {
  if (engine::Component* owner = coroutineOwner.get(); owner && !owner->destroyed())
    return owner->StartCoroutine(std::move(routine));
  CoroutineManager* host = CoroutineManager::Instance();
  if (!host) {
    engine::Log::Warning("StartCoroutine: the application is quitting and there is no shared host; routine ignored");
    return {};
  }
  return host->StartCoroutine(std::move(routine));
}

void StopCoroutine(const engine::CoroutineHandle& handle, engine::Ref<engine::Component> coroutineOwner) {
  if (!handle) return;
  if (engine::Component* owner = coroutineOwner.get(); owner && !owner->destroyed()) {
    owner->StopCoroutine(handle);
    return;
  }
  // Instance still hands out a live host during quitting, so this test is what skips the stop
  // then.
  if (CoroutineManager::isQuitting || engine::Engine::Get().isQuitting()) return;
  if (CoroutineManager* host = CoroutineManager::Instance()) host->StopCoroutine(handle);
}

}  // namespace orvel::utilities
