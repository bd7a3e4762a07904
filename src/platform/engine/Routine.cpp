#include "platform/engine/Routine.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace engine {

// One started routine: the outermost coroutine frame, the innermost frame that
// is suspended on a wait, and what it waits for.
struct RoutineState {
  std::uint64_t id = 0;
  Routine::Handle root;
  std::coroutine_handle<> leaf;
  Component* owner = nullptr;
  std::weak_ptr<LifeToken> ownerLife;
  bool hasOwner = false;
  WaitState wait;
  bool finished = false;
  bool executing = false;
  bool stopRequested = false;
  bool failed = false;

  std::string Describe() const {
    std::string name = "Routine #" + std::to_string(id);
    if (hasOwner) {
      auto life = ownerLife.lock();
      if (life && life->alive && owner) {
        name += std::string(" of ") + owner->TypeName() + " on '" + owner->gameObject().Path() + "'";
      }
    }
    return name;
  }
};

namespace {

struct RunnerState {
  std::vector<std::shared_ptr<RoutineState>> routines;  // in start order
  RoutineState* current = nullptr;
  std::uint64_t nextId = 0;
  std::uint64_t fixedSteps = 0;  // fixed steps begun so far
  bool compactDue = false;
};

// Never destroyed: components that die during static destruction still stop
// their routines here.
RunnerState& R() {
  static RunnerState* state = new RunnerState();
  return *state;
}

bool OwnerGone(const RoutineState& s) {
  if (!s.hasOwner) return false;
  auto life = s.ownerLife.lock();
  return !life || !life->alive;
}

// Ends a routine and frees every frame of its stack (the root's frame owns
// the nested ones). A routine that is running its step right now is only
// marked; the step's caller frees it when the step returns.
void Finish(RoutineState& s) {
  if (s.finished) return;
  if (s.executing) {
    s.stopRequested = true;
    return;
  }
  s.finished = true;
  s.wait.condition = nullptr;
  s.wait.awaited.reset();
  if (s.root) {
    Routine::Handle root = std::exchange(s.root, {});
    root.destroy();
  }
  s.leaf = {};
  R().compactDue = true;
}

// Runs one step of `s` (from its innermost suspended frame).
void Step(const std::shared_ptr<RoutineState>& s, std::coroutine_handle<> from) {
  RunnerState& r = R();
  RoutineState* previous = r.current;
  r.current = s.get();
  s->executing = true;
  s->wait.kind = WaitState::Kind::None;
  s->wait.condition = nullptr;  // an ended wait gives back what it held
  from.resume();
  s->executing = false;
  r.current = previous;
  if (s->failed || s->stopRequested || !s->root || s->root.done() || s->wait.kind == WaitState::Kind::None) {
    Finish(*s);
  }
}

void SetWait(std::coroutine_handle<> h, WaitState::Kind kind) {
  RoutineState* s = R().current;
  if (!s) {
    Log::Error("A routine wait was awaited outside a started routine; it will never resume");
    return;
  }
  s->leaf = h;
  s->wait.kind = kind;
  s->wait.frame = Time::frameCount();
}

bool ConditionHolds(RoutineState& s) {
  try {
    const bool value = s.wait.condition ? s.wait.condition() : true;
    return s.wait.negate ? !value : value;
  } catch (const std::exception& e) {
    Log::Error(s.Describe() + " failed in its wait condition: " + e.what() + "; the routine ends");
  } catch (...) {
    Log::Error(s.Describe() + " failed in its wait condition; the routine ends");
  }
  s.failed = true;
  return false;
}

void Compact() {
  RunnerState& r = R();
  if (!r.compactDue) return;
  r.compactDue = false;
  std::erase_if(r.routines, [](const auto& s) { return s->finished; });
}

}  // namespace

// ---- Routine ----------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();  // never started
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A failed routine ends as a whole: the frames above do not go on.
  if (p.continuation && !(p.state && p.state->failed)) return p.continuation;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  const std::string name = state ? state->Describe() : std::string("Routine");
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(name + " failed: " + e.what() + "; the routine ends");
  } catch (...) {
    Log::Error(name + " failed with an unknown exception; the routine ends");
  }
  if (state) state->failed = true;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& cp = child.promise();
  cp.continuation = parent;
  cp.state = parent.promise().state;
  return child;  // the child's first step runs now
}

Routine::NestedAwaiter::~NestedAwaiter() {
  if (child) child.destroy();
}

// ---- CoroutineHandle ---------------------------------------------------------------

bool CoroutineHandle::running() const { return state_ && !state_->finished && !state_->stopRequested; }

void CoroutineHandle::Stop() const { RoutineRunner::Stop(*this); }

bool CoroutineHandle::Awaiter::await_ready() const noexcept {
  return !target || target->finished || target->stopRequested;
}

void CoroutineHandle::Awaiter::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::Handle);
  if (RoutineState* s = R().current) s->wait.awaited = target;
}

// ---- waits ----------------------------------------------------------------------

