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
  const icu::UnicodeString text(false, utf16.data(), static_cast<int32_t>(utf16.size()));
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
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
    out += ToUtf8(words[i]);
  }
  return out;
}

}  // namespace gtwords
