/*
 * Plays tweens, inner sequences, callbacks and pauses on one timeline. The Sequence methods only
 * record steps in a shared table under the sequence's id; the first advance lays the steps out in
 * time, and after that no more can be added. Each frame AdvanceSequences moves the sequences that
 * have no parent, and AdvanceState hands every step that has been reached its share of the time,
 * going down into inner sequences. A sequence ends by completing or by being killed, and its state
 * is removed at the end of the next pass over the sequences, so steps refer to tweens and inner
 * sequences by id and treat a missing one as done.
 */
#include "platform/engine/TweenSequence.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/TweenCore.h"

namespace engine {

namespace {

enum class StepKind : std::uint8_t { Tween, Sequence, Callback, Interval };
enum class Place : std::uint8_t { Append, Join, Insert };

// `start` and `length` hold nothing useful until LayOut has run. `begun` separates the first
// advance of a step, which counts from its start, from the later ones; `done` steps are passed
// over by both playing and killing.
struct SeqStep {
  StepKind kind = StepKind::Interval;
  Place place = Place::Append;
  float at = 0;      // Insert: the time; Interval: the length
  std::uint64_t id = 0;  // the tween or the inner sequence
  std::function<void()> call;
  // Laid out when the sequence starts.
  float start = 0, length = 0;
  bool begun = false, done = false;
};

// An object or component the sequence lives with.
struct Binding {
  GameObject* obj = nullptr;
  Component* component = nullptr;
  std::weak_ptr<LifeToken> life;
  bool Gone() const {
    auto l = life.lock();
    if (!l || !l->alive) return true;
    return obj ? obj->destroyed() : component->destroyed();
  }
};

struct SequenceState {
  std::uint64_t id = 0;
  std::vector<SeqStep> steps;
  std::vector<Binding> bindings;
  std::function<void()> onComplete, onKill;
  bool ignoreTimeScale = false;
  int createdFrame = 0;
  bool nested = false;   // its parent drives it
  bool started = false;  // the timeline is laid out; no more steps
  bool over = false;     // at its end or killed
  float duration = 0;
  float elapsed = 0;
};

// `all` owns the states and `byId` points into them. Each state has its own allocation, so
// references to it hold when a callback creates another sequence and the vector grows.
struct SequenceWorld {
  std::vector<std::unique_ptr<SequenceState>> all;
  std::unordered_map<std::uint64_t, SequenceState*> byId;
  std::uint64_t nextId = 0;
};

SequenceWorld& SW() {
  static SequenceWorld* world = new SequenceWorld();
  return *world;
}

SequenceState* FindSeq(std::uint64_t id) {
  auto& m = SW().byId;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

// An exception in a callback is logged and goes no further; the sequence then carries on as if the
// callback had returned.
template <class F>
void Guarded(std::uint64_t id, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Sequence #" + std::to_string(id) + " " + what + " failed: " + e.what());
  } catch (...) {
    Log::Error("Sequence #" + std::to_string(id) + " " + what + " failed");
  }
}

// Places every step on the timeline and returns its length.
float LayOut(SequenceState& s) {
  float end = 0;        // the end of the timeline so far
  float lastStart = 0;  // where the step added last starts
  for (SeqStep& step : s.steps) {
    switch (step.kind) {
      case StepKind::Tween: step.length = tween_core::Length(step.id); break;
      case StepKind::Sequence: {
        SequenceState* inner = FindSeq(step.id);
        // Inner sequences are laid out first, because the parent needs their length to place what
        // follows.
        step.length = inner ? LayOut(*inner) : 0;
        break;
      }
      case StepKind::Interval: step.length = step.at; break;
      case StepKind::Callback: step.length = 0; break;
    }
    switch (step.place) {
      case Place::Append: step.start = end; break;
      // Joins the step added just before, whatever its kind or place, so a join after an insert
      // starts at the inserted time. As the first step it starts at 0.
      case Place::Join: step.start = lastStart; break;
      case Place::Insert: step.start = std::max(step.at, 0.0f); break;
    }
    lastStart = step.start;
    // The end only moves forward: a short step inserted early does not pull back what is appended
    // later.
    end = std::max(end, step.start + step.length);
  }
  s.duration = end;
  return end;
}

bool BindingGone(const SequenceState& s) {
  return std::any_of(s.bindings.begin(), s.bindings.end(), [](const Binding& b) { return b.Gone(); });
}

void KillState(SequenceState& s) {
  if (s.over) return;
  // Set before anything else, so a kill callback that kills this sequence again returns at once.
  s.over = true;
  for (SeqStep& step : s.steps) {
    if (step.done) continue;
    step.done = true;
    // Tweens end where they are, without being moved to their targets and without on-complete.
    if (step.kind == StepKind::Tween) tween_core::EndQuietly(step.id);
    if (step.kind == StepKind::Sequence) {
      // Inner sequences are killed first, so their kill callbacks run before this one's.
      if (SequenceState* inner = FindSeq(step.id)) KillState(*inner);
    }
  }
  if (s.onKill) {
    auto cb = std::move(s.onKill);
    s.onKill = nullptr;
    Guarded(s.id, "kill callback", [&] { cb(); });
  }
  s.onComplete = nullptr;
}

// Fixes the timeline while the tweens still have their full delay, which Length depends on. Inner
// sequences are started as well, so they refuse new steps even before their own turn comes.
void Start(SequenceState& s) {
  if (s.started) return;
  s.started = true;
  LayOut(s);
  for (SeqStep& step : s.steps) {
    if (step.kind != StepKind::Sequence) continue;
    if (SequenceState* inner = FindSeq(step.id)) Start(*inner);
  }
}

// Moves the timeline on by `dt`; with `toTheEnd` it plays to its end (its
// parent's clock has passed it).
void AdvanceState(SequenceState& s, float dt, bool toTheEnd) {
  if (s.over) return;
  // Checked before any step runs, so no callback or tween of this sequence is started once
  // something it is bound to has gone.
  if (BindingGone(s)) {
    KillState(s);
    return;
  }
  Start(s);
  const float before = s.elapsed;
  // A negative step counts as zero; the timeline does not run backwards.
  s.elapsed += std::max(dt, 0.0f);
  if (toTheEnd) s.elapsed = std::max(s.elapsed, s.duration);
  const float now = s.elapsed;
  // Steps run in the order they were added, not by start time, when several are reached in one
  // frame. The `step` reference holds through callbacks because a started sequence accepts no new
  // steps.
  for (std::size_t i = 0; i < s.steps.size(); ++i) {
    SeqStep& step = s.steps[i];
    if (step.done || now < step.start) continue;
    // For a step starting at 1 s, a frame that goes from 0.95 to 1.05 s passes on 0.05 s, and the
    // next, up to 1.15 s, passes on 0.1 s. The time before the start is never handed over.
    const float local = step.begun ? now - std::max(before, step.start) : now - step.start;
    step.begun = true;
    // Tells the tween or inner sequence to play to its end, so it does not lag behind the timeline
    // through rounding.
    const bool passed = now >= step.start + step.length;
    switch (step.kind) {
      case StepKind::Tween:
        if (!tween_core::StepAdopted(step.id, local, passed)) step.done = true;
        break;
      case StepKind::Sequence: {
        SequenceState* inner = FindSeq(step.id);
        if (inner) AdvanceState(*inner, local, passed);
        // An inner sequence that was killed on its own also counts as done, and the parent plays
        // on.
        if (!inner || inner->over) step.done = true;
        break;
      }
      case StepKind::Callback: {
        // Marked before the call, so the step is finished even if the callback throws or kills the
        // sequence.
        step.done = true;
        auto cb = step.call;
        Guarded(s.id, "callback", [&] { cb(); });
        break;
      }
      case StepKind::Interval:
        if (passed) step.done = true;
        break;
    }
    if (s.over) return;  // a step's callback killed the sequence
  }
  // The clock must have reached the end and every step must be done. A sequence without steps
  // passes both tests and completes on its first advance.
  if (now < s.duration) return;
  if (!std::all_of(s.steps.begin(), s.steps.end(), [](const SeqStep& st) { return st.done; })) return;
  s.over = true;
  // A completed sequence drops its kill callback, so at most one of the two ever runs. `over` is
  // already set, so killing it from on-complete has no effect.
  s.onKill = nullptr;
  if (s.onComplete) {
    auto cb = std::move(s.onComplete);
    s.onComplete = nullptr;
    Guarded(s.id, "on-complete", [&] { cb(); });
  }
}

// The sequence to add a step to, or nullptr (logged) when it has started.
SequenceState* Building(std::uint64_t id, const char* what) {
  // An unknown id is passed over silently, since the sequence may have ended and been removed.
  SequenceState* s = FindSeq(id);
  if (!s) return nullptr;
  if (s->started || s->over) {
    Log::Warning("Sequence #" + std::to_string(id) + ": " + what + " after the sequence started is ignored");
    return nullptr;
  }
  return s;
}

void AddTween(std::uint64_t seq, Place place, float at, TweenHandle tween) {
  // Has to come before Adopt: a tween adopted for a sequence that then refuses it would be left
  // with nothing to step it.
  SequenceState* s = Building(seq, "a tween added");
  if (!s) return;
  if (!tween_core::Adopt(tween.id())) {
    Log::Warning("Sequence #" + std::to_string(seq) + ": a tween that is over or in another sequence is not added");
    return;
  }
  SeqStep step;
  step.kind = StepKind::Tween;
  step.place = place;
  step.at = at;
  step.id = tween.id();
  s->steps.push_back(std::move(step));
}

void AddSequence(std::uint64_t seq, Place place, float at, Sequence inner) {
  SequenceState* s = Building(seq, "a sequence added");
  if (!s) return;
  SequenceState* in = FindSeq(inner.id());
  if (!in || in == s || in->nested || in->started || in->over) {
    Log::Warning("Sequence #" + std::to_string(seq) + ": a sequence that has started, is over or is inside another is not added");
    return;
  }
  // AdvanceSequences skips nested sequences; without this flag the inner one would be advanced
  // twice per frame.
  in->nested = true;
  SeqStep step;
  step.kind = StepKind::Sequence;
  step.place = place;
  step.at = at;
  step.id = in->id;
  s->steps.push_back(std::move(step));
}

void AddOther(std::uint64_t seq, StepKind kind, Place place, float at, std::function<void()> call) {
  SequenceState* s = Building(seq, kind == StepKind::Callback ? "a callback added" : "an interval added");
  if (!s) return;
  SeqStep step;
  step.kind = kind;
  step.place = place;
  // For an interval this is its length, and the step's place is always Append; for a callback it
  // is the time, used only when inserted.
  step.at = at;
  step.call = std::move(call);
  s->steps.push_back(std::move(step));
}

}  // namespace

// ---- Sequence ----------------------------------------------------------------------

Sequence Sequence::Create() {
  SequenceWorld& w = SW();
  auto s = std::make_unique<SequenceState>();
  s->id = ++w.nextId;
  s->createdFrame = Time::frameCount();
  const std::uint64_t id = s->id;
  w.byId[id] = s.get();
  w.all.push_back(std::move(s));
  return Sequence(id);
}

// True from creation on, even before the first frame has advanced the sequence.
bool Sequence::running() const {
  const SequenceState* s = FindSeq(id_);
  return s && !s->over;
}

// Before the start the timeline is laid out afresh on each call, so steps added since are
// included. Afterwards the stored value is used, because delays have run down and finished tweens
// would report 0.
float Sequence::duration() const {
  SequenceState* s = FindSeq(id_);
  if (!s) return 0;
  return s->started ? s->duration : LayOut(*s);
}

Sequence& Sequence::Append(TweenHandle tween) {
  AddTween(id_, Place::Append, 0, tween);
  return *this;
}
Sequence& Sequence::Append(Sequence inner) {
  AddSequence(id_, Place::Append, 0, inner);
  return *this;
}
Sequence& Sequence::Join(TweenHandle tween) {
  AddTween(id_, Place::Join, 0, tween);
  return *this;
}
Sequence& Sequence::Join(Sequence inner) {
  AddSequence(id_, Place::Join, 0, inner);
  return *this;
}
Sequence& Sequence::Insert(float at, TweenHandle tween) {
  AddTween(id_, Place::Insert, at, tween);
  return *this;
}
Sequence& Sequence::Insert(float at, Sequence inner) {
  AddSequence(id_, Place::Insert, at, inner);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  AddOther(id_, StepKind::Interval, Place::Append, std::max(seconds, 0.0f), {});
  return *this;
}
// Takes no time, so whatever is appended next starts at the same moment.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  AddOther(id_, StepKind::Callback, Place::Append, 0, std::move(callback));
  return *this;
}
// A negative time is treated as 0, and a time past the current end lengthens the sequence.
Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  AddOther(id_, StepKind::Callback, Place::Insert, at, std::move(callback));
  return *this;
}

