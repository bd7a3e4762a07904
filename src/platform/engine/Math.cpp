/*
 * Converts colours between hex text and 0..1 channels, with whole bytes as the step between the
 * two.
 */
#include "platform/engine/Math.h"

#include <cstdio>

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int ToByte(float channel) {
  // Values outside 0..1 are clamped; 0.5 gives 127.5, which rounds to 128 and prints as 80.
  return static_cast<int>(std::lround(Clamp01(channel) * 255.0f));
}

}  // namespace

bool Color::Parse(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  int bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one channel: "80" is 8 * 16 + 0 = 128.
    bytes[i / 2] = hi * 16 + lo;
  }
  out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

std::string Color::ToHex() const {
  // '#', eight digits and the closing null.
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
  return buffer;
}

}  // namespace engine
