#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/UI.h"

namespace engine {

// ---- easing curves ------------------------------------------------------------

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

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
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  return EvaluateInner(ease, t);
}

// ---- tween state -----------------------------------------------------------------

namespace {

enum class Kind : std::uint8_t {
  Scale, MoveAnchored, MoveAnchoredX, MoveAnchoredY, Move, Bezier, Rotate, RotateAround, Size,
  Color, Alpha, AlphaCanvas, Value, Delay
};

struct TweenState {
  std::uint64_t id = 0;
  Kind kind = Kind::Value;
  GameObject* obj = nullptr;
  std::weak_ptr<LifeToken> life;
  bool hasObject = false;
  int createdFrame = 0;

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

  Vec3 from, to;
  bool fromSet = false;
  float fromF = 0, toF = 0;
  bool fromFSet = false;
  int axis = 2;
  std::array<Vec3, 4> points{};

  std::function<void(float)> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> action;  // DelayedCall
};

struct TweenWorld {
  std::vector<std::unique_ptr<TweenState>> tweens;
  std::unordered_map<std::uint64_t, TweenState*> byId;
  std::uint64_t nextId = 0;
  bool compactDue = false;
};

TweenWorld& W() {
  static TweenWorld* world = new TweenWorld();
  return *world;
}

TweenState* Find(std::uint64_t id) {
  auto& m = W().byId;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

TweenHandle Create(GameObject* obj, Kind kind, float seconds) {
  TweenWorld& w = W();
  auto t = std::make_unique<TweenState>();
  t->id = ++w.nextId;
  t->kind = kind;
  t->duration = seconds > 0 ? seconds : 0;
  t->createdFrame = Time::frameCount();
  if (obj) {
    t->obj = obj;
    t->life = obj->lifeToken();
    t->hasObject = true;
  }
  const std::uint64_t id = t->id;
  w.byId[id] = t.get();
  w.tweens.push_back(std::move(t));
  return TweenHandle(id);
}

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
Vec3 Vec3At(Vec3 a, Vec3 b, float e) { return {FloatAt(a.x, b.x, e), FloatAt(a.y, b.y, e), FloatAt(a.z, b.z, e)}; }

// Takes the start value from the object (or the SetFrom value).
void Begin(TweenState& t) {
  t.begun = true;
  if (!t.hasObject) return;
  RectTransform& r = t.obj->rect();
  const auto pick = [&](Vec3 current) { return t.fromSet ? t.from : current; };
  switch (t.kind) {
    case Kind::Scale: t.from = pick(r.localScale); break;
    case Kind::MoveAnchored: t.from = pick(Vec3(r.anchoredPosition)); break;
    case Kind::MoveAnchoredX: if (!t.fromFSet) t.fromF = r.anchoredPosition.x; break;
    case Kind::MoveAnchoredY: if (!t.fromFSet) t.fromF = r.anchoredPosition.y; break;
    case Kind::Move: t.from = pick(r.position()); break;
    case Kind::Rotate: t.from = pick(r.localEulerAngles); break;
    case Kind::RotateAround: {
      const Vec3 e = r.localEulerAngles;
      t.fromF = t.axis == 0 ? e.x : t.axis == 1 ? e.y : e.z;
      break;
    }
    case Kind::Size: t.from = pick(Vec3(r.size())); break;
    case Kind::Color:
      if (Graphic* g = GraphicOf(*t.obj)) {
        t.from = {g->color.r, g->color.g, g->color.b};
        t.fromF = g->color.a;
      }
      break;
    case Kind::Alpha:
      if (!t.fromFSet) {
        if (Graphic* g = GraphicOf(*t.obj)) t.fromF = g->color.a;
      }
      break;
    case Kind::AlphaCanvas:
      if (!t.fromFSet) {
        if (auto* cg = t.obj->GetComponent<CanvasGroup>()) t.fromF = cg->alpha;
      }
      break;
    default: break;
  }
}

Vec3 BezierAt(const std::array<Vec3, 4>& p, float e) {
  if (e == 0) return p[0];
  if (e == 1) return p[3];
  // points[2] pulls near the start, points[1] near the end.
  const float u = 1 - e;
  const float b0 = u * u * u, b1 = 3 * u * u * e, b2 = 3 * u * e * e, b3 = e * e * e;
  return p[0] * b0 + p[2] * b1 + p[1] * b2 + p[3] * b3;
}

// Writes the property for eased progress `e` and reports it.
void Apply(TweenState& t, float e) {
  if (t.hasObject) {
    RectTransform& r = t.obj->rect();
    switch (t.kind) {
      case Kind::Scale: r.localScale = Vec3At(t.from, t.to, e); break;
      case Kind::MoveAnchored: r.anchoredPosition = Vec3At(t.from, t.to, e).xy(); break;
      case Kind::MoveAnchoredX: r.anchoredPosition.x = FloatAt(t.fromF, t.toF, e); break;
      case Kind::MoveAnchoredY: r.anchoredPosition.y = FloatAt(t.fromF, t.toF, e); break;
      case Kind::Move: r.SetPosition(Vec3At(t.from, t.to, e)); break;
      case Kind::Bezier: r.SetPosition(BezierAt(t.points, e)); break;
      case Kind::Rotate: r.localEulerAngles = Vec3At(t.from, t.to, e); break;
      case Kind::RotateAround: {
        const float v = t.fromF + t.toF * e;
        (t.axis == 0 ? r.localEulerAngles.x : t.axis == 1 ? r.localEulerAngles.y : r.localEulerAngles.z) = v;
        break;
      }
      case Kind::Size: r.SetSize(Vec3At(t.from, t.to, e).xy()); break;
      case Kind::Color:
        if (Graphic* g = GraphicOf(*t.obj)) {
          const Vec3 c = Vec3At(t.from, t.to, e);
          g->color = {c.x, c.y, c.z, FloatAt(t.fromF, t.toF, e)};
        }
        break;
      case Kind::Alpha:
        if (Graphic* g = GraphicOf(*t.obj)) g->color.a = FloatAt(t.fromF, t.toF, e);
        break;
      case Kind::AlphaCanvas:
        if (auto* cg = t.obj->GetComponent<CanvasGroup>()) cg->alpha = FloatAt(t.fromF, t.toF, e);
        break;
      default: break;
    }
  }
  if (t.onUpdate) {
    auto cb = t.onUpdate;  // the callback may cancel the tween
    cb(t.kind == Kind::Value ? FloatAt(t.fromF, t.toF, e) : e);
  }
}

void End(TweenState& t) {
  if (t.over) return;
  t.over = true;
  W().compactDue = true;
}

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
    dt = -t.delay;  // what is left of this step goes into the tween
    t.delay = 0;
  }
  if (!t.begun) Begin(t);
  t.elapsed += dt;
  const bool done = t.duration <= 0 || t.elapsed >= t.duration;
  const float raw = t.duration <= 0 ? 1.0f : std::min(t.elapsed / t.duration, 1.0f);
  GuardedCall(t, "update", [&] { Apply(t, Evaluate(t.ease, t.backwards ? 1 - raw : raw)); });
  if (t.over || !done) return;
  // One pass is over: finish, or start the next pass (back, or again).
  bool finished = false;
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
    if (t.duration <= 0) return;  // a looping zero-length tween plays once per frame
    // Leftover time carries into the next pass.
    t.elapsed = std::fmod(std::max(t.elapsed - t.duration, 0.0f), t.duration);
    if (t.elapsed > 0) {
      const float r2 = t.elapsed / t.duration;
      GuardedCall(t, "update", [&] { Apply(t, Evaluate(t.ease, t.backwards ? 1 - r2 : r2)); });
    }
    return;
  }
  End(t);
  if (t.action) {
    auto a = t.action;
    GuardedCall(t, "call", [&] { a(); });
  }
  if (t.onComplete) {
    auto cb = std::move(t.onComplete);  // may cancel or start tweens on the same object
    GuardedCall(t, "on-complete", [&] { cb(); });
  }
}

}  // namespace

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
    t->from = from;
    t->fromSet = true;
    t->fromF = from.x;
    t->fromFSet = true;
  }
  return *this;
}
TweenHandle& TweenHandle::SetFrom(float from) {
  if (TweenState* t = Find(id_)) {
    t->fromF = from;
    t->fromFSet = true;
    t->from = {from, from, from};
    t->fromSet = t->kind == Kind::Scale;  // a single number scales every axis
  }
  return *this;
}

