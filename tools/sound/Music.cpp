/*
 * Lists the music tracks and composes each one as a seamless loop. ComposeLoop takes a style for
 * the name, chooses a bar count, then renders harmony and drums into one Track and the melody into
 * a second, which gets an echo before the two are added. A Track is a fixed-length loop on a grid
 * of sixteenths; sounds that run past its end continue at its start. Styles come from a table or,
 * for other names, from random draws seeded by the name.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "CityList.h"

namespace gtsound {
namespace {

// StyleFor casts a drawn number from 0 to 5 to this type, so the order and count here decide what
// the generated cities sound like.
enum class Lead { Bell, Pluck, Reed, Piano, Marimba, Flute };
// Each value needs a pattern in AddDrums, where an empty one would mean a modulo by zero; the bass
// line has a default.
enum class Groove { Straight, Waltz, Clave, Tango, OomPah, Darbuka, Gentle };

// StyleFor fills this by position, so the field order matters. Scale and progression must not be
// empty, because their sizes are used as divisors.
struct Style {
  double tempo = 100;
  int root = 60;                     // MIDI note of the key's tonic
  std::vector<int> scale;            // semitones above the tonic
  std::vector<int> progression;      // scale degrees (0-based) of the chords, one per bar
  Lead lead = Lead::Bell;
  Groove groove = Groove::Straight;
  bool drone = false;                // a held tonic and fifth (pipes)
  double density = 0.7;              // chance of a melody note on an eighth
};

// Each scale starts at 0, rises and stays within an octave. Taking every other note gives the
// chords: 0, 4, 7 here and 0, 3, 7 in kMinor.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kMixolydian = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> kHijaz = {0, 1, 4, 5, 7, 8, 10};
const std::vector<int> kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};
const std::vector<int> kMajorPenta = {0, 2, 4, 7, 9};
const std::vector<int> kInScale = {0, 1, 5, 7, 8};
const std::vector<int> kPelog = {0, 1, 3, 7, 8};

Style StyleFor(const std::string& name) {
  Style s;
  if (name == "bgmusic") return {92, 60, kMajor, {0, 4, 5, 3}, Lead::Piano, Groove::Gentle, false, 0.55};
  if (name == "london") return {100, 62, kMajor, {0, 3, 4, 0}, Lead::Bell, Groove::Straight, false, 0.6};
  if (name == "paris") return {138, 57, kHarmonicMinor, {0, 3, 4, 0}, Lead::Reed, Groove::Waltz, false, 0.75};
  if (name == "tokyo") return {84, 64, kInScale, {0, 3, 0, 2}, Lead::Pluck, Groove::Gentle, false, 0.55};
  if (name == "giza") return {104, 62, kHijaz, {0, 0, 6, 0}, Lead::Reed, Groove::Darbuka, true, 0.7};
  if (name == "havana") return {112, 60, kMixolydian, {0, 3, 4, 3}, Lead::Marimba, Groove::Clave, false, 0.7};
  if (name == "bali") return {96, 63, kPelog, {0, 0, 2, 3}, Lead::Bell, Groove::Gentle, true, 0.8};
  if (name == "sanfrancisco") return {96, 65, kMajor, {0, 4, 5, 3}, Lead::Piano, Groove::Straight, false, 0.6};
  if (name == "prague") return {88, 57, kMinor, {0, 5, 2, 6}, Lead::Pluck, Groove::Straight, false, 0.7};
  if (name == "munich") return {116, 60, kMajor, {0, 4, 4, 0}, Lead::Reed, Groove::OomPah, false, 0.65};
  if (name == "amsterdam") return {106, 67, kMajor, {0, 5, 3, 4}, Lead::Marimba, Groove::Straight, false, 0.6};
  if (name == "edinburgh") return {96, 57, kMixolydian, {0, 6, 0, 6}, Lead::Reed, Groove::Straight, true, 0.75};
  if (name == "buenos") return {116, 55, kHarmonicMinor, {0, 3, 4, 0}, Lead::Reed, Groove::Tango, false, 0.65};
  if (name == "bangkok") return {100, 62, kMajorPenta, {0, 3, 1, 4}, Lead::Pluck, Groove::Gentle, false, 0.7};
  // Any other city: a style drawn from its name, so it is stable from run to run.
  Rng rng = Rng::FromName("style:" + name);
  // The draws below run in a fixed order from one generator: adding, removing or moving one
  // changes the later choices for the cities outside the table above.
  const std::vector<int>* scales[] = {&kMajor, &kMinor, &kDorian, &kMixolydian, &kMajorPenta};
  s.scale = *scales[rng.Int(0, 4)];
  s.tempo = rng.Range(84, 120);
  s.root = 55 + rng.Int(0, 10);
  const int progressions[][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {0, 2, 3, 4}, {0, 6, 5, 4}};
  const auto& p = progressions[rng.Int(0, 4)];
  // Degrees 5 and 6 do not exist on the five-note scale; ScaleNote turns them into the first and
  // second note an octave up.
  s.progression.assign(p, p + 4);
  s.lead = static_cast<Lead>(rng.Int(0, 5));
  const Groove grooves[] = {Groove::Straight, Groove::Waltz, Groove::Gentle, Groove::Clave};
  s.groove = grooves[rng.Int(0, 3)];
  s.density = rng.Range(0.5, 0.8);
  return s;
}

// Bell, pluck and marimba decay to silence by themselves; reed and flute hold their level and
// carry vibrato. The flute is reached only through the random draw in StyleFor.
FmVoice LeadVoice(Lead lead) {
  FmVoice v;
  switch (lead) {
    case Lead::Bell: v.ratio = 3.5; v.index = 1.8; v.indexEnd = 0.2; v.env = {0.003, 0.9, 0.0, 0.3}; break;
    case Lead::Pluck: v.ratio = 3.0; v.index = 2.5; v.indexEnd = 0.0; v.env = {0.002, 0.5, 0.0, 0.15}; break;
    case Lead::Reed:
      v.carrier = Wave::Saw; v.ratio = 1.0; v.index = 0.6; v.indexEnd = 0.4;
      v.env = {0.03, 0.2, 0.7, 0.12}; v.vibratoHz = 5.5; v.vibratoDepth = 0.15; break;
    case Lead::Piano: v.ratio = 1.0; v.index = 1.4; v.indexEnd = 0.1; v.env = {0.003, 0.8, 0.15, 0.25}; break;
    case Lead::Marimba: v.ratio = 4.0; v.index = 1.5; v.indexEnd = 0.0; v.env = {0.002, 0.3, 0.0, 0.1}; break;
    case Lead::Flute:
      v.carrier = Wave::Triangle; v.ratio = 2.0; v.index = 0.3; v.indexEnd = 0.3;
      v.env = {0.06, 0.2, 0.8, 0.15}; v.vibratoHz = 5.0; v.vibratoDepth = 0.2; break;
  }
  return v;
}

// The scale note `degree` steps above the tonic (degrees wrap into octaves).
int ScaleNote(const Style& s, int degree) {
  const int n = static_cast<int>(s.scale.size());
  // Floor, not integer division, keeps the index valid below the tonic. On a seven-note scale
  // degree -1 gives octave -1 and index 6; truncation would give index -1. Degree 8 gives octave
  // 1, index 1.
  const int octave = static_cast<int>(std::floor(static_cast<double>(degree) / n));
  const int idx = degree - octave * n;
  return s.root + 12 * octave + s.scale[static_cast<std::size_t>(idx)];
}

// One loop of audio with its time grid. It keeps a reference to the style, which must outlive it.
class Track {
 public:
  // A sixteenth is rounded to whole samples first and the loop is a multiple of it, so bar lines
  // and the loop point fall exactly on the grid.
  Track(const Style& style, int bars, int beatsPerBar)
      : style_(style), beatsPerBar_(beatsPerBar),
        sixteenth_(static_cast<std::size_t>(std::lround(kRate * 60.0 / style.tempo / 4.0))),
        loop_(sixteenth_ * 4 * static_cast<std::size_t>(beatsPerBar * bars), 0.0f) {}

  double StepSeconds() const { return static_cast<double>(sixteenth_) / kRate; }
  // Counting bars from 0, bar 2, sixteenth 6 in 4/4 is step 2 * 16 + 6 = 38. The result may lie
  // past the end; Add wraps it.
  std::size_t At(int bar, double sixteenths) const {
    return static_cast<std::size_t>((bar * beatsPerBar_ * 4 + sixteenths) * static_cast<double>(sixteenth_));
  }
  void Add(const Buffer& b, std::size_t at, double gain) { MixWrapped(loop_, b, at, gain); }
  Buffer& Loop() { return loop_; }
  int BeatsPerBar() const { return beatsPerBar_; }

 private:
  const Style& style_;
  int beatsPerBar_;
  std::size_t sixteenth_;
  // Must stay declared after sixteenth_: members are initialised in declaration order and the
  // length uses it.
  Buffer loop_;
};

// ---- drums ------------------------------------------------------------------

Buffer Kick(Rng&) { return Sweep(Wave::Sine, 130, 45, 0.16, {0.001, 0.16, 0.0, 0.04}); }
Buffer Snare(Rng& rng) {
  Buffer b = Noise(rng, 0.06, {0.001, 0.12, 0.0, 0.05});
  BandPass(b, 1800, -1, 0.8);
  MixAt(b, Sweep(Wave::Triangle, 220, 180, 0.05, {0.001, 0.05, 0.0, 0.02}, 0.5), 0.0);
  return b;
}
Buffer Hat(Rng& rng) {
  Buffer b = Noise(rng, 0.015, {0.001, 0.03, 0.0, 0.02});
  HighPass(b, 6000);
  return b;
}
Buffer Tom(double hz) { return Sweep(Wave::Sine, hz * 1.3, hz, 0.12, {0.001, 0.15, 0.0, 0.05}); }
Buffer Wood(double hz) {
  FmVoice v;
  v.ratio = 2.7; v.index = 1.0; v.env = {0.001, 0.06, 0.0, 0.02};
  return Note(v, hz, 0.03);
}

void AddDrums(Track& t, const Style& s, int bars, Rng& rng) {
  // 16 steps per 4/4 bar (12 per 3/4 bar): K kick, S snare, h hat, w woodblock,
  // t tom (doum), k tek; '.' rest.
  std::string pattern;
  switch (s.groove) {
    case Groove::Straight: pattern = "K.h.S.h.K.hKS.h."; break;
    case Groove::Waltz:    pattern = "K...h...h..."; break;
    case Groove::Clave:    pattern = "w..w..w...w.w..."; break;
    case Groove::Tango:    pattern = "K..SK...K.h.S.hh"; break;
    case Groove::OomPah:   pattern = "K.h.S.h.K.h.S.h."; break;
    case Groove::Darbuka:  pattern = "t..k.kt.t..k.kk."; break;
    case Groove::Gentle:   pattern = "K.......h.......";  break;
  }
  Buffer kick = Kick(rng), snare = Snare(rng), hat = Hat(rng), wood = Wood(1200), doum = Tom(110),
         tek = Wood(2200);
  const int steps = t.BeatsPerBar() * 4;
  for (int bar = 0; bar < bars; ++bar) {
    for (int i = 0; i < steps; ++i) {
      const char c = pattern[static_cast<std::size_t>(i) % pattern.size()];
      const std::size_t at = t.At(bar, i);
      switch (c) {
        case 'K': t.Add(kick, at, 0.9); break;
        case 'S': t.Add(snare, at, 0.45); break;
        case 'h': t.Add(hat, at, 0.25 + 0.1 * rng.Uniform()); break;
        case 'w': t.Add(wood, at, 0.5); break;
        case 't': t.Add(doum, at, 0.8); break;
        case 'k': t.Add(tek, at, 0.35); break;
        default: break;
      }
    }
    if (s.groove == Groove::Clave || s.groove == Groove::Gentle) {
      for (int i = 0; i < steps; i += 2) t.Add(hat, t.At(bar, i), 0.12);  // soft shaker
    }
  }
}

// ---- harmony and melody -----------------------------------------------------

void AddHarmony(Track& t, const Style& s, int bars) {
  FmVoice pad;
  pad.carrier = Wave::Triangle;
  pad.ratio = 2.0; pad.index = 0.25; pad.indexEnd = 0.25;
  pad.env = {0.25, 0.4, 0.7, 0.5};
  FmVoice bass;
  bass.ratio = 1.0; bass.index = 0.9; bass.indexEnd = 0.3;
  bass.env = {0.005, 0.3, 0.5, 0.08};
  const double bar = t.StepSeconds() * 4 * t.BeatsPerBar();
  const bool penta = s.scale.size() == 5;
  for (int b = 0; b < bars; ++b) {
    const int degree = s.progression[static_cast<std::size_t>(b) % s.progression.size()];
    // Chords stack scale thirds; on five-note scales every other note works the same.
    const int step = penta ? 2 : 2;
    // The chord takes the degrees d, d + 2 and d + 4: from 0 in major with root 60, the notes 60,
    // 64 and 67. The pad is held for 92 percent of the bar and its 0.5 s release carries it into
    // the next; the last bar runs on into the first.
    for (int k = 0; k < 3; ++k) {
      Buffer n = Note(pad, MidiHz(ScaleNote(s, degree + k * step)), bar * 0.92, 0.12);
      LowPass(n, 1800);
      t.Add(n, t.At(b, 0), 1.0);
    }
    const int root = ScaleNote(s, degree) - 24;
    // Four steps up on a seven-note scale, three on a five-note one: both land 7 semitones above
    // the tonic when the degree is 0.
    const int fifth = ScaleNote(s, degree + (penta ? 3 : 4)) - 24;
    std::vector<std::pair<double, int>> hits;  // (sixteenth, note)
    switch (s.groove) {
      // A waltz bar has 12 steps, so the default hit at 12 would fall in the next bar; the stabs
      // below fill the second and third beats.
      case Groove::Waltz: hits = {{0, root}}; break;
      case Groove::OomPah: hits = {{0, root}, {8, fifth}}; break;
      case Groove::Tango: hits = {{0, root}, {6, root}, {8, fifth}, {12, root}}; break;
      case Groove::Clave: hits = {{0, root}, {6, fifth}, {8, root}, {14, fifth}}; break;
      default: hits = {{0, root}, {8, root}, {12, fifth}}; break;
    }
    for (const auto& [pos, note] : hits) {
      Buffer n = Note(bass, MidiHz(note), t.StepSeconds() * 3, 0.5);
      LowPass(n, 900);
      t.Add(n, t.At(b, pos), 1.0);
    }
    if (s.groove == Groove::Waltz || s.groove == Groove::OomPah) {  // off-beat chord stabs
      FmVoice stab = LeadVoice(Lead::Piano);
      stab.env = {0.003, 0.15, 0.0, 0.05};
      for (int beat = 1; beat < t.BeatsPerBar(); beat += s.groove == Groove::Waltz ? 1 : 2) {
        for (int k = 0; k < 3; ++k) {
          t.Add(Note(stab, MidiHz(ScaleNote(s, degree + k * step)), 0.1, 0.08), t.At(b, beat * 4.0), 1.0);
        }
      }
    }
    if (s.drone) {
      FmVoice d = pad;
      d.carrier = Wave::Saw;
      d.env = {0.3, 0.1, 1.0, 0.4};
      // The drone ignores the chords: it holds the tonic an octave down and the fifth above that,
      // 12 - 7 = 5 semitones below the root.
      for (int note : {s.root - 12, s.root - 5}) {
        Buffer n = Note(d, MidiHz(note), bar * 0.95, 0.07);
        LowPass(n, 1200);
        t.Add(n, t.At(b, 0), 1.0);
      }
    }
  }
}

// A two-bar motif, heard four times per eight bars: twice as written, then
// with a varied ending, so each track has a tune one can recognise.
void AddMelody(Track& t, const Style& s, int bars, Rng& rng) {
  const FmVoice voice = LeadVoice(s.lead);
  const int eighthsPerBar = t.BeatsPerBar() * 2;
  const int motifLen = eighthsPerBar * 2;
  const int n = static_cast<int>(s.scale.size());
  auto makeMotif = [&](int startDegree) {
    std::vector<int> m(static_cast<std::size_t>(motifLen), -1000);  // -1000: rest
    int degree = startDegree;
    for (int i = 0; i < motifLen; ++i) {
      const bool strong = i % 2 == 0;
      // Even eighths are on the beat and sound more often: density 0.7 gives a chance of 0.9 there
      // and 0.42 between. A rest leaves the degree where it was.
      if (rng.Uniform() > (strong ? std::min(1.0, s.density + 0.2) : s.density * 0.6)) continue;
      degree += rng.Int(-2, 2);
      degree = std::clamp(degree, n - 2, 2 * n + 1);
      m[static_cast<std::size_t>(i)] = degree;
    }
    m[0] = startDegree;
    m.back() = -1000;  // breathe before the motif comes back
    return m;
  };
  const std::vector<int> motif = makeMotif(n);
  std::vector<int> varied = motif;
  for (int i = motifLen / 2; i < motifLen - 1; ++i) {
    // Rests must be skipped: -1000 plus 1 would no longer equal the marker and would be played as
    // a note.
    if (varied[static_cast<std::size_t>(i)] != -1000) varied[static_cast<std::size_t>(i)] += rng.Int(-1, 2);
  }
  varied[static_cast<std::size_t>(motifLen - 2)] = n;  // the varied phrase comes home to the tonic
  const double eighth = t.StepSeconds() * 2;
  for (int b = 0; b + 1 < bars; b += 2) {
    // Phrases alternate: bars 0 and 4 start the motif, bars 2 and 6 the varied form.
    const std::vector<int>& phrase = (b / 2) % 4 == 3 || (b / 2) % 4 == 1 ? varied : motif;
    for (int i = 0; i < motifLen; ++i) {
      const int d = phrase[static_cast<std::size_t>(i)];
      if (d == -1000) continue;
      // The hold is capped at three eighths, so a note followed by four rests leaves the last two
      // silent.
      int len = 1;  // hold the note until the next one
      while (i + len < motifLen && phrase[static_cast<std::size_t>(i + len)] == -1000 && len < 3) ++len;
      Buffer note = Note(voice, MidiHz(ScaleNote(s, d)), eighth * len * 0.9, 0.3);
      LowPass(note, 4500);
      t.Add(note, t.At(b, i * 2.0), 1.0);
    }
  }
}

}  // namespace

std::vector<std::string> MusicNames(const std::filesystem::path& cityNamesJson) {
  std::vector<std::string> names = {"bgmusic"};
  std::set<std::string> seen = {"bgmusic"};
  for (const std::string& stem : gtcities::Stems(cityNamesJson)) {
    const std::string music = gtcities::MusicNameFor(stem);
    if (seen.insert(music).second) names.push_back(music);
  }
  return names;
}

Buffer ComposeLoop(const std::string& musicName) {
  const Style style = StyleFor(musicName);
  const int beatsPerBar = style.groove == Groove::Waltz ? 3 : 4;
  // At tempo 138 a waltz bar lasts 1.30 s, so 8 bars make 10.4 s and the count grows to 16, or
  // 20.9 s. Steps of two keep the motifs whole.
  const double barSeconds = 60.0 / style.tempo * beatsPerBar;
  // Whole motifs (two bars) repeated to fill 20 to 30 seconds.
  int bars = 8;
  while (bars * barSeconds < 20.0) bars += 2;
  while (bars > 2 && bars * barSeconds > 30.0) bars -= 2;
  Track track(style, bars, beatsPerBar);
  // AddDrums draws from this before AddMelody does, so a change to the drum hits can also change
  // the tune. The seed differs from the one in StyleFor, which keeps the style draws apart from
  // the note draws.
  Rng rng = Rng::FromName("music:" + musicName);
  AddHarmony(track, style, bars);
  AddDrums(track, style, bars, rng);
  Buffer melody(track.Loop().size(), 0.0f);
  {
    // The melody gets its own Track so that the echo leaves drums and chords dry. Equal arguments
    // give equal lengths, which the sum below relies on.
    Track lead(style, bars, beatsPerBar);
    AddMelody(lead, style, bars, rng);
    melody = lead.Loop();
  }
  Echo(melody, 60.0 / style.tempo * 0.75, 0.3, 0.5, true);
  Buffer& loop = track.Loop();
  for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += melody[i];
  return loop;
}

}  // namespace gtsound
