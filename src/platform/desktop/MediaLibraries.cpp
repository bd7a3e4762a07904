#include "platform/desktop/MediaLibraries.h"

#include <dlfcn.h>

#include <mutex>

namespace desktop {
namespace {

// Opens `soname` and fills every function of `table` through `bind`; the
// outcome is kept, so a missing library is reported once per call site but
// looked for only once.
template <typename Table, typename Bind>
const Table* LoadOnce(const char* soname, Bind bind, std::string& error) {
  static std::once_flag once;
  static Table table;
  static bool ok = false;
  static std::string why;
  std::call_once(once, [&] {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = ::dlerror();
      why = std::string("cannot load ") + soname + ": " + (e ? e : "not found");
      return;
    }
    // The handle stays open for the rest of the run: the functions are used
    // until the program ends.
    std::string missing;
    auto find = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
      if (!slot) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    bind(table, find);
    if (!missing.empty()) {
      why = std::string(soname) + " lacks " + missing;
      return;
    }
    ok = true;
  });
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

}  // namespace desktop
