#pragma once
// Resumable routines as C++20 coroutines. A routine is written as a function
// returning Routine and waits with co_await:
//
//   Routine Blink(Image* img) {
//     co_await WaitForSeconds(0.25f);   // scaled time
//     co_await NextFrame();             // one frame
//     co_await WaitForSecondsRealtime(1);
//     co_await WaitForFixedUpdate();    // the next fixed step
//     co_await WaitUntil([&] { return done; });
//     co_await Other();                 // nested: runs now, resumes us when it ends
//     co_await handle;                  // a routine started elsewhere ends
//   }
//
// A Routine does nothing until it is started (Component::StartCoroutine, on
// any component that is to own it). Starting runs the first step
// inside the start call. When a nested routine ends, the routine that awaits
// it resumes at once, in the same frame. Waiting routines resume in the
// routine phase of the frame (see Engine.h for the frame order), in the order
// they were started.
//
// Exactly when each wait resumes (frame F is the frame in which the wait
// begins; "routine phase" is phase 4 of Engine::Frame):
//   NextFrame                 routine phase of frame F + 1.
//   WaitForSeconds(s)         routine phase of the first frame after F in which
//                             Time::time() >= time at the wait + s (so s <= 0
//                             still lasts one frame).
//   WaitForSecondsRealtime(s) the same on Time::unscaledTime().
//   WaitForFixedUpdate        the fixed phase of the next fixed step that runs
//                             after the wait began (a wait begun in FixedUpdate
//                             resumes after the FixedUpdates of that same step).
//   WaitUntil / WaitWhile     routine phase of the first frame after F in which
//                             the condition holds / no longer holds.
//   co_await handle           at once when that routine has already ended;
//                             else in the routine phase of the frame in which it
//                             ends (after that phase's other routines), or of
//                             the next frame when it ends after the routine
//                             phase.
//   co_await Child()          the child's first step runs at once; the parent
//                             resumes at once when the child ends.
// An exception escaping any frame of a routine is logged as an error naming the
// routine and ends the whole routine (every nested frame).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Component;

// What a suspended routine waits for. The scheduler asks Ready() once per
// routine phase; fixed-step waits are resumed in the fixed phase instead.
struct WaitState {
  enum class Kind : std::uint8_t { None, NextFrame, ScaledUntil, RealUntil, FixedStep, Condition, Handle };
  Kind kind = Kind::None;
  double until = 0;     // ScaledUntil / RealUntil: time() / unscaledTime() to reach
  int frame = 0;        // frame the wait began in (a wait never ends in that frame)
  std::uint64_t fixedStep = 0;  // FixedStep: fixed steps run when the wait began
  bool negate = false;  // Condition: resume when the condition turns false (WaitWhile)
  std::function<bool()> condition;
  std::shared_ptr<struct RoutineState> awaited;  // Handle
};

struct RoutineState;  // one started routine (owned by the scheduler)

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::coroutine_handle<> continuation;  // the routine that awaits this one
    RoutineState* state = nullptr;          // the started routine this frame belongs to
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // co_await on a Routine runs it nested.
  struct NestedAwaiter {
    Handle child;
    explicit NestedAwaiter(Handle c) : child(c) {}
    NestedAwaiter(NestedAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
    NestedAwaiter(const NestedAwaiter&) = delete;
    NestedAwaiter& operator=(const NestedAwaiter&) = delete;
    bool await_ready() const noexcept { return !child || child.done(); }
    // Runs the child at once (symmetric transfer); the child's end resumes
    // the parent.
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
    // The child's frame lives in the parent's frame: destroying the parent
    // (stop, owner death) destroys the whole stack below it.
    ~NestedAwaiter();
  };
  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{release()}; }

 private:
  Handle handle_;
};

// Handle to a started routine. Empty when the start was refused. Copyable;
// stopping through any copy stops the routine.
class CoroutineHandle {
 public:
  CoroutineHandle() = default;
  explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const;  // started, not ended, not stopped
  void Stop() const;
  explicit operator bool() const { return static_cast<bool>(state_); }
  const std::shared_ptr<RoutineState>& state() const { return state_; }
  bool operator==(const CoroutineHandle& o) const { return state_ == o.state_; }

  // co_await handle: wait until that routine has ended (or was stopped).
  struct Awaiter {
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() noexcept {}
  };
  Awaiter operator co_await() const noexcept { return Awaiter{state_}; }

 private:
  std::shared_ptr<RoutineState> state_;
};

// ---- the waits -------------------------------------------------------------
// Each awaiter records its wait on the running routine; the scheduler resumes
// the routine when it is satisfied.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};
// Checked first in the frame after the wait began, then once per frame. The
// wait owns its condition until it ends. GCC 12 destroys the temporaries of a
// co_await expression twice, so a condition that captures anything with a
// destructor (a shared_ptr, a string) is built as a named awaiter first:
//   WaitUntil landed([answer] { return answer->done; });
//   co_await landed;
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};

// The scheduler behind every component's routines.
class RoutineRunner {
 public:
  // Starts `routine` on `owner` (nullptr only for the engine's own use): runs
  // its first step now and returns the handle.
  static CoroutineHandle Start(Component* owner, Routine routine);
  static void Stop(const CoroutineHandle& handle);
  static void StopAllOn(const Component* owner);
  // The component a routine runs on (nullptr when ended or ownerless).
  static Component* OwnerOf(const CoroutineHandle& handle);
  // Engine use: resume everything that waits for a fixed step / for anything
  // else that is due in this frame; drop routines whose owner is gone.
  static void ResumeFixedStep();
  static void ResumeDue();
  static std::size_t RunningCount();
  // The routine whose step is running now (nullptr outside routines).
  static RoutineState* Current();
  static void Reset();  // destroys every routine (tests, shutdown)
};

}  // namespace engine
