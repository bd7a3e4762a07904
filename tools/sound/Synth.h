#pragma once
// Small synthesis kit for the game's sound generator: mono float buffers,
// oscillators, envelopes, filters, a seeded random source, loudness
// normalisation with a peak limiter, and circular mixing for music loops.
#include <cstdint>
#include <string_view>
#include <vector>

namespace gtsound {

constexpr int kRate = 22050;  // every generated clip is 22050 Hz mono
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline std::size_t Samples(double seconds) { return static_cast<std::size_t>(seconds * kRate + 0.5); }

// Deterministic random numbers: the same name always gives the same sound.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  static Rng FromName(std::string_view name);
  std::uint64_t Next();
  double Uniform();                    // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  int Int(int lo, int hi);             // [lo, hi] inclusive
 private:
  std::uint64_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw };

double Osc(Wave wave, double phase);  // phase in cycles

// Attack-decay-sustain-release envelope; `length` is the note's held time.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.0, release = 0.05;
  double At(double t, double length) const;
  double Total(double length) const { return length + release; }
};

// One frequency-modulated voice: carrier at f, modulator at f * ratio whose
// depth decays from `index` to `indexEnd` over the note.
struct FmVoice {
  double ratio = 1.0, index = 0.0, indexEnd = 0.0;
  Wave carrier = Wave::Sine;
  Adsr env;
  double vibratoHz = 0.0, vibratoDepth = 0.0;  // depth in semitones
};

// Renders a note of frequency `hz` held `length` seconds (plus release).
Buffer Note(const FmVoice& voice, double hz, double length, double gain = 1.0);
// A tone whose frequency glides exponentially from hz0 to hz1.
Buffer Sweep(Wave wave, double hz0, double hz1, double seconds, const Adsr& env, double gain = 1.0);
// White noise shaped by an envelope.
Buffer Noise(Rng& rng, double seconds, const Adsr& env, double gain = 1.0);

double MidiHz(double midi);

// Filters (in place). Cut-off may glide from c0 to c1 over the buffer.
void LowPass(Buffer& b, double c0, double c1 = -1.0, double q = 0.707);
void HighPass(Buffer& b, double c0, double c1 = -1.0, double q = 0.707);
void BandPass(Buffer& b, double c0, double c1 = -1.0, double q = 1.0);

// Adds `src` into `dst` at `offset` seconds, growing `dst` as needed.
void MixAt(Buffer& dst, const Buffer& src, double offset, double gain = 1.0);
// Adds `src` into a loop buffer at sample `at`, wrapping past the end so a
// tail that rings over the loop point sounds at the loop's start.
void MixWrapped(Buffer& loop, const Buffer& src, std::size_t at, double gain = 1.0);
// Feedback echo; `wrap` treats the buffer as a loop (tails wrap around).
void Echo(Buffer& b, double delaySeconds, double feedback, double mix, bool wrap);

void FadeOut(Buffer& b, double seconds);
void TrimSilence(Buffer& b, float threshold = 1e-4f);

// Loudness: RMS over 50 ms windows louder than -50 dBFS (so silence before
// and after a short sound does not dilute it), in dBFS.
double GatedRmsDb(const Buffer& b);
double PeakDb(const Buffer& b);
// Scales the buffer to `targetDb` gated RMS, then limits peaks to
// `ceilingDb` with a smooth gain curve (attack 1 ms, release 60 ms).
// `wrap` runs the limiter's gain around the loop so the seam stays smooth.
void Normalize(Buffer& b, double targetDb, double ceilingDb, bool wrap);

}  // namespace gtsound
