// The size in a downloaded picture's header, read before anything decodes
// it: a PNG's IHDR chunk, or a JPEG's segments walked up to its first frame.
// Whatever the bytes, the reader ends, and a size it gives is one the game
// then either allows or refuses before decoding.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/engine/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("gt-fuzz-picture-" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  int width = 0, height = 0;
  const bool read = engine::ReadPictureSize(file, width, height);
  // Not left behind: the process may end after any input.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (read) {
    if (width < 0 || height < 0) std::abort();
    if (engine::PictureSizeAllowed(width, height) &&
        static_cast<long long>(width) * height > engine::kMaxPicturePixels) {
      std::abort();
    }
  }
  return 0;
}
