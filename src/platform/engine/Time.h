#pragma once
// Frame time. The engine advances these values once per frame; nothing else
// writes them. In the headless runner the clock is virtual (each frame is told
// its length), so a minute of game time runs in milliseconds.
namespace engine {

class Time {
 public:
  // Scaled frame step (deltaTime = unscaledDeltaTime * timeScale).
  static float deltaTime();
  static float unscaledDeltaTime();
  // Length of the fixed simulation step (0.02 s unless changed).
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  // Scaled and unscaled time since the engine started.
  static float time();
  static float unscaledTime();
  // Real (unscaled) time since start-up; on the virtual clock the same as
  // unscaledTime().
  static float realtimeSinceStartup();
  // The same two clocks at full precision (the routine scheduler compares
  // against these so that a 1 s wait at 1/60 s frames ends after 60 frames).
  static double timeExact();
  static double unscaledTimeExact();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int frameCount();
  // The frame rate the desktop loop aims for (set by the game; 60 by default).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Engine use only: starts a new frame of the given real length.
  static void BeginFrame(float unscaledStep);
  static void Reset();
  // Engine use only: marks the fixed steps of this frame (inFixedStep is
  // true while the fixed-step phase runs).
  static void SetInFixedStep(bool inFixed);
  static bool inFixedStep();
};

}  // namespace engine
