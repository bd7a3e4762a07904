/*
 * Binds SDL's image, sound and text libraries at run time and hands each out as a table of
 * function pointers. An accessor passes LoadOnce a library name and a lambda that pairs each table
 * member with its exported symbol; LoadOnce runs that binding on the first call and answers later
 * calls from the kept result. The caller gets the table, or nullptr with the reason.
 */
#include "platform/desktop/MediaLibraries.h"

#include <mutex>

#include "platform/sdk/SharedLibrary.h"

namespace desktop {
namespace {

// Opens `soname` and fills every function of `table` through `bind`, once;
// the outcome is kept, so a missing library is reported at every call but
// looked for only once.
template <typename Table, typename Bind>
const Table* LoadOnce(const char* soname, Bind bind, std::string& error) {
  // These belong to one instantiation of the template. Each accessor passes its own table type and
  // lambda, so the three libraries do not share a flag or a reason.
  static std::once_flag once;
  static Table table;
  static bool ok = false;
  static std::string why;
  std::call_once(once, [&] { ok = sdk::BindSharedLibrary(soname, table, bind, why); });
  // `error` is written on failure alone. FontLibrary::StartText depends on that: it takes a reason
  // left empty as success.
  if (!ok) {
    error = why;
    return nullptr;
  }
  return &table;
}

}  // namespace

const ImageLibrary* Images(std::string& error) {
  return LoadOnce<ImageLibrary>(
      "libSDL2_image-2.0.so.0",
      [](ImageLibrary& t, auto& find) {
        // The compiler cannot check that the symbol name matches the member's declared type, so
        // change both together.
        find(t.Load, "IMG_Load");
        find(t.SavePNG, "IMG_SavePNG");
      },
      error);
}

const MixerLibrary* Mixer(std::string& error) {
  return LoadOnce<MixerLibrary>(
      "libSDL2_mixer-2.0.so.0",
      [](MixerLibrary& t, auto& find) {
        find(t.Init, "Mix_Init");
        find(t.Quit, "Mix_Quit");
        find(t.OpenAudio, "Mix_OpenAudio");
        find(t.CloseAudio, "Mix_CloseAudio");
        find(t.AllocateChannels, "Mix_AllocateChannels");
        find(t.GroupChannels, "Mix_GroupChannels");
        find(t.GroupAvailable, "Mix_GroupAvailable");
        find(t.GroupOldest, "Mix_GroupOldest");
        find(t.HaltGroup, "Mix_HaltGroup");
        find(t.LoadWAV, "Mix_LoadWAV");
        find(t.FreeChunk, "Mix_FreeChunk");
        find(t.PlayChannel, "Mix_PlayChannel");
        find(t.HaltChannel, "Mix_HaltChannel");
        find(t.Pause, "Mix_Pause");
        find(t.Resume, "Mix_Resume");
        find(t.Volume, "Mix_Volume");
        find(t.Playing, "Mix_Playing");
      },
      error);
}

const TextLibrary* Text(std::string& error) {
  return LoadOnce<TextLibrary>(
      "libSDL2_ttf-2.0.so.0",
      [](TextLibrary& t, auto& find) {
        find(t.Init, "TTF_Init");
        find(t.Quit, "TTF_Quit");
        find(t.OpenFontRW, "TTF_OpenFontRW");
        find(t.CloseFont, "TTF_CloseFont");
        find(t.SetFontHinting, "TTF_SetFontHinting");
        find(t.SetFontOutline, "TTF_SetFontOutline");
        find(t.FontHeight, "TTF_FontHeight");
        find(t.SizeUTF8, "TTF_SizeUTF8");
        find(t.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
      },
      error);
}

}  // namespace desktop