void NextFrame::await_suspend(std::coroutine_handle<> h) noexcept { SetWait(h, WaitState::Kind::NextFrame); }

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::ScaledUntil);
  if (RoutineState* s = R().current) s->wait.until = Time::timeExact() + seconds;
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::RealUntil);
  if (RoutineState* s = R().current) s->wait.until = Time::unscaledTimeExact() + seconds;
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::FixedStep);
  if (RoutineState* s = R().current) s->wait.fixedStep = R().fixedSteps;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::Condition);
  if (RoutineState* s = R().current) {
    // Moved, not copied: the wait owns what the condition holds, and the
    // awaiter left in the routine's frame is empty (destroying it, once or
    // as the compiler sees fit, touches nothing).
    s->wait.condition = std::move(condition);
    s->wait.negate = false;
  }
}

void WaitWhile::await_suspend(std::coroutine_handle<> h) noexcept {
  SetWait(h, WaitState::Kind::Condition);
  if (RoutineState* s = R().current) {
    s->wait.condition = std::move(condition);
    s->wait.negate = true;
  }
}

// ---- RoutineRunner ------------------------------------------------------------------

CoroutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  RunnerState& r = R();
  auto s = std::make_shared<RoutineState>();
  s->id = ++r.nextId;
  s->root = h;
  s->leaf = h;
  if (owner) {
    s->owner = owner;
    s->ownerLife = owner->lifeToken();
    s->hasOwner = true;
  }
  h.promise().state = s.get();
  r.routines.push_back(s);
  Step(s, h);  // the first step runs inside the start call
  return CoroutineHandle(s);
}

void RoutineRunner::Stop(const CoroutineHandle& handle) {
  if (handle.state()) Finish(*handle.state());
}

void RoutineRunner::StopAllOn(const Component* owner) {
  if (!owner) return;
  // Stopping frees coroutine frames, whose destructors may start or stop
  // other routines: walk a copy.
  const auto list = R().routines;
  for (const auto& s : list) {
    if (s->hasOwner && s->owner == owner && !s->finished) Finish(*s);
  }
}

Component* RoutineRunner::OwnerOf(const CoroutineHandle& handle) {
  const auto& s = handle.state();
  if (!s || s->finished || !s->hasOwner || OwnerGone(*s)) return nullptr;
  return s->owner;
}

void RoutineRunner::ResumeFixedStep() {
  RunnerState& r = R();
  const std::uint64_t step = ++r.fixedSteps;
  const std::size_t count = r.routines.size();
  for (std::size_t i = 0; i < count && i < r.routines.size(); ++i) {
    std::shared_ptr<RoutineState> s = r.routines[i];
    if (s->finished || s->executing) continue;
    if (OwnerGone(*s)) {
      Finish(*s);
      continue;
    }
    if (s->wait.kind == WaitState::Kind::FixedStep && s->wait.fixedStep < step) Step(s, s->leaf);
  }
  Compact();
}

void RoutineRunner::ResumeDue() {
  RunnerState& r = R();
  const int frame = Time::frameCount();
  const std::size_t count = r.routines.size();
  for (std::size_t i = 0; i < count && i < r.routines.size(); ++i) {
    std::shared_ptr<RoutineState> s = r.routines[i];
    if (s->finished || s->executing) continue;
    if (OwnerGone(*s)) {
      Finish(*s);
      continue;
    }
    const WaitState& w = s->wait;
    if (w.frame >= frame) continue;  // a wait never ends in the frame it began
    bool due = false;
    switch (w.kind) {
      case WaitState::Kind::NextFrame: due = true; break;
      case WaitState::Kind::ScaledUntil: due = Time::timeExact() >= w.until; break;
      case WaitState::Kind::RealUntil: due = Time::unscaledTimeExact() >= w.until; break;
      case WaitState::Kind::Condition:
        due = ConditionHolds(*s);
        if (s->failed) {
          Finish(*s);
          continue;
        }
        break;
      default: break;
    }
    if (due) Step(s, s->leaf);
  }
  // Routines that wait for another routine resume once it has ended, also
  // when it ended just now in this phase; repeat while that frees more.
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
      std::shared_ptr<RoutineState> s = r.routines[i];
      if (s->finished || s->executing || s->wait.kind != WaitState::Kind::Handle) continue;
      const auto& target = s->wait.awaited;
      if (target && !target->finished && !target->stopRequested) continue;
      if (OwnerGone(*s)) {
        Finish(*s);
        continue;
      }
      s->wait.awaited.reset();
      Step(s, s->leaf);
      progress = true;
    }
  }
  Compact();
}

std::size_t RoutineRunner::RunningCount() {
  std::size_t n = 0;
  for (const auto& s : R().routines) n += s->finished ? 0 : 1;
  return n;
}

RoutineState* RoutineRunner::Current() { return R().current; }

void RoutineRunner::Reset() {
  RunnerState& r = R();
  // Frames may start routines from their destructors: repeat until empty.
  for (int round = 0; round < 8 && !r.routines.empty(); ++round) {
    auto list = std::move(r.routines);
    r.routines.clear();
    for (const auto& s : list) Finish(*s);
  }
  r.routines.clear();
  r.fixedSteps = 0;
  r.compactDue = false;
}

}  // namespace engine
