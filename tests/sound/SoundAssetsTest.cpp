// The committed sounds: every effect and clip the game plays by name exists
// and decodes through the mixer, loudness is even, nothing clips, and the
// music loops run seamlessly from their end into their start.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

namespace {

// Names the game plays: the effects of the sound table and the clips of the
// sound manager.
const char* const kEffects[] = {"pop", "start", "coinfirst", "coins", "finishpuzzle", "swap", "processbar", "next2",
                                "hintletterappear", "nocoin", "shuffleorposcard", "pageturn", "stamp", "sparkle2",
                                "keyboard", "dailygiftboxbring", "dailygiftboxopen", "dailygiftcoinoutbox", "kutu1",
                                "moveword", "click5", "letterpick", "letterrelease", "correctword", "wordalreadyfound",
                                "wrongword", "buttonclick", "wordstopuzzle", "coin"};

std::string MusicNameFor(const std::string& city) {
  static const std::pair<const char*, const char*> table[] = {
      {"budapest", "prague"}, {"mexicocity", "havana"}, {"honolulu", "bali"}, {"porto", "buenos"},
      {"newyork", "sanfrancisco"}, {"toronto", "sanfrancisco"}, {"losangeles", "sanfrancisco"},
      {"maldives", "bangkok"}, {"washington", "london"}, {"dubai", "giza"}, {"isfahan", "giza"},
      {"seoul", "tokyo"}, {"taipei", "tokyo"}, {"vienna", "munich"}, {"zurich", "munich"},
      {"bruges", "amsterdam"}, {"dubrovnik", "edinburgh"}};
  for (const auto& [c, m] : table)
    if (city == c) return m;
  return city;
}

// Every music name the game can ask for: the table's own tracks, and the
// track of every city the level data lists.
std::set<std::string> ExpectedMusic() {
  std::set<std::string> names = {"prague", "havana", "bali", "buenos", "sanfrancisco", "bangkok",
                                 "london", "giza", "tokyo", "munich", "amsterdam", "edinburgh"};
  std::ifstream in(engine::Resources::Root() / "LevelData" / "CityNamesForCDN.json");
  if (in) {
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("CityNamesForCDN"))
      for (const auto& c : doc["CityNamesForCDN"])
        if (c.is_string()) names.insert(MusicNameFor(c.get<std::string>()));
  }
  return names;
}

class SoundAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) == 0;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (ready_) ready_ = Mix_QuerySpec(&rate, &format, &channels) == 1 && rate == 22050 && channels == 1 && format == AUDIO_S16SYS;
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "no dummy audio device at 22050 Hz mono";
  }

  // The samples of a sound as the mixer decodes it, in -1 ... 1.
  static std::vector<float> Decode(const std::string& resourcePath) {
    std::vector<float> out;
    const auto file = engine::Resources::Find(resourcePath);
    if (!file) return out;
    Mix_Chunk* chunk = Mix_LoadWAV(file->string().c_str());
    if (!chunk) return out;
    const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
    for (Uint32 i = 0; i < chunk->alen / 2; ++i) out.push_back(s[i] / 32768.0f);
    Mix_FreeChunk(chunk);
    return out;
  }

  // RMS over 50 ms windows louder than -50 dBFS, in dBFS.
  static double GatedRmsDb(const std::vector<float>& b) {
    const std::size_t w = 1102;
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t s = 0; s < b.size(); s += w) {
      const std::size_t e = std::min(b.size(), s + w);
      double acc = 0;
      for (std::size_t i = s; i < e; ++i) acc += double(b[i]) * b[i];
      if (std::sqrt(acc / double(e - s)) > std::pow(10.0, -2.5)) {
        sum += acc;
        n += e - s;
      }
    }
    return n ? 20 * std::log10(std::sqrt(sum / double(n))) : -120.0;
  }
  static double RmsDb(const std::vector<float>& b, std::size_t from, std::size_t count) {
    double acc = 0;
    for (std::size_t i = from; i < from + count; ++i) acc += double(b[i]) * b[i];
    return 10 * std::log10(acc / double(count) + 1e-12);
  }
  static float Peak(const std::vector<float>& b) {
    float p = 0;
    for (float s : b) p = std::max(p, std::fabs(s));
    return p;
  }

  // The jump from the last sample to the first must look like any other step
  // of the track: no larger than its 99.9th-percentile step (with a floor for
  // very smooth tracks).
  static void ExpectSeamless(const std::string& name, const std::vector<float>& b) {
    std::vector<float> steps;
    for (std::size_t i = 1; i < b.size(); ++i) steps.push_back(std::fabs(b[i] - b[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    const float typical = std::max(steps[steps.size() * 999 / 1000], 0.01f);
    EXPECT_LE(std::fabs(b.front() - b.back()), typical) << name << ": the loop clicks at its seam";
  }

  static inline bool ready_ = false;
};

TEST_F(SoundAssets, EveryEffectDecodesAtAnEvenLoudnessWithoutClipping) {
  for (const char* name : kEffects) {
    const std::vector<float> b = Decode(std::string("Sounds/") + name);
    ASSERT_FALSE(b.empty()) << "Sounds/" << name << " is missing or does not decode";
    EXPECT_LT(b.size(), 22050u * 4) << name << " is too long for an effect";
    const double db = GatedRmsDb(b);
    EXPECT_GE(db, -24.0) << name;
    EXPECT_LE(db, -15.0) << name;
    EXPECT_LT(Peak(b), 0.95f) << name << " reaches full scale";
  }
}

TEST_F(SoundAssets, ScoreTickLoopsCleanly) {
  const std::vector<float> b = Decode("Sounds/click5");
  ASSERT_FALSE(b.empty());
  ExpectSeamless("click5", b);
}

TEST_F(SoundAssets, EveryMusicTrackIsAnEvenSeamlessLoop) {
  std::set<std::string> paths = {"Sounds/bgmusic"};
  for (const std::string& m : ExpectedMusic()) paths.insert("Sounds/bgmusics/" + m);
  for (const std::string& path : paths) {
    const std::vector<float> b = Decode(path);
    ASSERT_FALSE(b.empty()) << path << " is missing or does not decode";
    const double seconds = double(b.size()) / 22050;
    EXPECT_GE(seconds, 15.0) << path;
    EXPECT_LE(seconds, 40.0) << path;
    const double db = GatedRmsDb(b);
    EXPECT_GE(db, -26.0) << path;
    EXPECT_LE(db, -18.0) << path;
    EXPECT_LT(Peak(b), 0.99f) << path;
    // Neither end is silent: a gap or fade there would be heard on every repeat.
    EXPECT_GT(RmsDb(b, 0, 441), -50.0) << path << " starts with silence";
    EXPECT_GT(RmsDb(b, b.size() - 441, 441), -50.0) << path << " ends with silence";
    ExpectSeamless(path, b);
  }
}

}  // namespace
