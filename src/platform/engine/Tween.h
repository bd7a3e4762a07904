#pragma once
// Tweens: timed changes of a property of an object, in the style the game's
// screens are written in:
//
//   Tween::Scale(button, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack)
//        .SetOnComplete([&] { ... });
//   Tween::Scale(button, {1.15f, 1.15f, 1}, 1.35f).SetEase(Ease::InExpo)
//        .SetLoopPingPong();              // for ever
//   Tween::Cancel(button);                // every tween on the object
//
// A tween takes its start value when it begins (after its delay), ends at
// exactly its target, and then calls on-complete. Cancelling calls nothing.
// A tween whose object is destroyed ends quietly. Tweens advance in the tween
// phase of the frame on scaled time unless SetIgnoreTimeScale(true).
//
// Every property tween is Tween::To with a getter and a setter; Scale, Move,
// Alpha and the rest are its named forms. Steps that follow one another are
// put in a Sequence (TweenSequence.h) rather than in nested on-completes.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
// The eased progress for t in [0, 1]; every curve maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  bool running() const;

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // Plays the tween `count` times in all (-1: for ever), each time from the
  // start value.
  TweenHandle& SetRepeat(int count);
  // There and back; `count` back-and-forths (-1: for ever).
  TweenHandle& SetLoopPingPong(int count = -1);
  TweenHandle& SetOnUpdate(std::function<void(float)> onUpdate);  // eased value 0..1 (Value: the value)
  TweenHandle& SetOnComplete(std::function<void()> onComplete);
  TweenHandle& SetIgnoreTimeScale(bool ignore);
  // Starts from this value instead of the current one (scale, move, alpha).
  TweenHandle& SetFrom(Vec3 from);
  TweenHandle& SetFrom(float from);
  // The target is an amount added to the start value rather than a value.
  TweenHandle& SetRelative(bool relative = true);

 private:
  std::uint64_t id_ = 0;
};

// The values a property tween can drive, as up to four channels that are
// eased one by one (float: x; Vec2: x y; Vec3: x y z; Color: r g b a).
using TweenChannels = std::array<float, 4>;
template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
  static constexpr int kChannels = 1;
  static TweenChannels Pack(float v) { return {v, 0, 0, 0}; }
  static float Unpack(const TweenChannels& c) { return c[0]; }
};
template <>
struct TweenValue<Vec2> {
  static constexpr int kChannels = 2;
  static TweenChannels Pack(Vec2 v) { return {v.x, v.y, 0, 0}; }
  static Vec2 Unpack(const TweenChannels& c) { return {c[0], c[1]}; }
};
template <>
struct TweenValue<Vec3> {
  static constexpr int kChannels = 3;
  static TweenChannels Pack(Vec3 v) { return {v.x, v.y, v.z, 0}; }
  static Vec3 Unpack(const TweenChannels& c) { return {c[0], c[1], c[2]}; }
};
template <>
struct TweenValue<Color> {
  static constexpr int kChannels = 4;
  static TweenChannels Pack(Color v) { return {v.r, v.g, v.b, v.a}; }
  static Color Unpack(const TweenChannels& c) { return {c[0], c[1], c[2], c[3]}; }
};

class Tween {
 public:
  // The one property tween: `get` reads the property when the tween begins
  // (unless SetFrom gave the start), `set` writes it every step. With an
  // object, the tween belongs to it (cancelled with it, ends with it); the
  // getter and setter are only called while the object lives.
  template <class T>
  static TweenHandle To(GameObject* obj, std::function<T()> get, std::function<void(const T&)> set, T to,
                        float seconds) {
    using V = TweenValue<T>;
    std::function<TweenChannels()> read;
    if (get) read = [get = std::move(get)] { return V::Pack(get()); };
    std::function<void(const TweenChannels&)> write;
    if (set) write = [set = std::move(set)](const TweenChannels& c) { set(V::Unpack(c)); };
    return ToChannels(obj, V::kChannels, std::move(read), std::move(write), V::Pack(to), seconds);
  }

  // Named forms of To for the properties the screens tween most.
  static TweenHandle Scale(GameObject& obj, Vec3 to, float seconds);
  // Anchored-position move (in the parent's space).
  static TweenHandle MoveAnchored(GameObject& obj, Vec2 to, float seconds);
  static TweenHandle MoveAnchoredX(GameObject& obj, float to, float seconds);
  static TweenHandle MoveAnchoredY(GameObject& obj, float to, float seconds);
  // Canvas-space (world) move of the pivot.
  static TweenHandle Move(GameObject& obj, Vec3 to, float seconds);
  // Along a cubic Bezier curve in canvas space: points[0] is the start,
  // points[1] the control point that the curve leaves the start towards,
  // points[2] the control point it arrives at the end from, points[3] the end.
  static TweenHandle MoveBezier(GameObject& obj, const std::array<Vec3, 4>& points, float seconds);
  // Local rotation to these Euler angles (degrees).
  static TweenHandle Rotate(GameObject& obj, Vec3 toEuler, float seconds);
  // Adds `degrees` about one axis (0 = x, 1 = y, 2 = z).
  static TweenHandle RotateAround(GameObject& obj, int axis, float degrees, float seconds);
  static TweenHandle Size(GameObject& obj, Vec2 to, float seconds);
  // Colour / alpha of the object's Image or Text (first found on the object).
  static TweenHandle ColorTo(GameObject& obj, Color to, float seconds);
  static TweenHandle Alpha(GameObject& obj, float to, float seconds);
  // Alpha of the object's CanvasGroup.
  static TweenHandle AlphaCanvas(GameObject& obj, float to, float seconds);
  // A plain value from `from` to `to`; onUpdate gets the value. With an
  // object, the tween belongs to it (cancelled with it, ends with it).
  static TweenHandle Value(GameObject* obj, float from, float to, float seconds,
                           std::function<void(float)> onUpdate);
  // Calls `action` after `seconds` (a tween with no property).
  static TweenHandle DelayedCall(GameObject* obj, float seconds, std::function<void()> action);

  // Every tween on the object, and every sequence bound to it (killed: its
  // kill callback runs).
  static void Cancel(GameObject& obj);
  static void Cancel(const TweenHandle& handle);
  static bool IsTweening(const GameObject& obj);
  static std::size_t Count();

  // Engine use.
  static void Advance(float scaledStep, float unscaledStep);
  static void Reset();

 private:
  static TweenHandle ToChannels(GameObject* obj, int channels, std::function<TweenChannels()> read,
                                std::function<void(const TweenChannels&)> write, TweenChannels to, float seconds);
};

}  // namespace engine
