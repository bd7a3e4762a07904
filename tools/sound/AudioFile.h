#pragma once
// Writing generated clips: 16-bit PCM WAV for short effects, Ogg Vorbis for
// the music loops (small enough to commit, streamed gaplessly by the mixer).
#include <filesystem>
#include <string>

#include "Synth.h"

namespace gtsound {

// Both return false and fill `error` when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& samples, std::string& error);
// `serial` names the Ogg stream; a fixed value keeps the output reproducible.
bool WriteOgg(const std::filesystem::path& path, const Buffer& samples, float quality, int serial,
              std::string& error);

}  // namespace gtsound
