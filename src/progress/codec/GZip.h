#pragma once
// The compression layer of the stored-value codec: a gzip container of a
// DEFLATE stream at the default level, carried as Base64 text. The header is
// fixed (no name, no comment, modification time 0, operating system 3), so
// the same text always compresses to the same bytes, which the store's key
// lookups rely on.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace progress::codec {

class GZip {
 public:
  // Base64 of the gzip bytes of the UTF-8 text; nothing for empty input.
  static std::optional<std::string> CompressData(std::string_view text);
  // The text inside Base64 gzip bytes; nothing for empty input. Throws
  // CodecError on bad Base64 or a damaged gzip stream.
  static std::optional<std::string> DecompressData(std::string_view base64);

  // No stored value inflates to more than this: a longer stream (a damaged
  // value, a "gzip bomb") is refused with a CodecError before it can fill
  // the memory. A player's largest value, the list of extra words found, is
  // a few tens of kilobytes.
  static constexpr std::size_t kMaxInflatedBytes = 4u << 20;

  // The raw layers, without Base64.
  static std::string Compress(std::string_view bytes);
  static std::string Decompress(std::string_view gzipBytes);
};

}  // namespace progress::codec
