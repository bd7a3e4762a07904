#pragma once
// Conversions between the UTF-8 text of assets and the store and the UTF-16
// code units in which the game counts and compares letters and words.
#include <string>
#include <string_view>

namespace wordplay {

// Ill-formed UTF-8 sequences become U+FFFD, one per bad sequence.
std::u16string ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace wordplay
