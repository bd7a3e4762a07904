#pragma once
// Ready-made timed routines (delays, repetitions, a 0-to-1 interpolation) and
// the shared host object on which routines run when their owner is absent.
//
// Every factory returns an unstarted routine; start it with StartCoroutine
// (below) or a component's StartCoroutine. Its first step runs inside the
// start call, and "wait one frame" resumes in the next frame's routine phase.
#include <functional>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "util/TimeHelper.h"

namespace orvel::utilities {

using Action = std::function<void()>;
using Condition = std::function<bool()>;
using LerpAction = std::function<void(float)>;

class CoroutineManager : public engine::Component {
 public:
  // The registered shared host, or nullptr.
  static CoroutineManager* instance;
  // Set when the application starts to quit; from then on no host is made.
  static bool isQuitting;
  // The one token that means "resume at the next fixed step".
  static engine::WaitForFixedUpdate waitForFixedUpdate;

  // The registered host; when there is none and the application is not
  // quitting, a scene object "CoroutineManager" carrying one is made first.
  static CoroutineManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  const char* TypeName() const override { return "CoroutineManager"; }

  // Waits `delayInSeconds` on the time source (scaled frame step when none),
  // then calls `action`. An interrupt only cuts the wait short: the action
  // still runs, earlier.
  static engine::Routine RunDelayedCoroutine(float delayInSeconds, Action action, Condition interruptCondition = {},
                                             TimeFunc deltaTimeFunction = {});
  // Waits `delayInFrames` frames, then calls `action` (inside the start call
  // for 0 or fewer frames).
  static engine::Routine RunDelayedInFramesCoroutine(Action action, int delayInFrames = 1);
  // Calls `lerpAction` with a progress growing linearly from 0 to 1 over the
  // duration: 0 first, exactly 1 once at the end, then `completedAction`. An
  // interrupt calls `completedAction` without the final 1.
  static engine::Routine LerpCoroutine(LerpAction lerpAction, Action completedAction = {},
                                       Condition interruptCondition = {}, TimeFunc deltaTimeFunction = {},
                                       float durationInSeconds = 1.0f, bool useFixedUpdate = false);
  // Only waits. The frame in which the wait starts counts its step, and a
  // wait of 0 s or less still lasts one frame.
  static engine::Routine WaitForSecondsCoroutine(float duration, TimeFunc deltaTimeFunction = {},
                                                 Condition interruptCondition = {});
  static engine::Routine WaitForFramesCoroutine(int delayInFrames = 1);
  // Calls the action once per frame until `duration` has passed, then
  // `completedAction`; an interrupt ends it without completion.
  static engine::Routine RunInEveryUpdateForAWhileCoroutine(float duration, Action actionToRepeat,
                                                            Action completedAction = {},
                                                            Condition interruptCondition = {},
                                                            TimeFunc deltaTimeFunction = {});
  // Calls the action every `period` seconds until `duration` has passed
  // (after an optional first delay that does not count), then
  // `completedAction`; an interrupt calls the action once more and ends
  // without completion.
  static engine::Routine RunPeriodicallyForAWhileCoroutine(float duration, float period, Action actionToRepeat,
                                                           float firstTimeDelay = 0, Action completedAction = {},
                                                           Condition interruptCondition = {},
                                                           TimeFunc deltaTimeFunction = {});
  // Calls the action once per frame until interrupted, then `completedAction`.
  static engine::Routine RunForeverInEveryUpdateCoroutine(Action actionToRepeat, Action completedAction = {},
                                                          Condition interruptCondition = {});
};

// Starts `routine` on `coroutineOwner` when it is given and alive (the
// routine dies with it), else on the shared host. After quitting has begun
// an ownerless start finds no host: the routine is dropped with a warning and
// the handle is empty.
engine::CoroutineHandle StartCoroutine(engine::Routine routine,
                                       engine::Ref<engine::Component> coroutineOwner = nullptr);
// Stops the routine on `coroutineOwner` when it is alive; otherwise, while
// the application runs, on the shared host.
void StopCoroutine(const engine::CoroutineHandle& handle, engine::Ref<engine::Component> coroutineOwner = nullptr);

}  // namespace orvel::utilities