// May be called several times; the sequence is killed as soon as any one of its bindings is gone.
Sequence& Sequence::BindTo(GameObject& obj) {
  if (SequenceState* s = FindSeq(id_)) s->bindings.push_back({&obj, nullptr, obj.lifeToken()});
  return *this;
}
Sequence& Sequence::BindTo(Component& component) {
  if (SequenceState* s = FindSeq(id_)) s->bindings.push_back({nullptr, &component, component.lifeToken()});
  return *this;
}
Sequence& Sequence::SetOnComplete(std::function<void()> onComplete) {
  if (SequenceState* s = FindSeq(id_); s && !s->over) s->onComplete = std::move(onComplete);
  return *this;
}
Sequence& Sequence::SetOnKill(std::function<void()> onKill) {
  if (SequenceState* s = FindSeq(id_); s && !s->over) s->onKill = std::move(onKill);
  return *this;
}
// Counts only for a sequence without a parent, as an inner one gets its time from the parent's
// clock.
Sequence& Sequence::SetIgnoreTimeScale(bool ignore) {
  if (SequenceState* s = FindSeq(id_)) s->ignoreTimeScale = ignore;
  return *this;
}

void Sequence::Kill() {
  if (SequenceState* s = FindSeq(id_)) KillState(*s);
}

