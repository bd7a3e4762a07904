/*
 * Runs timed property changes: it keeps every tween in one shared table, and handles refer to
 * entries by id, so a handle to a finished tween finds nothing and its setters do nothing. The
 * named forms build getters and setters that Create and ToChannels store; Advance then steps each
 * free tween once per frame, and Step turns elapsed time into eased progress that Apply writes. A
 * tween taken over by a sequence is skipped by that pass and stepped through tween_core on the
 * sequence's clock. Ending a tween only marks it; its state is freed after the free tweens and the
 * sequences have both been advanced, so pointers held during callbacks stay valid.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/TweenCore.h"
#include "platform/engine/UI.h"

namespace engine {

// ---- easing curves ------------------------------------------------------------

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of the same steepness, each shifted to its own lowest point. Because n equals d
// squared, they meet at exactly 1: the first gives n / (d * d) = 1 at t = 1 / d, and the second
// dips to 0.75 at 1.5 / d and is back at 0.75 + 0.25 = 1 at 2 / d. Changing n or d alone makes the
// curve jump between arcs.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1, which Evaluate ensures. Some formulas miss the ends
// slightly: InExpo would give 2^-10, about 0.001, at t = 0. The InOut forms run the In curve at
// double speed up to 0.5 and its mirror image after that.
float EvaluateInner(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    // The Back curves leave the 0 to 1 range on the way: InBack at t = 0.5 gives about 0.338 -
    // 0.425 = -0.088, so a setter may receive values beyond the start or the target.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value that is not one of the enumerators; it is treated as linear.
  return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Returning exact 0 and 1 here matters further on: FloatAt and BezierAt compare against those
  // two values to hit the end points without rounding.
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  return EvaluateInner(ease, t);
}

// ---- tween state -----------------------------------------------------------------

namespace {

// One entry of the table. `delay` counts down to zero, while `elapsed` counts up within the
// current pass only and is wound back when another pass starts.
struct TweenState {
  std::uint64_t id = 0;
  // May dangle once the object is gone, so `life` has to be checked before it is dereferenced.
  GameObject* obj = nullptr;
  std::weak_ptr<LifeToken> life;
  // Tells a tween that never had an object from one whose object has died; a null check on `life`
  // could not.
  bool hasObject = false;
  int createdFrame = 0;
  bool adopted = false;  // a sequence drives it (the frame's own pass skips it)

  float duration = 0;
  float delay = 0;
  float elapsed = 0;
  Ease ease = Ease::Linear;
  int repeat = 1;      // plays in all (-1: for ever)
  int playsDone = 0;
  int pingPong = 0;    // back-and-forths (-1: for ever), 0: none
  int pingsDone = 0;
  bool backwards = false;
  bool ignoreTimeScale = false;
  bool begun = false;
  bool over = false;   // finished or cancelled

  // The property: `channels` values read when the tween begins (or given by
  // SetFrom) and eased one by one towards `to`.
  int channels = 0;
  TweenChannels from{}, to{};
  bool fromSet = false;
  bool relative = false;  // `to` is added to the start value
  std::function<TweenChannels()> read;
  std::function<void(const TweenChannels&)> write;
  // A tween that is not a straight line (the curve move) writes its own
  // value from the eased progress.
  std::function<void(float)> drive;
  bool updateWithValue = false;  // Value: on-update gets the value, not the progress

  std::function<void(float)> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> action;  // DelayedCall
};

// `tweens` owns the states and `byId` points into them, so an entry must leave both together.
// `compactDue` says that at least one ended state is waiting to be removed.
struct TweenWorld {
  std::vector<std::unique_ptr<TweenState>> tweens;
  std::unordered_map<std::uint64_t, TweenState*> byId;
  std::uint64_t nextId = 0;
  bool compactDue = false;
};

// Allocated once and never deleted, so it can still be reached while other static objects are
// being destroyed at exit.
TweenWorld& W() {
  static TweenWorld* world = new TweenWorld();
  return *world;
}

TweenState* Find(std::uint64_t id) {
  auto& m = W().byId;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

// The returned reference survives later growth of the vector, because each state has its own heap
// allocation. A negative or NaN length becomes 0, which makes the tween finish on its first step.
TweenState& Create(GameObject* obj, float seconds) {
  TweenWorld& w = W();
  auto t = std::make_unique<TweenState>();
  // Ids start at 1, so a default handle with id 0 matches no tween.
  t->id = ++w.nextId;
  t->duration = seconds > 0 ? seconds : 0;
  t->createdFrame = Time::frameCount();
  if (obj) {
    t->obj = obj;
    t->life = obj->lifeToken();
    t->hasObject = true;
  }
  TweenState& ref = *t;
  w.byId[ref.id] = t.get();
  w.tweens.push_back(std::move(t));
  return ref;
}

// The token is tested first and the object is asked only if the token is alive; the other order
// could read freed memory. Advance and StepAdopted call this before each Step, which is what lets
// the getters and setters hold raw pointers.
bool ObjectGone(const TweenState& t) {
  if (!t.hasObject) return false;
  auto life = t.life.lock();
  return !life || !life->alive || t.obj->destroyed();
}

Graphic* GraphicOf(GameObject& obj) { return obj.GetComponent<Graphic>(); }

float FloatAt(float a, float b, float e) {
  if (e == 0) return a;
  if (e == 1) return b;  // exactly the target
  return Lerp(a, b, e);
}

// Takes the start value from the property (or the SetFrom value).
void Begin(TweenState& t) {
  // Runs once per tween, so repeats and ping-pongs reuse the same start value instead of reading
  // the property again at the end of a pass.
  t.begun = true;
  if (t.fromSet || !t.read) return;
  t.from = t.read();
}

// Cubic Bernstein weights, which add up to 1. At e = 0.5 they are 0.125, 0.375, 0.375 and 0.125,
// so the two control points pull three times as hard as the ends.
Vec3 BezierAt(const std::array<Vec3, 4>& p, float e) {
  if (e == 0) return p[0];
  if (e == 1) return p[3];
  const float u = 1 - e;
  const float b0 = u * u * u, b1 = 3 * u * u * e, b2 = 3 * u * e * e, b3 = e * e * e;
  return p[0] * b0 + p[1] * b1 + p[2] * b2 + p[3] * b3;
}

// Writes the property for eased progress `e` and reports it.
void Apply(TweenState& t, float e) {
  // Starts from a copy of `from`, so channels beyond `channels` keep their start value. A tween
  // with no channels, such as a curve move or a delayed call, skips the loop.
  TweenChannels value = t.from;
  for (int i = 0; i < t.channels; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // In relative mode `to` is an offset: from 30 with `to` 90, e = 0.5 gives 75. Otherwise it is
    // the target itself.
    value[k] = t.relative ? t.from[k] + t.to[k] * e : FloatAt(t.from[k], t.to[k], e);
  }
  if (t.write) t.write(value);
  if (t.drive) t.drive(e);
  // Comes after the write, so the callback sees the property already at its new value.
  if (t.onUpdate) {
    auto cb = t.onUpdate;  // the callback may cancel the tween
    cb(t.updateWithValue ? value[0] : e);
  }
}

// Does nothing the second time, so it may be called from a callback that runs inside Step. The
// state stays in the table until Advance compacts it.
void End(TweenState& t) {
  if (t.over) return;
  t.over = true;
  W().compactDue = true;
}

// Stops an exception at the callback, so one failing tween does not cut short the pass for the
// others. A failed update leaves the tween running; it is tried again on its next step.
template <class F>
void GuardedCall(const TweenState& t, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Tween #" + std::to_string(t.id) + " " + what + " failed: " + e.what());
  } catch (...) {
    Log::Error("Tween #" + std::to_string(t.id) + " " + what + " failed");
  }
}

// Advances one tween by `dt` seconds of its clock.
void Step(TweenState& t, float dt) {
  if (t.delay > 0) {
    t.delay -= dt;
    if (t.delay > 0) return;
    // With 0.1 s of delay left and a step of 0.25 s, `delay` becomes -0.15 and the tween begins
    // with 0.15 s already played.
    dt = -t.delay;  // what is left of this step goes into the tween
    t.delay = 0;
  }
  if (!t.begun) Begin(t);
  t.elapsed += dt;
  // The zero-length test comes first so that `raw` is set to 1 without dividing by zero.
  const bool done = t.duration <= 0 || t.elapsed >= t.duration;
  const float raw = t.duration <= 0 ? 1.0f : std::min(t.elapsed / t.duration, 1.0f);
  // Going back evaluates the same curve at 1 - raw, so the path is retraced exactly: with InQuad,
  // a quarter of the way back gives 0.75 * 0.75 = 0.5625.
  GuardedCall(t, "update", [&] { Apply(t, Evaluate(t.ease, t.backwards ? 1 - raw : raw)); });
  // `over` is already set here if the update callback cancelled the tween; no completion may
  // follow then.
  if (t.over || !done) return;
  // One pass is over: finish, or start the next pass (back, or again).
  bool finished = false;
  // Ping-pong takes precedence over `repeat`. Only the return leg counts as a round trip, so a
  // count of 1 takes two passes and ends at the start value.
  if (t.pingPong != 0) {
    if (!t.backwards) {
      t.backwards = true;
    } else {
      t.backwards = false;
      ++t.pingsDone;
      finished = t.pingPong > 0 && t.pingsDone >= t.pingPong;
    }
  } else {
    ++t.playsDone;
    finished = t.repeat >= 0 && t.playsDone >= t.repeat;
  }
  if (!finished) {
    // Leaving here also keeps the fmod below from taking a remainder by zero.
    if (t.duration <= 0) return;  // a looping zero-length tween plays once per frame
    // Leftover time carries into the next pass.
    t.elapsed = std::fmod(std::max(t.elapsed - t.duration, 0.0f), t.duration);
    if (t.elapsed > 0) {
      const float r2 = t.elapsed / t.duration;
      GuardedCall(t, "update", [&] { Apply(t, Evaluate(t.ease, t.backwards ? 1 - r2 : r2)); });
    }
    return;
  }
  // Marked as over before the callbacks, so running() is already false inside them and cancelling
  // this tween there changes nothing.
  End(t);
  if (t.action) {
    auto a = t.action;
    GuardedCall(t, "call", [&] { a(); });
  }
  if (t.onComplete) {
    // Moved out, so it can run only once.
    auto cb = std::move(t.onComplete);  // may cancel or start tweens on the same object
    GuardedCall(t, "on-complete", [&] { cb(); });
  }
}

}  // namespace

// ---- the sequences' hold on their tweens ----------------------------------------------

namespace tween_core {

// From here on Advance skips the tween, so the caller must step it or end it; otherwise it stays
// in the table without moving.
bool Adopt(std::uint64_t id) {
  TweenState* t = Find(id);
  if (!t || t->over || t->adopted) return false;
  t->adopted = true;
  // An endless loop has no length to lay out on a timeline, and playing it to its end would not
  // finish either.
  if (t->repeat < 0 || t->pingPong < 0) {
    Log::Warning("Tween #" + std::to_string(id) + " loops for ever inside a sequence; it plays once there");
    if (t->repeat < 0) t->repeat = 1;
    if (t->pingPong < 0) t->pingPong = 1;
  }
  return true;
}

// A delay of 0.2 s and a duration of 0.5 s with two round trips gives 0.2 + 0.5 * 4 = 2.2 s. The
// delay shrinks as the tween is stepped, so the result is the full length only before the first
// step. An unknown id gives 0.
float Length(std::uint64_t id) {
  const TweenState* t = Find(id);
  if (!t) return 0;
  const int passes = t->pingPong != 0 ? 2 * std::max(t->pingPong, 1) : std::max(t->repeat, 1);
  return t->delay + t->duration * static_cast<float>(passes);
}

bool Running(std::uint64_t id) {
  const TweenState* t = Find(id);
  return t && !t->over;
}

bool StepAdopted(std::uint64_t id, float dt, bool toTheEnd) {
  TweenState* t = Find(id);
  if (!t || t->over) return false;
  if (ObjectGone(*t)) {
    End(*t);  // quietly, as on its own
    return false;
  }
  Step(*t, dt);
  // The sequence's clock has passed the tween's end: rounding in the sum of
  // the steps must not leave it a hair short of its target.
  for (int guard = 0; toTheEnd && !t->over && guard < 100000; ++guard) {
    // Checked on every turn, because a callback in the step before may have destroyed the object.
    if (ObjectGone(*t)) {
      End(*t);
      break;
    }
    // The small minimum keeps time moving when rounding leaves nothing, or less than nothing, to
    // play.
    Step(*t, std::max(t->delay + t->duration - t->elapsed, 1e-4f));
  }
  return !t->over;
}

void EndQuietly(std::uint64_t id) {
  if (TweenState* t = Find(id)) End(*t);
}

}  // namespace tween_core

// ---- TweenHandle -------------------------------------------------------------------

bool TweenHandle::running() const {
  const TweenState* t = Find(id_);
  return t && !t->over;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenState* t = Find(id_)) t->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenState* t = Find(id_)) t->delay = seconds > 0 ? seconds : 0;
  return *this;
}
TweenHandle& TweenHandle::SetRepeat(int count) {
  // Negative counts become the endless marker -1 and 0 becomes 1, so a tween plays at least once.
  if (TweenState* t = Find(id_)) t->repeat = count < 0 ? -1 : std::max(count, 1);
  return *this;
}
TweenHandle& TweenHandle::SetLoopPingPong(int count) {
  if (TweenState* t = Find(id_)) t->pingPong = count < 0 ? -1 : std::max(count, 1);
  return *this;
}
TweenHandle& TweenHandle::SetOnUpdate(std::function<void(float)> onUpdate) {
  if (TweenState* t = Find(id_)) t->onUpdate = std::move(onUpdate);
  return *this;
}
TweenHandle& TweenHandle::SetOnComplete(std::function<void()> onComplete) {
  if (TweenState* t = Find(id_)) t->onComplete = std::move(onComplete);
  return *this;
}
TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
  if (TweenState* t = Find(id_)) t->ignoreTimeScale = ignore;
  return *this;
}
TweenHandle& TweenHandle::SetFrom(Vec3 from) {
  if (TweenState* t = Find(id_)) {
    // Only three numbers are given, so the fourth channel keeps what it had.
    t->from = {from.x, from.y, from.z, t->from[3]};
    t->fromSet = true;
  }
  return *this;
}
TweenHandle& TweenHandle::SetFrom(float from) {
  // A single number starts every channel there (a scale on every axis).
  if (TweenState* t = Find(id_)) {
    t->from = {from, from, from, from};
    t->fromSet = true;
  }
  return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
  if (TweenState* t = Find(id_)) t->relative = relative;
  return *this;
}

// ---- Tween ------------------------------------------------------------------------

TweenHandle Tween::ToChannels(GameObject* obj, int channels, std::function<TweenChannels()> read,
                              std::function<void(const TweenChannels&)> write, TweenChannels to, float seconds) {
  TweenState& t = Create(obj, seconds);
  // The channel count indexes arrays of four, hence the clamp. The property is not read here but
  // in Begin, after the delay.
  t.channels = std::clamp(channels, 0, 4);
  t.read = std::move(read);
  t.write = std::move(write);
  t.to = to;
  return TweenHandle(t.id);
}

// The lambdas capture the raw transform, as the other named forms do with their target; ObjectGone
// is consulted before each step that uses it.
TweenHandle Tween::Scale(GameObject& obj, Vec3 to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<Vec3>(&obj, [r] { return r->localScale; }, [r](const Vec3& v) { r->localScale = v; }, to, seconds);
}
TweenHandle Tween::MoveAnchored(GameObject& obj, Vec2 to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<Vec2>(&obj, [r] { return r->anchoredPosition; }, [r](const Vec2& v) { r->anchoredPosition = v; }, to,
                  seconds);
}
// Writes x alone, so a separate tween can move y at the same time.
TweenHandle Tween::MoveAnchoredX(GameObject& obj, float to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<float>(&obj, [r] { return r->anchoredPosition.x; }, [r](const float& v) { r->anchoredPosition.x = v; },
                   to, seconds);
}
TweenHandle Tween::MoveAnchoredY(GameObject& obj, float to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<float>(&obj, [r] { return r->anchoredPosition.y; }, [r](const float& v) { r->anchoredPosition.y = v; },
                   to, seconds);
}
TweenHandle Tween::Move(GameObject& obj, Vec3 to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<Vec3>(&obj, [r] { return r->position(); }, [r](const Vec3& v) { r->SetPosition(v); }, to, seconds);
}
// The start is points[0], not where the object is now. The path comes from `drive` alone, so
// SetFrom and SetRelative do not alter it. The points are copied into the lambda.
TweenHandle Tween::MoveBezier(GameObject& obj, const std::array<Vec3, 4>& points, float seconds) {
  TweenState& t = Create(&obj, seconds);
  RectTransform* r = &obj.rect();
  t.drive = [r, points](float e) { r->SetPosition(BezierAt(points, e)); };
  return TweenHandle(t.id);
}
TweenHandle Tween::Rotate(GameObject& obj, Vec3 toEuler, float seconds) {
  RectTransform* r = &obj.rect();
  return To<Vec3>(&obj, [r] { return r->localEulerAngles; }, [r](const Vec3& v) { r->localEulerAngles = v; },
                  toEuler, seconds);
}
// The target is an offset from the angle at the start, so from 30 with 90 degrees it ends at 120.
// Repeats go over the same 90 degrees again rather than adding up, since the start is read once.
TweenHandle Tween::RotateAround(GameObject& obj, int axis, float degrees, float seconds) {
  RectTransform* r = &obj.rect();
  const int a = std::clamp(axis, 0, 2);
  auto angle = [r, a]() -> float& {
    return a == 0 ? r->localEulerAngles.x : a == 1 ? r->localEulerAngles.y : r->localEulerAngles.z;
  };
  return To<float>(&obj, [angle] { return angle(); }, [angle](const float& v) { angle() = v; }, degrees, seconds)
      .SetRelative(true);
}
TweenHandle Tween::Size(GameObject& obj, Vec2 to, float seconds) {
  RectTransform* r = &obj.rect();
  return To<Vec2>(&obj, [r] { return r->size(); }, [r](const Vec2& v) { r->SetSize(v); }, to, seconds);
}
// The graphic is looked up on each read and write instead of being kept, so it may be added or
// removed while the tween runs. Without one nothing is written, but the tween still takes its time
// and completes.
TweenHandle Tween::ColorTo(GameObject& obj, Color to, float seconds) {
  GameObject* o = &obj;
  return To<Color>(
      &obj,
      [o] {
        Graphic* g = GraphicOf(*o);
        return g ? g->color : Color::Clear();
      },
      [o](const Color& c) {
        if (Graphic* g = GraphicOf(*o)) g->color = c;
      },
      to, seconds);
}
TweenHandle Tween::Alpha(GameObject& obj, float to, float seconds) {
  GameObject* o = &obj;
  return To<float>(
      &obj,
      [o] {
        Graphic* g = GraphicOf(*o);
        return g ? g->color.a : 0.0f;
      },
      [o](const float& a) {
        if (Graphic* g = GraphicOf(*o)) g->color.a = a;
      },
      to, seconds);
}
TweenHandle Tween::AlphaCanvas(GameObject& obj, float to, float seconds) {
  GameObject* o = &obj;
  return To<float>(
      &obj,
      [o] {
        auto* cg = o->GetComponent<CanvasGroup>();
        return cg ? cg->alpha : 0.0f;
      },
      [o](const float& a) {
        if (auto* cg = o->GetComponent<CanvasGroup>()) cg->alpha = a;
      },
      to, seconds);
}
// Has no getter or setter: the start is fixed at once and the value reaches the caller only
// through the update callback. A later SetOnUpdate replaces that callback and gets the value too.
TweenHandle Tween::Value(GameObject* obj, float from, float to, float seconds,
                         std::function<void(float)> onUpdate) {
  TweenHandle h = ToChannels(obj, 1, {}, {}, TweenValue<float>::Pack(to), seconds);
  TweenState* t = Find(h.id());
  t->from = TweenValue<float>::Pack(from);
  t->fromSet = true;
  t->updateWithValue = true;
  t->onUpdate = std::move(onUpdate);
  return h;
}
// The wait is the duration, not the delay, so SetDelay adds to it. The action runs when the tween
// ends, before any on-complete.
TweenHandle Tween::DelayedCall(GameObject* obj, float seconds, std::function<void()> action) {
  TweenState& t = Create(obj, seconds);
  t.action = std::move(action);
  return TweenHandle(t.id);
}

void Tween::Cancel(GameObject& obj) {
  // End runs no callbacks, so the vector cannot change under this loop. The sequences come
  // afterwards because their kill callbacks may create tweens.
  for (auto& t : W().tweens)
    if (t->hasObject && t->obj == &obj && !t->over) End(*t);
  tween_core::KillSequencesBoundTo(obj);
}

void Tween::Cancel(const TweenHandle& handle) {
  if (TweenState* t = Find(handle.id())) End(*t);
}

// Also true while a tween waits out its delay or for its turn in a sequence.
bool Tween::IsTweening(const GameObject& obj) {
  for (const auto& t : W().tweens)
    if (t->hasObject && t->obj == &obj && !t->over && !ObjectGone(*t)) return true;
  return false;
}

// Ended tweens that are still waiting to be removed are not counted.
std::size_t Tween::Count() {
  std::size_t n = 0;
  for (const auto& t : W().tweens) n += t->over ? 0 : 1;
  return n;
}

void Tween::Advance(float scaledStep, float unscaledStep) {
  TweenWorld& w = W();
  const int frame = Time::frameCount();
  // Tweens made during this pass (by callbacks) start with the next frame.
  const std::size_t count = w.tweens.size();
  // Goes by index because callbacks may append to the vector, which would invalidate iterators.
  for (std::size_t i = 0; i < count && i < w.tweens.size(); ++i) {
    TweenState* t = w.tweens[i].get();
    if (t->over || t->adopted) continue;
    if (ObjectGone(*t)) {
      End(*t);  // quietly: no callbacks
      continue;
    }
    if (t->createdFrame == frame) continue;  // time starts after the frame it was made in
    Step(*t, t->ignoreTimeScale ? unscaledStep : scaledStep);
  }
  // The sequences drive their own tweens, after the free ones.
  tween_core::AdvanceSequences(scaledStep, unscaledStep);
  if (w.compactDue) {
    w.compactDue = false;
    // The id leaves the map while the state still exists; the vector then frees it.
    std::erase_if(w.tweens, [&w](const std::unique_ptr<TweenState>& t) {
      if (!t->over) return false;
      w.byId.erase(t->id);
      return true;
    });
  }
}

// Drops everything without running callbacks. The id counter carries on, so handles from before
// the reset cannot match a new tween.
void Tween::Reset() {
  tween_core::ResetSequences();
  TweenWorld& w = W();
  w.tweens.clear();
  w.byId.clear();
  w.compactDue = false;
}

}  // namespace engine
