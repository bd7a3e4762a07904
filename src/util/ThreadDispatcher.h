#pragma once
// Runs callbacks handed over from other threads on the main thread. Any
// thread may AddAction; once per frame (phase 6 of the frame) the dispatcher
// takes the actions out in the order they were added and runs them, also the
// ones added while it drains. An engine reset drops the actions still
// queued: they belong to the run that ended.
//
// The dispatcher object ("ThreadDispatcher") is made once, after the first
// scene has finished loading, and lives across scene loads. A second
// dispatcher destroys its whole object.
#include <functional>

#include "platform/engine/Object.h"

namespace orvel::utilities {

class ThreadDispatcher : public engine::Component {
 public:
  // The registered dispatcher, or nullptr.
  static ThreadDispatcher* s_instance;

  // Safe from any thread.
  static void AddAction(std::function<void()> action);
  // Makes the dispatcher object unless one is registered; runs by itself
  // after the first scene load.
  static void Init();
  // Runs every queued action now (the engine calls it once per frame).
  static void Drain();
  // Actions waiting (any thread).
  static std::size_t PendingCount();

  void Awake() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "ThreadDispatcher"; }
};

}  // namespace orvel::utilities
