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

 private:
  std::uint64_t id_ = 0;
};

class Tween {
 public:
  static TweenHandle Scale(GameObject& obj, Vec3 to, float seconds);
  // Anchored-position move (in the parent's space).
  static TweenHandle MoveAnchored(GameObject& obj, Vec2 to, float seconds);
  static TweenHandle MoveAnchoredX(GameObject& obj, float to, float seconds);
  static TweenHandle MoveAnchoredY(GameObject& obj, float to, float seconds);
  // Canvas-space (world) move of the pivot.
  static TweenHandle Move(GameObject& obj, Vec3 to, float seconds);
  // Along the four-point curve of the tweening platform: points[0] is the
  // start, points[1] the control point near the end, points[2] the control
  // point near the start, points[3] the end (canvas space).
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

  static void Cancel(GameObject& obj);  // every tween on the object
  static void Cancel(const TweenHandle& handle);
  static bool IsTweening(const GameObject& obj);
  static std::size_t Count();

  // Engine use.
  static void Advance(float scaledStep, float unscaledStep);
  static void Reset();
};

}  // namespace engine
