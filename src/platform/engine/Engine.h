#pragma once
// The engine: owns the active scene and runs frames. One frame, always in
// this order:
//   0. the preference writer has finished the previous frame's saves;
//   1. input events (pointer, back key) are dispatched;
//   2. fixed steps due in this frame run (FixedUpdate, then routines waiting
//      for the fixed step);
//   3. Start of every component due for it, then Update of every active,
//      enabled component, in tree order;
//   4. waiting routines that are due resume;
//   5. tweens advance;
//   6. the main-thread queue drains: callbacks handed over with Post, then
//      the drain hook (which a layer above the engine may install);
//   7. deferred destroys happen;
//   8. layout groups place their children;
//   9. the frame's preference saves go to the writer thread as one snapshot;
//  10. (desktop only) the frame is rendered.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/LongLived.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace engine {

class Engine {
 public:
  static Engine& Get();

  // Canvas size in logical pixels (540 x 960 unless changed).
  Vec2 canvasSize() const { return canvasSize_; }
  void SetCanvasSize(Vec2 size) { canvasSize_ = size; }

  // The active scene (created empty on first use).
  Scene& scene();
  // The active scene, or nullptr before there is one (does not create it).
  Scene* activeScene() const { return scene_.get(); }
  // Replaces the active scene: objects kept across loads move over, every
  // other object of the old scene is destroyed (OnDestroy runs).
  void SetScene(std::unique_ptr<Scene> scene);

  // Runs one frame whose real length is `unscaledStep` seconds.
  void Frame(float unscaledStep);
  // A hook run in phase 6, after the main-thread queue (the dispatcher
  // registers itself here).
  void SetMainThreadDrain(std::function<void()> drain) { drain_ = std::move(drain); }

  // The app goes to the background / comes back: OnApplicationPause(true /
  // false) and OnApplicationFocus(false / true) reach every component.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // The app quits: OnApplicationQuit reaches every component, isQuitting()
  // turns true; then the scene is torn down.
  void Quit();
  bool isQuitting() const { return quitting_; }
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }  // Application.Quit() from game code
  // The game cannot start (a level pack or scene it cannot do without is
  // broken): the reason goes to the error log, the preference store turns
  // read-only so that nothing the player has saved is touched, and the app
  // quits. The program exits with a non-zero status naming the reason.
  void FailStart(const std::string& reason);
  // The reason given to FailStart; empty while the game runs normally.
  const std::string& startFailure() const { return startFailure_; }

  // Destroys everything (scene, routines, tweens, input, time) and starts
  // afresh: tests and the scripted "restart" use it.
  void Reset();

  // Hands a callback to the main thread from any thread (web request
  // completions and the like); it runs in phase 6 of the next frame, before
  // the drain hook, in the order posted.
  void Post(std::function<void()> action);

  // Called after every SetScene, once the new scene's objects have awoken
  // (a layer above the engine may create its own objects from here).
  void AddSceneLoadedHook(std::function<void(Scene&)> hook);
  // How the owner of one piece of long-lived state clears it for a new run;
  // Reset runs these at its end, in the order of the LongLived list. A later
  // call for the same entry replaces the earlier one.
  void OnNewRun(LongLived state, std::function<void()> clear);
  // Number of SetScene calls since start or the last Reset.
  int sceneLoadCount() const { return sceneLoads_; }

  // Engine use.
  void QueueDestroy(GameObject* obj, float delaySeconds);
  void QueueDestroy(Component* c);

 private:
  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due = 0;  // Time::timeExact() at which it goes
  };
  struct Posted;
  Engine();
  ~Engine();
  void RunFixedSteps();
  void RunUpdates();
  void RunDestroys();
  void RunLayout();
  void RunPosted();
  void DestroyNow(GameObject* obj);
  void DestroyNow(Component* c);
  void TearDown(Scene& scene);
  Vec2 canvasSize_{540, 960};
  std::unique_ptr<Scene> scene_;
  std::function<void()> drain_;
  bool paused_ = false;
  bool quitting_ = false;
  bool quitRequested_ = false;
  std::string startFailure_;
  int sceneLoads_ = 0;
  double fixedAccumulator_ = 0;
  std::unique_ptr<Posted> posted_;
  std::vector<PendingDestroy> pending_;
  std::vector<std::function<void(Scene&)>> sceneLoadedHooks_;
  std::array<std::function<void()>, static_cast<std::size_t>(LongLived::Count)> newRun_;
};

}  // namespace engine
