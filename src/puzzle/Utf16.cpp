/*
 * Converts text between UTF-8 and UTF-16 through ICU's UnicodeString.
 */
#include "puzzle/Utf16.h"

#include <unicode/unistr.h>

namespace wordplay {

std::u16string ToUtf16(std::string_view utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string ToUtf8(std::u16string_view utf16) {
  // False means not NUL-terminated; the constructor aliases the caller's buffer, so it must
  // outlive text.
  const icu::UnicodeString text(false, utf16.data(), static_cast<int32_t>(utf16.size()));
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace wordplay
