// The game's check that an outside picture decodes whole, over whichever
// picture library the platform brings (opened at run time on the desktop,
// linked in on the web).
#include "platform/desktop/MediaLibraries.h"

namespace desktop {

bool DecodesPicture(const std::filesystem::path& file, std::string& why) {
  const ImageLibrary* images = Images(why);
  if (!images) return false;
  SDL_Surface* surface = images->Load(file.c_str());
  if (!surface) {
    why = SDL_GetError();
    return false;
  }
  const bool drawn = surface->w > 0 && surface->h > 0;
  SDL_FreeSurface(surface);
  if (!drawn) why = "the picture has no pixels";
  return drawn;
}

}  // namespace desktop
