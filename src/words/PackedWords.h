#pragma once
// The words of a dictionary and their meanings, packed: every word in one
// UTF-16 text, every meaning in one UTF-8 text, and a table of where each
// one stands, sorted by word. A tree of words and meanings held one by one
// took twice the memory for the same dictionary.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace words {

class PackedWords {
 public:
  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.empty(); }
  void clear();

  // While a dictionary is read: adds `word` with its meaning. False (nothing
  // added) when the word was just added before it: a word listed twice in a
  // row keeps its first meaning.
  bool Add(std::u16string_view word, std::string_view meaning);
  // After the last Add, before any lookup: sorts the words of a dictionary
  // that did not list them in order and drops their later repeats, keeping
  // the first meaning; returns the words dropped so.
  std::vector<std::u16string> Finish();

  bool contains(std::u16string_view word) const { return Find(word) != kNone; }
  // The meaning of `word`, when it is there.
  std::optional<std::string_view> meaning(std::u16string_view word) const;

 private:
  struct Entry {
    std::uint32_t word = 0, wordLength = 0;
    std::uint32_t meaning = 0, meaningLength = 0;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::u16string_view WordOf(const Entry& e) const { return std::u16string_view(words_).substr(e.word, e.wordLength); }
  std::size_t Find(std::u16string_view word) const;

  std::u16string words_;
  std::string meanings_;
  std::vector<Entry> table_;
  bool inOrder_ = true;  // every word added so far came after the one before
};

}  // namespace words
