#pragma once
// Which words of a list can be spelled from a handful of letters, each letter
// used at most as often as the handful holds it.
//
// SpellableScan walks the whole list for every question. AnagramIndex groups
// the list by sorted letters once and keeps the sorted-letter keys in a
// letter tree; a question walks only the branches whose letters it still
// holds (counting each letter down as it goes), so it never visits a key it
// cannot spell. Both answer with list positions in ascending order, so their
// results are identical.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gtwords {

// Positions (ascending) of the words of `list` that `letters` can spell.
std::vector<std::uint32_t> SpellableScan(const std::vector<std::u16string>& list,
                                         std::u16string_view letters);

class AnagramIndex {
 public:
  AnagramIndex() = default;
  explicit AnagramIndex(const std::vector<std::u16string>& list);

  // Positions (ascending) of the words that `letters` can spell.
  std::vector<std::uint32_t> Spellable(std::u16string_view letters) const;
  // The same into `out` (cleared first), so a caller asking many times reuses
  // one buffer.
  void Spellable(std::u16string_view letters, std::vector<std::uint32_t>& out) const;
  // Positions (ascending) of the words made of exactly these letters.
  const std::vector<std::uint32_t>& Anagrams(std::u16string_view letters) const;

  std::size_t GroupCount() const { return groups_.size(); }

 private:
  struct Group {
    std::u16string key;                   // sorted letters
    std::vector<std::uint32_t> positions;  // ascending
  };
  // The letter tree, laid out flat so that a walk reads memory in order:
  // node n's children are entries firstChild_[n] .. firstChild_[n+1]-1 of
  // childLetter_/childNode_, by letter in ascending order; groupAt_[n] is the
  // group whose key ends at n, or -1.
  std::vector<Group> groups_;
  std::unordered_map<std::u16string, std::uint32_t> byKey_;  // key -> group number
  std::vector<std::int32_t> groupAt_;
  std::vector<std::uint32_t> firstChild_;
  std::vector<char16_t> childLetter_;
  std::vector<std::uint32_t> childNode_;
};

}  // namespace gtwords