// ---- Tween ------------------------------------------------------------------------

TweenHandle Tween::Scale(GameObject& obj, Vec3 to, float seconds) {
  TweenHandle h = Create(&obj, Kind::Scale, seconds);
  Find(h.id())->to = to;
  return h;
}
TweenHandle Tween::MoveAnchored(GameObject& obj, Vec2 to, float seconds) {
  TweenHandle h = Create(&obj, Kind::MoveAnchored, seconds);
  Find(h.id())->to = Vec3(to);
  return h;
}
TweenHandle Tween::MoveAnchoredX(GameObject& obj, float to, float seconds) {
  TweenHandle h = Create(&obj, Kind::MoveAnchoredX, seconds);
  Find(h.id())->toF = to;
  return h;
}
TweenHandle Tween::MoveAnchoredY(GameObject& obj, float to, float seconds) {
  TweenHandle h = Create(&obj, Kind::MoveAnchoredY, seconds);
  Find(h.id())->toF = to;
  return h;
}
TweenHandle Tween::Move(GameObject& obj, Vec3 to, float seconds) {
  TweenHandle h = Create(&obj, Kind::Move, seconds);
  Find(h.id())->to = to;
  return h;
}
TweenHandle Tween::MoveBezier(GameObject& obj, const std::array<Vec3, 4>& points, float seconds) {
  TweenHandle h = Create(&obj, Kind::Bezier, seconds);
  Find(h.id())->points = points;
  return h;
}
TweenHandle Tween::Rotate(GameObject& obj, Vec3 toEuler, float seconds) {
  TweenHandle h = Create(&obj, Kind::Rotate, seconds);
  Find(h.id())->to = toEuler;
  return h;
}
TweenHandle Tween::RotateAround(GameObject& obj, int axis, float degrees, float seconds) {
  TweenHandle h = Create(&obj, Kind::RotateAround, seconds);
  TweenState* t = Find(h.id());
  t->axis = std::clamp(axis, 0, 2);
  t->toF = degrees;
  return h;
}
TweenHandle Tween::Size(GameObject& obj, Vec2 to, float seconds) {
  TweenHandle h = Create(&obj, Kind::Size, seconds);
  Find(h.id())->to = Vec3(to);
  return h;
}
TweenHandle Tween::ColorTo(GameObject& obj, Color to, float seconds) {
  TweenHandle h = Create(&obj, Kind::Color, seconds);
  TweenState* t = Find(h.id());
  t->to = {to.r, to.g, to.b};
  t->toF = to.a;
  return h;
}
TweenHandle Tween::Alpha(GameObject& obj, float to, float seconds) {
  TweenHandle h = Create(&obj, Kind::Alpha, seconds);
  Find(h.id())->toF = to;
  return h;
}
TweenHandle Tween::AlphaCanvas(GameObject& obj, float to, float seconds) {
  TweenHandle h = Create(&obj, Kind::AlphaCanvas, seconds);
  Find(h.id())->toF = to;
  return h;
}
TweenHandle Tween::Value(GameObject* obj, float from, float to, float seconds,
                         std::function<void(float)> onUpdate) {
  TweenHandle h = Create(obj, Kind::Value, seconds);
  TweenState* t = Find(h.id());
  t->fromF = from;
  t->toF = to;
  t->onUpdate = std::move(onUpdate);
  return h;
}
TweenHandle Tween::DelayedCall(GameObject* obj, float seconds, std::function<void()> action) {
  TweenHandle h = Create(obj, Kind::Delay, seconds);
  Find(h.id())->action = std::move(action);
  return h;
}

