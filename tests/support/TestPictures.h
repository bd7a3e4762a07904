// Picture files for the tests of downloaded pictures: real PNG and JPEG
// pictures (written by SDL's picture library), and the hostile ones a server
// may send instead: a valid PNG that promises more pixels than any screen
// (a decompression bomb), a PNG whose image data is garbage though its
// chunks and end are in place, and a JPEG start and end marker around
// garbage.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/FileBytes.h"

namespace gt_testing {

// A w x h picture in two colours split top and bottom (rgb as 0xRRGGBB),
// encoded as PNG or JPEG.
inline std::string PictureBytes(int w, int h, std::uint32_t top, std::uint32_t bottom, bool jpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return {};
  SDL_Rect upper{0, 0, w, h / 2}, lower{0, h / 2, w, h - h / 2};
  SDL_FillRect(s, &upper, SDL_MapRGB(s->format, (top >> 16) & 0xFF, (top >> 8) & 0xFF, top & 0xFF));
  SDL_FillRect(s, &lower, SDL_MapRGB(s->format, (bottom >> 16) & 0xFF, (bottom >> 8) & 0xFF, bottom & 0xFF));
  static int counter = 0;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("gt-picture-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  const int rc = jpeg ? IMG_SaveJPG(s, file.c_str(), 90) : IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  std::string bytes = rc == 0 ? ReadBytes(file) : std::string();
  std::filesystem::remove(file);
  return bytes;
}

namespace detail {
inline void Chunk(std::string& png, const char* type, const std::string& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
inline std::string Ihdr(std::uint32_t w, std::uint32_t h, char bitDepth, char colourType) {
  std::string d;
  for (std::uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) d += static_cast<char>((v >> shift) & 0xFF);
  }
  d += bitDepth;
  d += colourType;
  d += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  return d;
}
}  // namespace detail

// A whole, valid PNG of w x h one-bit grey pixels, all black: a few hundred
// kilobytes that decode into w * h bytes or more.
inline std::string BombPng(std::uint32_t w, std::uint32_t h) {
  std::string png = "\x89PNG\r\n\x1a\n";
  detail::Chunk(png, "IHDR", detail::Ihdr(w, h, 1, 0));
  z_stream z{};
  deflateInit(&z, 9);
  const std::string row(1 + (w + 7) / 8, '\0');
  std::string idat;
  char out[65536];
  for (std::uint32_t y = 0; y <= h; ++y) {
    const bool last = y == h;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  detail::Chunk(png, "IDAT", idat);
  detail::Chunk(png, "IEND", "");
  return png;
}

// A PNG with a proper signature, header and end chunk around image data
// that is not a deflate stream.
inline std::string DamagedPng(std::uint32_t w, std::uint32_t h) {
  std::string png = "\x89PNG\r\n\x1a\n";
  detail::Chunk(png, "IHDR", detail::Ihdr(w, h, 8, 2));
  std::string garbage;
  for (int i = 0; i < 4000; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xFF);
  detail::Chunk(png, "IDAT", garbage);
  detail::Chunk(png, "IEND", "");
  return png;
}

// A JPEG start marker, garbage, and the end marker.
inline std::string DamagedJpeg() {
  std::string j = "\xFF\xD8";
  for (int i = 0; i < 4000; ++i) j += static_cast<char>(((i * 31 + 7) & 0x7F) | 0x01);
  j += "\xFF\xD9";
  return j;
}

}  // namespace gt_testing
