#pragma once
// SDL's picture, sound and text libraries, loaded the first time the game
// draws a picture, opens the audio device or lays out a text rather than
// when the program starts. A
// headless game that only plays a script never loads them, nor the two
// dozen codec and sound-server libraries they bring along; the window loads
// them as its first frame is drawn and its mixer opens.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>

namespace desktop {

// The functions of SDL_image the game calls.
struct ImageLibrary {
  decltype(&::IMG_Load) Load = nullptr;
  decltype(&::IMG_SavePNG) SavePNG = nullptr;
};

// The functions of SDL_mixer the game calls.
struct MixerLibrary {
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_GroupChannels) GroupChannels = nullptr;
  decltype(&::Mix_GroupAvailable) GroupAvailable = nullptr;
  decltype(&::Mix_GroupOldest) GroupOldest = nullptr;
  decltype(&::Mix_HaltGroup) HaltGroup = nullptr;
  decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
};

// The functions of SDL_ttf the game calls (with FreeType and HarfBuzz and
// what they bring, it is loaded when the first text is measured or drawn:
// a headless game that never lays a text out never loads it).
struct TextLibrary {
  decltype(&::TTF_Init) Init = nullptr;
  decltype(&::TTF_Quit) Quit = nullptr;
  decltype(&::TTF_OpenFontRW) OpenFontRW = nullptr;
  decltype(&::TTF_CloseFont) CloseFont = nullptr;
  decltype(&::TTF_SetFontHinting) SetFontHinting = nullptr;
  decltype(&::TTF_SetFontOutline) SetFontOutline = nullptr;
  decltype(&::TTF_FontHeight) FontHeight = nullptr;
  decltype(&::TTF_SizeUTF8) SizeUTF8 = nullptr;
  decltype(&::TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
};

// The library, loaded on the first call; nullptr with `error` saying why
// when it is not installed or lacks a function (asked again, the same answer
// comes back without a second attempt).
const ImageLibrary* Images(std::string& error);
const MixerLibrary* Mixer(std::string& error);
const TextLibrary* Text(std::string& error);

// Decodes the picture file whole with SDL's picture library and drops it:
// false (with SDL's words in `why`) when it does not decode or the library
// is missing. The game's check of outside pictures calls it
// (engine::SetPictureDecoder) only after their header passed.
bool DecodesPicture(const std::filesystem::path& file, std::string& why);

}  // namespace desktop
