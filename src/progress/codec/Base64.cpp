/*
 * Converts bytes to padded Base64 and back with OpenSSL's block functions. Decoding checks the
 * whole text itself first, and the padding it counts on the way is what later trims the result.
 */
#include "progress/codec/Base64.h"

#include <openssl/evp.h>

#include "progress/codec/CodecError.h"

namespace progress::codec {

std::string Base64Encode(std::string_view bytes) {
  // Four characters for each started group of three bytes: 4 bytes need 4 * (6 / 3) = 8. The zero
  // byte that EVP_EncodeBlock adds falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Base64Decode(std::string_view text) {
  // EVP_DecodeBlock tolerates surrounding blanks and does not report the
  // padding; the stored texts never carry either, so anything but a padded
  // multiple of four characters of the alphabet is refused up front.
  auto inAlphabet = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
  };
  std::size_t padding = 0;
  if (text.size() % 4 != 0) {
    throw CodecError("The input is not a valid Base-64 string: its length is not a multiple of 4.");
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // "=" counts only as the last character or the last two. In "ab=c" it is followed by "c", so
    // it falls through and is refused as a bad character.
    if (c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=')) {
      ++padding;
    } else if (!inAlphabet(c) || padding > 0) {
      throw CodecError("The input is not a valid Base-64 string: bad character at position " +
                       std::to_string(i) + ".");
    }
  }
  std::string out(3 * (text.size() / 4), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) throw CodecError("The input is not a valid Base-64 string.");
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives n = 3, and taking off the padding
  // of 2 leaves the single byte "A".
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace progress::codec
