// SDL's picture, sound and text libraries in the web build: linked into the page's
// program, so their tables are filled from the functions themselves (a page
// opens no shared libraries).
#include "platform/desktop/MediaLibraries.h"

namespace desktop {

const ImageLibrary* Images(std::string& error) {
  static const ImageLibrary table{&::IMG_Load, &::IMG_SavePNG};
  return &table;
}

const MixerLibrary* Mixer(std::string& error) {
  static const MixerLibrary table{&::Mix_Init,          &::Mix_Quit,          &::Mix_OpenAudio,
                                  &::Mix_CloseAudio,    &::Mix_AllocateChannels, &::Mix_GroupChannels,
                                  &::Mix_GroupAvailable, &::Mix_GroupOldest,    &::Mix_HaltGroup,
                                  &::Mix_LoadWAV,       &::Mix_FreeChunk,     &::Mix_PlayChannel,
                                  &::Mix_HaltChannel,   &::Mix_Pause,         &::Mix_Resume,
                                  &::Mix_Volume,        &::Mix_Playing};
  return &table;
}

const TextLibrary* Text(std::string& error) {
  static const TextLibrary table{&::TTF_Init,           &::TTF_Quit,          &::TTF_OpenFontRW,
                                 &::TTF_CloseFont,      &::TTF_SetFontHinting, &::TTF_SetFontOutline,
                                 &::TTF_FontHeight,     &::TTF_SizeUTF8,      &::TTF_RenderUTF8_Blended};
  return &table;
}

}  // namespace desktop
