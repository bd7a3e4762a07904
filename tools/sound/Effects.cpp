/*
 * Builds the short effect clips as sample buffers. A few small builders (bell, coin, blip, whoosh,
 * click, arpeggio, sparkles) wrap the synthesizer calls, and the recipes layer their results with
 * MixAt, which lengthens the destination as needed, so a recipe can start from an empty buffer.
 * Random choices come from the Rng the caller passes in. Recipes do not set the final loudness:
 * the table returned by Effects() pairs each function with a file stem and a target level, and it
 * is the only way to reach them from outside.
 */
#include "Effects.h"

#include <cmath>

namespace gtsound {
namespace {

// A bright FM bell: the inharmonic ratio gives the metallic shimmer.
Buffer Bell(double hz, double seconds, double gain = 1.0) {
  // The decay lasts as long as the note and ends at zero, so the bell has almost died when the
  // hold ends: for 0.6 s the level is then about 0.003.
  FmVoice v;
  v.ratio = 3.5;
  v.index = 2.2;
  v.indexEnd = 0.2;
  v.env = {0.002, seconds, 0.0, 0.05};
  return Note(v, hz, seconds, gain);
}

// A coin: two quick square-ish notes, the second a fourth higher.
Buffer Coin(double hz, double gain = 1.0) {
  FmVoice v;
  v.carrier = Wave::Square;
  v.ratio = 2.0;
  v.index = 0.6;
  v.env = {0.001, 0.25, 0.0, 0.03};
  Buffer out = Note(v, hz, 0.06, gain * 0.8);
  // The second note enters as the first starts its 30 ms release, so the two overlap and leave no
  // gap.
  MixAt(out, Note(v, hz * 4.0 / 3.0, 0.22, gain), 0.06);
  return out;
}

Buffer Blip(double hz, double seconds, Wave w = Wave::Sine, double gain = 1.0) {
  return Sweep(w, hz, hz * 1.02, seconds, {0.002, seconds * 0.8, 0.0, 0.02}, gain);
}

// Air moving past: band-passed noise whose centre glides.
Buffer Whoosh(Rng& rng, double seconds, double from, double to, double gain = 1.0) {
  // Attack and decay split the length 45 to 55, so the air swells and fades with no steady part.
  Buffer b = Noise(rng, seconds, {seconds * 0.45, seconds * 0.55, 0.0, 0.02}, gain);
  BandPass(b, from, to, 1.2);
  // Filtering removes much of the noise energy; the factor of three brings the level back up.
  for (float& s : b) s *= 3.0f;
  return b;
}

Buffer Click(Rng& rng, double hz, double gain = 1.0) {
  // The hold ends after 4 ms, long before the 20 ms decay is done, so the 10 ms release starts
  // from about 0.83 and shapes most of the click.
  Buffer b = Noise(rng, 0.004, {0.0005, 0.02, 0.0, 0.01}, gain);
  BandPass(b, hz, hz, 2.0);
  MixAt(b, Blip(hz * 0.5, 0.02, Wave::Sine, 0.5 * gain), 0.0);
  return b;
}

// Each bell starts `step` seconds after the one before and rings on over it; a step of 0.0, as in
// FinishPuzzle, gives a chord.
Buffer Arpeggio(const std::vector<double>& midi, double step, double ring, double gain = 1.0) {
  Buffer out;
  for (std::size_t i = 0; i < midi.size(); ++i) MixAt(out, Bell(MidiHz(midi[i]), ring, gain), step * i);
  return out;
}

// Starts fall in the first 80 percent and later ones are quieter: with 1.2 s, a bell at 0.6 s gets
// gain 0.25. Pitches are not rounded to whole semitones. A late bell rings past `seconds`, and
// MixAt then lengthens the buffer.
Buffer Sparkles(Rng& rng, double seconds, int count, double lo, double hi) {
  Buffer out(Samples(seconds), 0.0f);
  for (int i = 0; i < count; ++i) {
    const double t = rng.Range(0, seconds * 0.8);
    const double fade = 1.0 - t / seconds;
    MixAt(out, Bell(MidiHz(rng.Range(lo, hi)), 0.35, 0.5 * fade), t);
  }
  return out;
}

// ---- effects played by name ------------------------------------------------

Buffer Pop(Rng& rng) {
  Buffer b = Sweep(Wave::Sine, 260, 980, 0.09, {0.002, 0.09, 0.0, 0.02});
  MixAt(b, Click(rng, 2500, 0.3), 0.0);
  return b;
}
Buffer Start(Rng&) { return Arpeggio({72, 76, 79, 84}, 0.08, 0.6); }
Buffer CoinFirst(Rng&) { return Coin(MidiHz(83)); }
Buffer Coins(Rng& rng) {
  Buffer out;
  for (int i = 0; i < 14; ++i) MixAt(out, Coin(MidiHz(rng.Range(82, 90)), 0.6), i * 0.07 + rng.Range(0, 0.03));
  return out;
}
Buffer FinishPuzzle(Rng& rng) {
  Buffer out = Arpeggio({67, 72, 76, 79, 84}, 0.1, 0.9);
  MixAt(out, Arpeggio({72, 76, 79}, 0.0, 1.1, 0.6), 0.55);
  MixAt(out, Sparkles(rng, 1.2, 8, 88, 100), 0.5);
  return out;
}
Buffer Swap(Rng& rng) { return Whoosh(rng, 0.28, 600, 3500); }
Buffer ProcessBar(Rng&) {
  return Sweep(Wave::Triangle, 330, 1320, 0.35, {0.01, 0.35, 0.6, 0.08}, 0.8);
}
Buffer Next2(Rng& rng) {
  Buffer out = Arpeggio({79, 84, 88}, 0.06, 0.5);
  MixAt(out, Sparkles(rng, 0.6, 5, 90, 100), 0.1);
  return out;
}
Buffer HintLetterAppear(Rng& rng) {
  Buffer out = Sweep(Wave::Sine, 700, 2100, 0.3, {0.05, 0.3, 0.3, 0.1}, 0.6);
  MixAt(out, Sparkles(rng, 0.5, 6, 86, 98), 0.05);
  return out;
}
Buffer NoCoin(Rng&) {
  FmVoice v;
  v.carrier = Wave::Saw;
  v.ratio = 1.0;
  v.index = 0.8;
  v.env = {0.005, 0.05, 0.8, 0.05};
  Buffer out = Note(v, MidiHz(50), 0.12);
  MixAt(out, Note(v, MidiHz(46), 0.18), 0.16);
  LowPass(out, 1800);
  return out;
}
Buffer ShuffleCards(Rng& rng) {
  Buffer out;
  for (int i = 0; i < 9; ++i) {
    Buffer flick = Noise(rng, 0.02, {0.002, 0.03, 0.0, 0.02});
    // A negative second cut-off keeps the filter at the first, so each flick has its own fixed
    // colour.
    BandPass(flick, rng.Range(2500, 4500), -1, 1.5);
    MixAt(out, flick, i * 0.045 + rng.Range(0, 0.01), 3.0);
  }
  return out;
}
Buffer PageTurn(Rng& rng) {
  Buffer out = Whoosh(rng, 0.35, 1200, 5000, 0.8);
  Buffer flap = Noise(rng, 0.02, {0.001, 0.04, 0.0, 0.02});
  BandPass(flap, 900, -1, 1.0);
  MixAt(out, flap, 0.3, 2.5);
  return out;
}
Buffer Stamp(Rng& rng) {
  Buffer out = Sweep(Wave::Sine, 140, 55, 0.18, {0.001, 0.18, 0.0, 0.05});
  Buffer thud = Noise(rng, 0.03, {0.001, 0.06, 0.0, 0.03});
  LowPass(thud, 900);
  MixAt(out, thud, 0.0, 3.0);
  return out;
}
Buffer Sparkle2(Rng& rng) { return Sparkles(rng, 1.3, 16, 86, 102); }
Buffer Keyboard(Rng& rng) {
  // Strokes stop before 3.45 s and last a few hundredths of a second, so the clip keeps its preset
  // 3.6 s.
  Buffer out(Samples(3.6), 0.0f);
  double t = 0.02;
  while (t < 3.45) {
    MixAt(out, Click(rng, rng.Range(1800, 3200), rng.Range(0.6, 1.0)), t);
    t += rng.Range(0.06, 0.16);
  }
  return out;
}
Buffer GiftBoxBring(Rng& rng) {
  Buffer out = Whoosh(rng, 0.45, 400, 2400);
  MixAt(out, Sweep(Wave::Triangle, 300, 600, 0.4, {0.05, 0.4, 0.5, 0.1}, 0.5), 0.1);
  return out;
}
Buffer GiftBoxOpen(Rng& rng) {
  Buffer out = Pop(rng);
  MixAt(out, Arpeggio({76, 81, 85, 88}, 0.05, 0.6, 0.8), 0.08);
  MixAt(out, Sparkles(rng, 0.7, 6, 90, 100), 0.2);
  return out;
}
Buffer GiftCoinOut(Rng& rng) {
  Buffer out;
  // Steps of 2.5 semitones give 79, 81.5, 84, 86.5 and 89, so every other coin falls between two
  // piano keys.
  for (int i = 0; i < 5; ++i) MixAt(out, Coin(MidiHz(79 + i * 2.5), 0.7), i * 0.07);
  MixAt(out, Sparkles(rng, 0.5, 4, 92, 100), 0.2);
  return out;
}
Buffer BoxOpen(Rng& rng) {  // the lid of the section gift box lifts off
  Buffer knock = Sweep(Wave::Sine, 220, 120, 0.08, {0.001, 0.08, 0.0, 0.03});
  Buffer wood = Noise(rng, 0.02, {0.001, 0.04, 0.0, 0.02});
  BandPass(wood, 700, -1, 2.0);
  MixAt(knock, wood, 0.0, 2.0);
  // A separate copy is needed: MixAt resizes its destination while reading the source, so a buffer
  // must not be mixed into itself.
  Buffer out = knock;
  MixAt(out, knock, 0.1, 0.8);
  MixAt(out, Arpeggio({84, 88, 91}, 0.05, 0.5, 0.6), 0.2);
  return out;
}
Buffer MoveWord(Rng& rng) { return Whoosh(rng, 0.3, 900, 2600, 0.8); }
// Score tick: looped while the score counts up, so it is one tick followed by
// a short rest; the loop repeats about every 60 ms.
Buffer Click5(Rng& rng) {
  Buffer out(Samples(0.06), 0.0f);
  Buffer tick = Click(rng, 3000);
  // Copying within both bounds, instead of calling MixAt, pins the clip to 60 ms: a longer tick
  // would be cut and could not stretch the loop period.
  for (std::size_t i = 0; i < tick.size() && i < out.size(); ++i) out[i] = tick[i];
  return out;
}

// ---- clips of the sound manager --------------------------------------------

Buffer LetterPick(Rng&) { return Blip(MidiHz(76), 0.07, Wave::Triangle); }
// A fifth below LetterPick: 440 Hz against about 659.
Buffer LetterRelease(Rng&) { return Blip(MidiHz(69), 0.07, Wave::Triangle); }
Buffer CorrectWord(Rng& rng) {
  Buffer out = Arpeggio({79, 84}, 0.07, 0.5);
  MixAt(out, Sparkles(rng, 0.4, 3, 94, 100), 0.1);
  return out;
}
Buffer WordFoundAgain(Rng&) {
  Buffer a = Sweep(Wave::Sine, 330, 300, 0.08, {0.002, 0.08, 0.0, 0.03});
  Buffer out = a;
  MixAt(out, a, 0.12);
  return out;
}
Buffer WrongWord(Rng&) {
  FmVoice v;
  v.carrier = Wave::Square;
  v.ratio = 0.5;
  v.index = 1.2;
  v.env = {0.005, 0.1, 0.7, 0.06};
  v.vibratoHz = 18;
  v.vibratoDepth = 0.6;
  Buffer out = Note(v, MidiHz(45), 0.25);
  LowPass(out, 1400);
  return out;
}
Buffer ButtonClick(Rng& rng) { return Click(rng, 2200); }
Buffer WordsToPuzzle(Rng& rng) {
  Buffer out = Whoosh(rng, 0.3, 700, 3000, 0.7);
  MixAt(out, Arpeggio({84, 91}, 0.06, 0.3, 0.5), 0.2);
  return out;
}
// The coin channel's clip: a jingle of small coins, stopped by the game after
// the flight's duration.
Buffer CoinJingle(Rng& rng) {
  Buffer out;
  for (int i = 0; i < 8; ++i) MixAt(out, Coin(MidiHz(rng.Range(84, 91)), 0.5), i * 0.06);
  return out;
}

}  // namespace

const std::vector<EffectRecipe>& Effects() {
  // Built on the first call and kept, so the returned reference stays valid. The functions share
  // one signature to fit the table, which is why some take an Rng they ignore.
  static const std::vector<EffectRecipe> all = {
      {"pop", kEffectDb, Pop},
      {"start", kEffectDb, Start},
      {"coinfirst", kEffectDb, CoinFirst},
      {"coins", kEffectDb, Coins},
      {"finishpuzzle", kEffectDb, FinishPuzzle},
      {"swap", kEffectDb, Swap},
      {"processbar", kEffectDb, ProcessBar},
      {"next2", kEffectDb, Next2},
      {"hintletterappear", kEffectDb, HintLetterAppear},
      {"nocoin", kEffectDb, NoCoin},
      {"shuffleorposcard", kEffectDb, ShuffleCards},
      {"pageturn", kEffectDb, PageTurn},
      {"stamp", kEffectDb, Stamp},
      {"sparkle2", kEffectDb, Sparkle2},
      {"keyboard", kTickDb, Keyboard},
      {"dailygiftboxbring", kEffectDb, GiftBoxBring},
      {"dailygiftboxopen", kEffectDb, GiftBoxOpen},
      {"dailygiftcoinoutbox", kEffectDb, GiftCoinOut},
      {"kutu1", kEffectDb, BoxOpen},
      {"moveword", kEffectDb, MoveWord},
      {"click5", kTickDb, Click5},
      {"letterpick", kTickDb, LetterPick},
      {"letterrelease", kTickDb, LetterRelease},
      {"correctword", kEffectDb, CorrectWord},
      {"wordalreadyfound", kEffectDb, WordFoundAgain},
      {"wrongword", kEffectDb, WrongWord},
      {"buttonclick", kTickDb, ButtonClick},
      {"wordstopuzzle", kEffectDb, WordsToPuzzle},
      {"coin", kEffectDb, CoinJingle},
  };
  return all;
}

}  // namespace gtsound
