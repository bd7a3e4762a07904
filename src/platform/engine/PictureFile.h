#pragma once
// Pictures that come from outside the game (downloaded city pictures, sister
// games' banners) are looked at before they are decoded: their size is read
// from the file's header, and a picture larger than the screen can ever use
// is refused, so that a small file that promises billions of pixels is never
// expanded into memory. Only then is the picture decoded once, by the decoder
// the window sets, to be sure it is a picture and not a damaged one.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// The largest picture the game draws: the canvas (540 x 960) at four times
// its size, in either orientation.
constexpr int kMaxPictureSide = 3840;
constexpr long long kMaxPicturePixels = 2160LL * 3840LL;

// The pixel size of a PNG or JPEG file, read from its header (the PNG's
// IHDR chunk, the JPEG's first frame header); false when the file is
// neither or is cut short before the size.
bool ReadPictureSize(const std::filesystem::path& file, int& width, int& height);

// Whether a picture of this size may be decoded: both sides above 0, none
// above kMaxPictureSide and no more than kMaxPicturePixels in all.
bool PictureSizeAllowed(int width, int height);

struct PictureCheck {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::string why;  // when not ok, what was wrong, for the log
};

// Decodes the whole file and says whether that worked (`why` when not). The
// window sets it; it is called only for files whose header passed.
using PictureDecoder = std::function<bool(const std::filesystem::path& file, std::string& why)>;
void SetPictureDecoder(PictureDecoder decoder);
bool HasPictureDecoder();

// The header read, its size checked, then the whole picture decoded. The
// answer for a file is remembered while its size and time stay the same, so
// a picture shown again is not decoded twice for the check. Without a
// decoder (a test of the rules alone) the file must also end the way a whole
// PNG or JPEG ends.
PictureCheck CheckPictureFile(const std::filesystem::path& file);

}  // namespace engine
