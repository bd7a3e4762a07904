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
#include <utility>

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
  void Failed(engine::Component& host, std::function<void()> load) {
    loading_ = false;
    RetryLater(host, std::move(load));
  }
  // The retry alone, for a report that ended the load (Abandoned) earlier.
  void RetryLater(engine::Component& host, std::function<void()> load);

  // Seconds of game time between the end of a show and the next load.
  static constexpr float kReloadAfterShowSeconds = 3.0f;
  static void ReloadAfterShow(engine::Component& host, std::function<void()> load);

 private:
  const char* format_;
  bool loading_ = false;
  bool retryPending_ = false;
  int retryAttempt_ = 0;
};

// One full-screen format's show, from the show call to the ad's end. The
// answer is given once; a rewarded ad may answer (with its reward) before it
// closes, so `showing` and the answer end apart.
template <class T>
class ShowSlot {
 public:
  // A show is under way: on screen, or not yet answered.
  bool busy() const { return showing_ || static_cast<bool>(answer_); }
  bool showing() const { return showing_; }
  void Begin(std::function<void(T)> answer) {
    answer_ = answer ? std::move(answer) : [](T) {};
    showing_ = true;
  }
  // The show's answer, the first time only.
  void Answer(T value) {
    if (auto answer = std::exchange(answer_, nullptr)) answer(value);
  }
  // The ad has left the screen.
  void End() { showing_ = false; }

 private:
  std::function<void(T)> answer_;
  bool showing_ = false;
};

// The checks both networks make before an interstitial show, in order: one
// already under way, the network not ready, no ad held (then `load` asks for
// one). Each refusal answers false at once; true means `show` may run.
bool MayShowInterstitial(const char* adapter, const ShowSlot<bool>& slot, bool networkReady, bool adReady,
                         const std::function<void(bool)>& answer, const std::function<void()>& load);

}  // namespace ads
