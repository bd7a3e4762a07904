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

TimeState& TheTime() {
  static TimeState state;
  return state;
}

}  // namespace

// Inside the fixed phase the frame step is the fixed step, as game code that
// reads deltaTime in FixedUpdate expects.
float Time::deltaTime() { return TheTime().inFixed ? TheTime().fixedDelta : TheTime().delta; }
float Time::unscaledDeltaTime() { return TheTime().unscaledDelta; }
float Time::fixedDeltaTime() { return TheTime().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) TheTime().fixedDelta = seconds;
}
float Time::time() { return static_cast<float>(TheTime().time); }
float Time::unscaledTime() { return static_cast<float>(TheTime().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(TheTime().unscaledTime); }
double Time::timeExact() { return TheTime().time; }
double Time::unscaledTimeExact() { return TheTime().unscaledTime; }
float Time::timeScale() { return TheTime().scale; }
void Time::SetTimeScale(float scale) { TheTime().scale = scale < 0 ? 0 : scale; }
int Time::frameCount() { return TheTime().frameCount; }
int Time::targetFrameRate() { return TheTime().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { TheTime().targetFrameRate = fps; }

void Time::BeginFrame(float unscaledStep) {
  TimeState& s = TheTime();
  if (!(unscaledStep >= 0)) unscaledStep = 0;  // negative or NaN steps count as 0
  s.unscaledDelta = unscaledStep;
  s.delta = unscaledStep * s.scale;
  s.time += s.delta;
  s.unscaledTime += unscaledStep;
  ++s.frameCount;
}

void Time::Reset() { TheTime() = TimeState{}; }
void Time::SetInFixedStep(bool inFixed) { TheTime().inFixed = inFixed; }
bool Time::inFixedStep() { return TheTime().inFixed; }

}  // namespace engine
