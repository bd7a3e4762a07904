#pragma once
// One ad format's loading, as both network adapters keep it: a load in
// flight and a retry waiting each block a new load (so offline requests never
// pile up), a failed load is tried again after the retry delay of the
// failures so far (on unscaled time, so a paused game still retries), and a
// load succeeding starts the count again. After a show the format is loaded
// again a few game seconds later. Main thread only.
//
// The delays run as routines of the adapter that holds the loader and die
// with it.
#include <functional>

#include "platform/engine/Object.h"

namespace ads {

class FormatLoader {
 public:
  // `format` names the format in the log ("banner", "interstitial", ...).
  explicit FormatLoader(const char* format = "") : format_(format) {}

  // A load in flight or a retry waiting: no new load now.
  bool busy() const { return loading_ || retryPending_; }
  bool loading() const { return loading_; }
  int retryAttempt() const { return retryAttempt_; }

  void Started() { loading_ = true; }
  void Succeeded() {
    loading_ = false;
    retryAttempt_ = 0;
  }
  // The load ended without an answer to wait for (it threw, or the ad was
  // dropped); the failures counted so far stay.
  void Abandoned() { loading_ = false; }
  // The format was torn down: nothing in flight, no failures counted.
  void Forget() {
    loading_ = false;
    retryAttempt_ = 0;
  }
  // A load failed: `load` runs again after the retry delay, unless a retry
  // is already waiting.
  void Failed(engine::Component& host, std::function<void()> load);

  // Seconds of game time between the end of a show and the next load.
  static constexpr float kReloadAfterShowSeconds = 3.0f;
  static void ReloadAfterShow(engine::Component& host, std::function<void()> load);

 private:
  const char* format_;
  bool loading_ = false;
  bool retryPending_ = false;
  int retryAttempt_ = 0;
};

}  // namespace ads
