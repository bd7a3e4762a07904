#pragma once
// Text helpers of the word-list tools. Word lists are UTF-8 files; the tools
// count and compare letters as UTF-16 code units, as the game does.
#include <string>
#include <string_view>
#include <vector>

namespace gtwords {

// Ill-formed UTF-8 becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
// A surrogate without its partner becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);
// The same appended to `out`, without a library call per word: the tools
// write every listed word this way.
void AppendUtf8(std::string& out, std::u16string_view utf16);
// The same written at `to`, which has room for 3 bytes per code unit; answers
// the end of what was written.
char* WriteUtf8(char* to, std::u16string_view utf16);

// Splits at every line feed and carriage return; empty pieces are dropped.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// The letters of a word in code-unit order: two words are anagrams of each
// other exactly when their keys are equal.
std::u16string SortedLetters(std::u16string_view word);

// Joins UTF-16 words into one UTF-8 text with `separator` between them.
std::string Join(const std::vector<std::u16string>& words, std::string_view separator);

}  // namespace gtwords
