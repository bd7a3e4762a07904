#pragma once
// Sequences of tweens: steps one after another and side by side on one
// timeline, with pauses and calls in between, instead of on-completes nested
// by hand and waits that add up the durations of what runs before them.
//
//   Sequence::Create()
//       .Append(Tween::Move(letter, cellPos, 0.35f))     // first
//       .AppendCallback([&] { MarkFound(cell); })        // when it lands
//       .Append(Tween::Scale(cell, {1.2f, 1.2f, 1}, 0.15f).SetLoopPingPong(1))
//       .Join(Tween::Alpha(glow, 0, 0.3f))               // together with the pulse
//       .AppendInterval(0.1f)
//       .BindTo(cell)                                    // killed with the cell
//       .SetOnComplete([&] { ... })                      // once, at the end
//       .SetOnKill([&] { ... });                         // stopped before its end
//
// The timeline is laid out when the sequence starts (with the frame after the
// one it was made in), from the steps' lengths then: a tween's delay, and all
// its passes, count into its length. Append places a step at the end of the
// timeline so far; Join at the start of the step added last; Insert at a given
// time. A tween or sequence handed to a sequence belongs to it: the sequence
// drives it on its own clock (scaled time unless SetIgnoreTimeScale(true);
// the tween's own time-scale setting no longer counts) and a tween that loops
// for ever plays once there. Steps are added before the sequence starts; one
// added later is refused with a warning.
//
// The end: the completion callback runs once, when the timeline has played to
// its end. Killing stops it where it is: no later step runs and no completion
// is called; the kill callback runs once instead. A sequence is killed by its
// handle, by Sequence::Kill(object) or Tween::Cancel(object) for an object it
// is bound to, and at the next frame once an object it is bound to is
// destroyed. Killing a sequence
// kills the sequences inside it (their kill callbacks first); a sequence
// inside another that is killed on its own leaves the rest of its parent
// playing. A tween in a sequence that is cancelled on its own (Tween::Cancel)
// or whose object is destroyed is simply over; the timeline goes on.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/engine/Tween.h"

namespace engine {

class Component;
class GameObject;

class Sequence {
 public:
  Sequence() = default;
  explicit Sequence(std::uint64_t id) : id_(id) {}
  // A new, empty sequence.
  static Sequence Create();

  std::uint64_t id() const { return id_; }
  // Neither at its end nor killed.
  bool running() const;
  // The length of the timeline as the steps stand now.
  float duration() const;

  Sequence& Append(TweenHandle tween);
  Sequence& Append(Sequence inner);
  Sequence& Join(TweenHandle tween);
  Sequence& Join(Sequence inner);
  Sequence& Insert(float at, TweenHandle tween);
  Sequence& Insert(float at, Sequence inner);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);

  // Ties the sequence to the object's (or component's) life; it can be bound
  // to several, and is killed when any of them goes.
  Sequence& BindTo(GameObject& obj);
  Sequence& BindTo(Component& component);
  Sequence& SetOnComplete(std::function<void()> onComplete);
  Sequence& SetOnKill(std::function<void()> onKill);
  Sequence& SetIgnoreTimeScale(bool ignore);

  void Kill();
  // Kills every sequence bound to the object (Tween::Cancel(obj) does too).
  static void Kill(GameObject& obj);
  // Sequences neither at their end nor killed (those inside others included).
  static std::size_t Count();

 private:
  std::uint64_t id_ = 0;
};

}  // namespace engine
