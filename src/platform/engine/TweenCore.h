#pragma once
// Engine use only: how a sequence (TweenSequence.cpp) takes tweens out of the
// frame's own pass and drives them on its own clock, and how the tween phase
// advances the sequences.
#include <cstdint>

namespace engine {
class GameObject;
}

namespace engine::tween_core {

// Takes a running tween out of the frame's own pass; false when it is over,
// unknown or already in a sequence. A tween that loops for ever plays once.
bool Adopt(std::uint64_t id);
// The seconds a tween lasts from its start: its delay and every pass.
float Length(std::uint64_t id);
bool Running(std::uint64_t id);
// Advances an adopted tween by `dt`; with `toTheEnd` it is played to its end
// (its target, its on-complete). False once it is over.
bool StepAdopted(std::uint64_t id, float dt, bool toTheEnd);
// Ends a tween with no callbacks.
void EndQuietly(std::uint64_t id);

// Called by the tween phase after the free tweens, and by Tween::Reset.
void AdvanceSequences(float scaledStep, float unscaledStep);
// Tween::Cancel(obj): the sequences bound to the object go with its tweens.
void KillSequencesBoundTo(GameObject& obj);
void ResetSequences();

}  // namespace engine::tween_core
