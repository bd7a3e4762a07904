/*
 * Generates sound and shapes it: a seeded random generator, oscillators and envelopes, sources
 * that return new buffers (Note, Sweep, Noise), and operations that change a buffer in place. A
 * source computes each sample from an envelope value and either an oscillator at a running phase
 * or random noise. Filters, mixing and echo then work on whole buffers, with wrapped forms for
 * loops whose end meets their start. For the final level, Normalize measures with GatedRmsDb,
 * scales, and limits peaks in repeated passes.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace gtsound {

Rng Rng::FromName(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Rng(h);
}

std::uint64_t Rng::Next() {  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits divided by 2 to the 53rd: each value fits a double exactly and 1.0 is not
// reached.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
// Both ends are included: Int(-2, 2) cuts a value from 0 up to just under 5 down to 0..4, then
// adds -2.
int Rng::Int(int lo, int hi) { return lo + static_cast<int>(Uniform() * (hi - lo + 1)); }

double Osc(Wave wave, double phase) {
  // Floor also maps a negative phase into 0..1, which modulation in Note can produce: -0.25
  // becomes 0.75.
  double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(2.0 * kPi * p);
    case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    // Square and saw are softened (a few harmonics only) so they do not buzz.
    case Wave::Square:
      return std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5;
    case Wave::Saw:
      return std::sin(2 * kPi * p) - std::sin(4 * kPi * p) / 2 + std::sin(6 * kPi * p) / 3 -
             std::sin(8 * kPi * p) / 4;
  }
  return 0.0;
}

double Adsr::At(double t, double length) const {
  if (t < 0) return 0;
  double level;
  if (t < attack) {
    level = attack > 0 ? t / attack : 1.0;
  } else if (t < attack + decay) {
    level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
  } else {
    level = sustain;
  }
  if (t < length) return level;
  // Release from the level reached at the end of the hold.
  double atEnd = length < attack ? (attack > 0 ? length / attack : 1.0)
                 : length < attack + decay ? 1.0 - (1.0 - sustain) * (length - attack) / decay
                                           : sustain;
  // The squared fall starts at the level held when the note ended, so there is no jump: from 0.8,
  // half way through the release is 0.2. The lower bound avoids dividing by a zero release.
  double r = (t - length) / std::max(release, 1e-4);
  return r >= 1.0 ? 0.0 : atEnd * (1.0 - r) * (1.0 - r);
}

double MidiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

Buffer Note(const FmVoice& v, double hz, double length, double gain) {
  const double total = v.env.Total(length);
  Buffer out(Samples(total));
  double carrierPhase = 0, modPhase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double k = total > 0 ? t / total : 0;
    double f = hz;
    if (v.vibratoDepth > 0) f *= std::pow(2.0, v.vibratoDepth * std::sin(2 * kPi * v.vibratoHz * t) / 12.0);
    const double index = v.index + (v.indexEnd - v.index) * k;
    const double mod = index * std::sin(2 * kPi * modPhase);
    // The index is in radians and the phase in turns, hence the division. Both phases add up
    // sample by sample, so vibrato bends the pitch without jumps in the wave.
    out[i] = static_cast<float>(gain * v.env.At(t, length) * Osc(v.carrier, carrierPhase + mod / (2 * kPi)));
    carrierPhase += f / kRate;
    modPhase += f * v.ratio / kRate;
  }
  return out;
}

Buffer Sweep(Wave wave, double hz0, double hz1, double seconds, const Adsr& env, double gain) {
  const double total = env.Total(seconds);
  Buffer out(Samples(total));
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double k = std::min(1.0, t / seconds);
    // Equal times cover equal intervals: 330 to 1320 Hz passes 660 half way. Both frequencies must
    // be above zero; during the release k stays at 1.
    const double f = hz0 * std::pow(hz1 / hz0, k);
    out[i] = static_cast<float>(gain * env.At(t, seconds) * Osc(wave, phase));
    phase += f / kRate;
  }
  return out;
}

Buffer Noise(Rng& rng, double seconds, const Adsr& env, double gain) {
  const double total = env.Total(seconds);
  Buffer out(Samples(total));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // One draw per sample, so a different length shifts every later value from the same generator.
    out[i] = static_cast<float>(gain * env.At(t, seconds) * rng.Range(-1.0, 1.0));
  }
  return out;
}

namespace {

enum class Kind { Low, High, Band };

// Biquad after the well-known audio-EQ formulas; coefficients follow the
// gliding cut-off sample by sample.
void Biquad(Buffer& b, Kind kind, double c0, double c1, double q) {
  if (c1 <= 0) c1 = c0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double k = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
    // The clamp keeps the cut-off below half the sample rate, the limit for a digital filter.
    const double fc = std::clamp(c0 * std::pow(c1 / c0, k), 20.0, kRate * 0.45);
    const double w = 2 * kPi * fc / kRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0, b1, b2;
    if (kind == Kind::Low) {
      b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
    } else if (kind == Kind::High) {
      b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
    } else {
      b0 = alpha; b1 = 0; b2 = -alpha;
    }
    const double a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
    const double x = b[i];
    const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    b[i] = static_cast<float>(y);
  }
}

}  // namespace

void LowPass(Buffer& b, double c0, double c1, double q) { Biquad(b, Kind::Low, c0, c1, q); }
void HighPass(Buffer& b, double c0, double c1, double q) { Biquad(b, Kind::High, c0, c1, q); }
void BandPass(Buffer& b, double c0, double c1, double q) { Biquad(b, Kind::Band, c0, c1, q); }

void MixAt(Buffer& dst, const Buffer& src, double offset, double gain) {
  // A negative offset counts as 0. The destination grows when needed and is never shortened.
  const std::size_t at = Samples(std::max(0.0, offset));
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += static_cast<float>(gain * src[i]);
}

void MixWrapped(Buffer& loop, const Buffer& src, std::size_t at, double gain) {
  // The modulo below needs a non-empty loop; a source longer than the loop wraps round and adds to
  // itself.
  if (loop.empty()) return;
  for (std::size_t i = 0; i < src.size(); ++i) loop[(at + i) % loop.size()] += static_cast<float>(gain * src[i]);
}

void Echo(Buffer& b, double delaySeconds, double feedback, double mix, bool wrap) {
  const std::size_t d = std::max<std::size_t>(1, Samples(delaySeconds));
  if (!wrap) b.resize(b.size() + d * 4, 0.0f);
  const std::size_t n = b.size();
  Buffer wet(n, 0.0f);
  // On a loop the echo runs round several times so the tail that crosses the
  // loop point is already present at the start.
  const int rounds = wrap ? 4 : 1;
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j;
      if (wrap) {
        // Reducing d first keeps the unsigned sum from going below zero when the delay exceeds the
        // loop.
        j = (i + n - d % n) % n;
      } else {
        if (i < d) continue;
        j = i - d;
      }
      // The first repeat is scaled by feedback, the next by its square: 0.3, then 0.09. For early
      // samples of a loop wet[j] lies ahead, so its value comes from the round before.
      wet[i] = static_cast<float>((b[j] + wet[j]) * feedback);
    }
  }
  for (std::size_t i = 0; i < n; ++i) b[i] += static_cast<float>(mix * wet[i]);
}

void FadeOut(Buffer& b, double seconds) {
  const std::size_t n = std::min(b.size(), Samples(seconds));
  for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / n);
}

void TrimSilence(Buffer& b, float threshold) {
  std::size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) < threshold) --end;
  b.resize(end);
}

double GatedRmsDb(const Buffer& b) {
  const std::size_t w = Samples(0.05);
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t s = 0; s < b.size(); s += w) {
    const std::size_t e = std::min(b.size(), s + w);
    double acc = 0;
    for (std::size_t i = s; i < e; ++i) acc += static_cast<double>(b[i]) * b[i];
    const double rms = std::sqrt(acc / static_cast<double>(e - s));
    // Windows of 50 ms at or below -50 dB are left out, so rests in a clip do not make it count as
    // quiet.
    if (rms > std::pow(10.0, -50.0 / 20.0)) {
      sum += acc;
      count += e - s;
    }
  }
  if (count == 0) return -120.0;
  return 20.0 * std::log10(std::sqrt(sum / static_cast<double>(count)));
}

double PeakDb(const Buffer& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::fabs(s));
  return p > 0 ? 20.0 * std::log10(p) : -120.0;
}

void Normalize(Buffer& b, double targetDb, double ceilingDb, bool wrap) {
  if (b.empty()) return;
  const double ceiling = std::pow(10.0, ceilingDb / 20.0);
  // Limiting lowers the RMS a little, so scale and limit a few times.
  for (int pass = 0; pass < 4; ++pass) {
    // A silent buffer reads -120 dB and gets a huge gain, but its zeros stay zero.
    const double gain = std::pow(10.0, (targetDb - GatedRmsDb(b)) / 20.0);
    for (float& s : b) s = static_cast<float>(s * gain);
    const std::size_t n = b.size();
    std::vector<double> g(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double a = std::fabs(b[i]);
      g[i] = a > ceiling ? ceiling / a : 1.0;
    }
    const double release = 1.0 - std::exp(-1.0 / (0.060 * kRate));
    const double attack = 1.0 - std::exp(-1.0 / (0.001 * kRate));
    // The second round starts with the gain reached at the end of the loop, so the limiter runs
    // smoothly over the loop point.
    const int rounds = wrap ? 2 : 1;
    double prev = 1.0;
    for (int r = 0; r < rounds; ++r) {  // forward: slow recovery after a peak
      for (std::size_t i = 0; i < n; ++i) {
        // The gain drops at once to what a peak needs, then recovers with a 60 ms time constant.
        prev = std::min(g[i], prev + release * (1.0 - prev));
        g[i] = prev;
      }
    }
    prev = 1.0;
    for (int r = 0; r < rounds; ++r) {  // backward: the gain dips just before a peak
      for (std::size_t k = n; k-- > 0;) {
        prev = std::min(g[k], prev + attack * (1.0 - prev));
        g[k] = prev;
      }
    }
    // Both passes keep each gain at or below ceiling / a, so the clamp catches only rounding.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<float>(std::clamp(b[i] * g[i], -ceiling, ceiling));
  }
}

}  // namespace gtsound
