#pragma once
// The game's sound output as game code sees it: the four audio channels
// (music, effects, button click, coin), each like a sound source: a clip of
// its own that can be played, looped, paused, stopped and started after a
// delay, one-shots that overlap it, and a volume. Clips are named by resource
// path ("Sounds/pop", "Sounds/bgmusics/london"). The interface is plain C++;
// the app installs the output behind it at start: the desktop's SDL_mixer
// output in the window, its recorder when the game runs headless or no audio
// device opens.
#include <string>
#include <string_view>

namespace sdk {

enum class AudioChannel { Music = 0, Effects = 1, Click = 2, Coin = 3 };
inline constexpr int kAudioChannelCount = 4;
const char* AudioChannelName(AudioChannel channel);

class Audio {
 public:
  virtual ~Audio() = default;

  // Makes the sound at `resourcePath` the channel's clip. A missing or broken
  // sound is logged, nothing changes and the answer is false.
  virtual bool SetClip(AudioChannel channel, std::string_view resourcePath) = 0;
  // Resource path of the channel's clip, empty when none is set.
  virtual std::string Clip(AudioChannel channel) const = 0;
  // Whether the channel's clip repeats; takes effect at the next Play.
  virtual void SetLoop(AudioChannel channel, bool loop) = 0;
  virtual bool Loop(AudioChannel channel) const = 0;
  // Starts the channel's clip from the beginning (replacing it if it plays).
  virtual void Play(AudioChannel channel) = 0;
  // Starts the channel's clip after `seconds` of real time (see Update);
  // a later Play, PlayDelayed or Stop replaces the pending start.
  virtual void PlayDelayed(AudioChannel channel, double seconds) = 0;
  // Plays a sound once over whatever the channel plays, at its volume.
  virtual bool PlayOneShot(AudioChannel channel, std::string_view resourcePath) = 0;
  virtual void Pause(AudioChannel channel) = 0;
  virtual void UnPause(AudioChannel channel) = 0;
  // Stops the clip and the one-shots of the channel and cancels a pending start.
  virtual void Stop(AudioChannel channel) = 0;
  // Volume in 0 ... 1 (values outside are clamped), applied at once.
  virtual void SetVolume(AudioChannel channel, float volume) = 0;
  virtual float Volume(AudioChannel channel) const = 0;
  // True while the channel's own clip plays (not paused, not ended).
  virtual bool IsPlaying(AudioChannel channel) const = 0;
  // Advances the clock of delayed starts; called once per frame.
  virtual void Update(double realSeconds) = 0;
};

// The installed output, nullptr when none is (the game is then silent).
Audio* InstalledAudio();
// Installs `audio` (not owned; it must outlive its use). nullptr uninstalls.
void InstallAudio(Audio* audio);

}  // namespace sdk
