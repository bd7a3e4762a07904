// The audio channel layer: what the recording implementation notes down, and
// the mixer implementation against a silent device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/audio/MixerAudio.h"
#include "platform/desktop/audio/RecordingAudio.h"
#include "platform/engine/Log.h"

namespace {

using desktop::AudioChannel;

// Puts the two implementations of the audio channels through the same kinds of calls: clips,
// one-shots, delayed starts, pause and stop. The recording one is checked by the events it notes,
// the mixer one by its answers, since a silent device gives nothing to hear. Time moves for
// delayed starts when a test calls Update with seconds, so no test has to sleep.
TEST(RecordingAudio, MissingSoundKeepsTheChannelAsItWasAndSaysSo) {
  engine::LogCapture log;
  desktop::RecordingAudio audio;
  ASSERT_TRUE(audio.SetClip(AudioChannel::Music, "Sounds/bgmusic"));
  // The failed call must leave the clip set just above in place, so that a missing city track does
  // not silence the channel.
  EXPECT_FALSE(audio.SetClip(AudioChannel::Music, "Sounds/bgmusics/atlantis"));
  EXPECT_EQ(audio.Clip(AudioChannel::Music), "Sounds/bgmusic");
  EXPECT_FALSE(audio.PlayOneShot(AudioChannel::Effects, "Sounds/nosuchsound"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sound not found: Sounds/nosuchsound"));
  // A one-shot that failed leaves no entry among the played sounds.
  EXPECT_TRUE(audio.Played(AudioChannel::Effects).empty());
  // A channel with no clip does not start.
  audio.Play(AudioChannel::Coin);
  EXPECT_FALSE(audio.IsPlaying(AudioChannel::Coin));
}

TEST(RecordingAudio, DelayedStartComesDueOnTheClockAndStopCancelsIt) {
  desktop::RecordingAudio audio;
  ASSERT_TRUE(audio.SetClip(AudioChannel::Effects, "Sounds/correctword"));
  audio.PlayDelayed(AudioChannel::Effects, 0.25);
  audio.Update(0.2);
  EXPECT_FALSE(audio.IsPlaying(AudioChannel::Effects));
  // 0.2 + 0.05 reaches the delay of 0.25 exactly, which already counts as due.
  audio.Update(0.05);
  EXPECT_TRUE(audio.IsPlaying(AudioChannel::Effects));
  ASSERT_EQ(audio.Played(AudioChannel::Effects).size(), 1u);
  EXPECT_NEAR(audio.Events().back().at, 0.25, 1e-9);

  audio.PlayDelayed(AudioChannel::Effects, 0.5);
  audio.Stop(AudioChannel::Effects);
  // Runs well past the 0.5 s delay, so a start that Stop had not cancelled would show up as a
  // second played sound.
  audio.Update(1.0);
  EXPECT_FALSE(audio.IsPlaying(AudioChannel::Effects));
  EXPECT_EQ(audio.Played(AudioChannel::Effects).size(), 1u);

  // A later delayed start replaces the pending one.
  audio.PlayDelayed(AudioChannel::Effects, 0.3);
  audio.PlayDelayed(AudioChannel::Effects, 0.6);
  // At 0.4 s the replaced start, due at 0.3, would have sounded. The new one is due at 0.6 and
  // comes with the next 0.2.
  audio.Update(0.4);
  EXPECT_EQ(audio.Played(AudioChannel::Effects).size(), 1u);
  audio.Update(0.2);
  EXPECT_EQ(audio.Played(AudioChannel::Effects).size(), 2u);
}

TEST(RecordingAudio, VolumeIsClampedAndRecordedWithEachSound) {
  desktop::RecordingAudio audio;
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}};
  for (const auto& c : cases) {
    audio.SetVolume(AudioChannel::Music, c.in);
    EXPECT_EQ(audio.Volume(AudioChannel::Music), c.out) << c.in;
  }
  audio.SetVolume(AudioChannel::Click, 0.5f);
  ASSERT_TRUE(audio.PlayOneShot(AudioChannel::Click, "Sounds/buttonclick"));
  EXPECT_EQ(audio.Events().back().op, "oneshot");
  // The event holds the volume the channel had when the sound was played.
  EXPECT_FLOAT_EQ(audio.Events().back().volume, 0.5f);
}

// A long session plays sounds without end (a thousand levels are some
// thirty thousand effects): the record keeps the latest calls only, and what
// it says about them stays right.
TEST(RecordingAudio, ALongSessionKeepsOnlyTheLatestCalls) {
  // With false, the recorder accepts made-up names such as "fx0", which makes the sounds easy to
  // number.
  desktop::RecordingAudio audio(false);
  for (int i = 0; i < 30000; ++i) {
    ASSERT_TRUE(audio.PlayOneShot(AudioChannel::Effects, "fx" + std::to_string(i)));
  }
  EXPECT_LE(audio.Events().size(), 8192u);
  // The lower bound keeps trimming from throwing away nearly everything.
  EXPECT_GE(audio.Events().size(), 100u);
  EXPECT_EQ(audio.Events().back().sound, "fx29999");
  const std::vector<std::string> played = audio.Played(AudioChannel::Effects);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back(), "fx29999");
  // If 5000 sounds were kept, the oldest must be fx25000: first name and count have to agree with
  // the last, fx29999.
  EXPECT_EQ(played.front(), "fx" + std::to_string(30000 - played.size())) << "the latest ones, in order";
}

