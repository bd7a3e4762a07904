/*
 * Converts words between UTF-8 and UTF-16 and offers splitting, sorting and joining on top. ICU
 * decodes in ToUtf16, while encoding is done by hand in WriteUtf8, which ToUtf8 and Join reach
 * through AppendUtf8. Nothing is shared between calls, and the caller of WriteUtf8 must provide
 * the room it writes into.
 */
#include "tools/words/WordText.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace gtwords {

std::u16string ToUtf16(std::string_view utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  AppendUtf8(out, utf16);
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view utf16) {
  const std::size_t at = out.size();
  // Three bytes per unit is the worst case, since a surrogate pair takes 4 bytes for 2 units. The
  // second resize cuts off what was not used.
  out.resize(at + utf16.size() * 3);
  char* end = WriteUtf8(out.data() + at, utf16);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* WriteUtf8(char* to, std::u16string_view utf16) {
  const std::size_t n = utf16.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = utf16[i];
    if (c < 0x80) {
      *to++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A lead surrogate with its trail is one code point (4 bytes for 2
      // units); any other surrogate stands alone and is replaced.
      if (c <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
        // keeps the trail from being read again as a lone surrogate.
        c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    if (c < 0x800) {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *to++ = static_cast<char>(0xF0 | (c >> 18));
      *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return to;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The pass at i == text.size() closes a last line without a line end, and testing it first
    // keeps text[i] in range. In "ab\r\ncd" the line feed finds i equal to start, so no empty
    // piece is added.
    if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
      if (i > start) out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::u16string SortedLetters(std::u16string_view word) {
  std::u16string key(word);
  std::sort(key.begin(), key.end());
  return key;
}

std::string Join(const std::vector<std::u16string>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    AppendUtf8(out, words[i]);
  }
  return out;
}

}  // namespace gtwords
