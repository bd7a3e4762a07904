#pragma once
// The one random source of the whole game. `--seed N` fixes it so that a
// scripted run repeats exactly; without a seed it starts from the system's
// entropy (the seed is logged so that a run can still be repeated). The
// numbers come from a 64-bit mixing generator computed here, not from the
// standard library's distributions, so a seed gives the same game on every
// compiler and machine. Header-only and needing nothing else of the engine;
// it lives here, at the bottom of the folders, so that every part of the
// game may use it.
#include <cstdint>
#include <random>

namespace engine {

class GameRandom {
 public:
  static void Seed(std::uint64_t seed) {
    State().s = seed;
    State().seed = seed;
    State().seeded = true;
  }
  static std::uint64_t seed() {
    EnsureSeeded();
    return State().seed;
  }
  static bool seeded() { return State().seeded; }
  // 64 random bits (splitmix64).
  static std::uint64_t Next() {
    EnsureSeeded();
    std::uint64_t z = (State().s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in [minInclusive, maxExclusive); minInclusive when the
  // range is empty.
  static int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
      r = Next();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
  }
  // A number in [0, 1).
  static double Value() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // A number in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive) {
    return minInclusive + static_cast<float>(Value()) * (maxInclusive - minInclusive);
  }

 private:
  struct Data {
    std::uint64_t s = 0;
    std::uint64_t seed = 0;
    bool seeded = false;
  };
  static Data& State() {
    static Data data;
    return data;
  }
  static void EnsureSeeded() {
    if (State().seeded) return;
    std::random_device device;
    Seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
  }
};

}  // namespace engine