void Tween::Cancel(GameObject& obj) {
  for (auto& t : W().tweens)
    if (t->hasObject && t->obj == &obj && !t->over) End(*t);
}

void Tween::Cancel(const TweenHandle& handle) {
  if (TweenState* t = Find(handle.id())) End(*t);
}

bool Tween::IsTweening(const GameObject& obj) {
  for (const auto& t : W().tweens)
    if (t->hasObject && t->obj == &obj && !t->over && !ObjectGone(*t)) return true;
  return false;
}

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
  for (std::size_t i = 0; i < count && i < w.tweens.size(); ++i) {
    TweenState* t = w.tweens[i].get();
    if (t->over) continue;
    if (ObjectGone(*t)) {
      End(*t);  // quietly: no callbacks
      continue;
    }
    if (t->createdFrame == frame) continue;  // time starts after the frame it was made in
    Step(*t, t->ignoreTimeScale ? unscaledStep : scaledStep);
  }
  if (w.compactDue) {
    w.compactDue = false;
    std::erase_if(w.tweens, [&w](const std::unique_ptr<TweenState>& t) {
      if (!t->over) return false;
      w.byId.erase(t->id);
      return true;
    });
  }
}

void Tween::Reset() {
  TweenWorld& w = W();
  w.tweens.clear();
  w.byId.clear();
  w.compactDue = false;
}

}  // namespace engine