TEST(RecordingAudio, PauseLoopAndStopFollowTheSourceRules) {
  desktop::RecordingAudio audio;
  ASSERT_TRUE(audio.SetClip(AudioChannel::Music, "Sounds/bgmusics/london"));
  audio.SetLoop(AudioChannel::Music, true);
  audio.Play(AudioChannel::Music);
  // The loop setting is made before Play, and the play event notes it.
  EXPECT_TRUE(audio.Events().back().loop);
  audio.Pause(AudioChannel::Music);
  EXPECT_FALSE(audio.IsPlaying(AudioChannel::Music));
  // Resumes the paused clip without a new Play.
  audio.UnPause(AudioChannel::Music);
  EXPECT_TRUE(audio.IsPlaying(AudioChannel::Music));
  audio.Stop(AudioChannel::Music);
  EXPECT_FALSE(audio.IsPlaying(AudioChannel::Music));
  // One-shots do not become the channel's clip.
  ASSERT_TRUE(audio.PlayOneShot(AudioChannel::Music, "Sounds/bgmusic"));
  // The one-shot used another sound on the same channel, yet a later Play would still start the
  // london clip.
  EXPECT_EQ(audio.Clip(AudioChannel::Music), "Sounds/bgmusics/london");
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Open, because SDL reads the driver's name when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio_ = desktop::MixerAudio::Open();
    // A skip in SetUp also keeps the test body from running, so the tests can use the pointer
    // without checking it.
    if (!audio_) GTEST_SKIP() << "no audio device, not even the dummy one";
  }
  std::unique_ptr<desktop::MixerAudio> audio_;
};

TEST_F(Mixer, PlaysLoopsAndStopsClips) {
  auto& a = *audio_;
  ASSERT_TRUE(a.SetClip(AudioChannel::Music, "Sounds/bgmusics/tokyo"));
  a.SetLoop(AudioChannel::Music, true);
  a.Play(AudioChannel::Music);
  EXPECT_TRUE(a.IsPlaying(AudioChannel::Music));
  a.Pause(AudioChannel::Music);
  EXPECT_FALSE(a.IsPlaying(AudioChannel::Music));
  a.UnPause(AudioChannel::Music);
  EXPECT_TRUE(a.IsPlaying(AudioChannel::Music));
  a.Stop(AudioChannel::Music);
  EXPECT_FALSE(a.IsPlaying(AudioChannel::Music));
}

TEST_F(Mixer, OneShotsOverlapBeyondTheVoiceCountAndMissingSoundsFailSafely) {
  auto& a = *audio_;
  // Three more sounds than the channel has voices: running out of voices must not make a one-shot
  // fail.
  for (int i = 0; i < desktop::MixerAudio::kVoicesPerChannel + 3; ++i)
    EXPECT_TRUE(a.PlayOneShot(AudioChannel::Effects, "Sounds/sparkle2")) << i;
  // Starts capturing after the loop, so the warning found below comes from the two failing calls.
  engine::LogCapture log;
  EXPECT_FALSE(a.PlayOneShot(AudioChannel::Effects, "Sounds/nosuchsound"));
  EXPECT_FALSE(a.SetClip(AudioChannel::Coin, "Sounds/nosuchsound"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sounds/nosuchsound"));
  a.Stop(AudioChannel::Effects);
}

TEST_F(Mixer, DelayedStartWaitsForTheClock) {
  auto& a = *audio_;
  ASSERT_TRUE(a.SetClip(AudioChannel::Effects, "Sounds/wordstopuzzle"));
  a.PlayDelayed(AudioChannel::Effects, 0.25);
  EXPECT_FALSE(a.IsPlaying(AudioChannel::Effects));
  // One step that passes the 0.25 s delay must start the clip, without landing on it exactly.
  a.Update(0.3);
  EXPECT_TRUE(a.IsPlaying(AudioChannel::Effects));
  a.Stop(AudioChannel::Effects);
}

}  // namespace