// Matches bindings to the object itself, not those made to a component. A nested sequence bound to
// the object is killed alone; its parent goes on.
void Sequence::Kill(GameObject& obj) {
  // Gathered first: a kill callback may make or kill sequences.
  std::vector<std::uint64_t> bound;
  for (const auto& s : SW().all) {
    if (s->over) continue;
    for (const Binding& b : s->bindings) {
      if (b.obj == &obj) {
        bound.push_back(s->id);
        break;
      }
    }
  }
  for (std::uint64_t id : bound) {
    // Looked up again by id, and KillState ignores one that an earlier callback has already
    // killed.
    if (SequenceState* s = FindSeq(id)) KillState(*s);
  }
}

// Inner sequences count as well as those that contain them.
std::size_t Sequence::Count() {
  std::size_t n = 0;
  for (const auto& s : SW().all) n += s->over ? 0 : 1;
  return n;
}

// ---- the tween phase -------------------------------------------------------------------

namespace tween_core {

void AdvanceSequences(float scaledStep, float unscaledStep) {
  SequenceWorld& w = SW();
  const int frame = Time::frameCount();
  // Sequences made during this pass (by callbacks) start with the next frame.
  const std::size_t count = w.all.size();
  for (std::size_t i = 0; i < count && i < w.all.size(); ++i) {
    SequenceState* s = w.all[i].get();
    if (s->over || s->nested) continue;
    if (s->createdFrame == frame) {
      // A sequence gets no time in the frame it was made in, but one whose binding has already
      // gone is killed at once rather than a frame later.
      if (BindingGone(*s)) KillState(*s);
      continue;
    }
    AdvanceState(*s, s->ignoreTimeScale ? unscaledStep : scaledStep, false);
  }
  // A sequence at its end or killed is forgotten (a parent that still plays
  // counts a step whose sequence is gone as done).
  std::erase_if(w.all, [&w](const std::unique_ptr<SequenceState>& s) {
    if (!s->over) return false;
    w.byId.erase(s->id);
    return true;
  });
}

void KillSequencesBoundTo(GameObject& obj) { Sequence::Kill(obj); }

// Clears without running kill callbacks and leaves the id counter alone, so old handles find
// nothing afterwards.
void ResetSequences() {
  SequenceWorld& w = SW();
  w.all.clear();
  w.byId.clear();
}

}  // namespace tween_core

}  // namespace engine
