#include "platform/engine/Time.h"

namespace engine {
namespace {

// Times are summed in double so that long runs of small virtual steps do not
// drift; the public getters hand out floats like the phone engine does.
struct TimeState {
  float delta = 0;
  float unscaledDelta = 0;
  float fixedDelta = 0.02f;
  double time = 0;
  double unscaledTime = 0;
  float scale = 1;
  int frameCount = 0;
  int targetFrameRate = 60;
  bool inFixed = false;
};

TimeState& S() {
  static TimeState state;
  return state;
}

}  // namespace

// Inside the fixed phase the frame step is the fixed step, as game code that
// reads deltaTime in FixedUpdate expects.
float Time::deltaTime() { return S().inFixed ? S().fixedDelta : S().delta; }
float Time::unscaledDeltaTime() { return S().unscaledDelta; }
float Time::fixedDeltaTime() { return S().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) S().fixedDelta = seconds;
}
float Time::time() { return static_cast<float>(S().time); }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(S().unscaledTime); }
double Time::timeExact() { return S().time; }
double Time::unscaledTimeExact() { return S().unscaledTime; }
float Time::timeScale() { return S().scale; }
void Time::SetTimeScale(float scale) { S().scale = scale < 0 ? 0 : scale; }
int Time::frameCount() { return S().frameCount; }
int Time::targetFrameRate() { return S().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

void Time::BeginFrame(float unscaledStep) {
  TimeState& s = S();
  if (!(unscaledStep >= 0)) unscaledStep = 0;  // negative or NaN steps count as 0
  s.unscaledDelta = unscaledStep;
  s.delta = unscaledStep * s.scale;
  s.time += s.delta;
  s.unscaledTime += unscaledStep;
  ++s.frameCount;
}

void Time::Reset() { S() = TimeState{}; }
void Time::SetInFixedStep(bool inFixed) { S().inFixed = inFixed; }
bool Time::inFixedStep() { return S().inFixed; }

}  // namespace engine
