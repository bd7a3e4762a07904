#pragma once
// Which words of a list can be spelled from a handful of letters, each letter
// used at most as often as the handful holds it.
//
// SpellableScan walks the whole list for every question. AnagramIndex groups
// the list by its letters once and keeps the letter keys in a letter tree; a
// question walks only the branches whose letters it still holds, so it never
// visits a key it cannot spell. Both answer with list positions in ascending
// order, so their results are identical.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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
  std::span<const std::uint32_t> Anagrams(std::u16string_view letters) const;

  // Every set of anagrams of the list is one group, numbered 0 ..
  // GroupCount()-1. The group of the words made of exactly these letters, or
  // -1 when the list has none.
  std::int32_t GroupOf(std::u16string_view letters) const;
  // Positions (ascending) of the words of a group.
  std::span<const std::uint32_t> GroupPositions(std::int32_t group) const;
  std::size_t GroupCount() const { return groupNode_.size(); }

  // Whether the walk may use the processor's bit instructions where it has
  // them (on by default); off, every processor takes the same path as one
  // without them. For tests and measurements.
  static void AllowBitInstructions(bool allowed);

 private:
  // Letters are numbered by how often the list uses them, the most common
  // first; a key is a word's letter numbers in ascending order. Letters 0..62
  // are "common": a node finds its child by such a letter with one bit test
  // and a bit count. Rarer letters (63 and up) share mask bit 63 and sit after
  // the common children, in letter order, found by binary search.
  static constexpr std::uint32_t kRareLetters = 63;
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  // The letter tree in breadth-first order: the children of a node are
  // consecutive nodes, from firstChild to the next node's firstChild, by
  // letter in ascending order. The groups lie in positions_ in node order: a
  // node's group is positions_[first, next node's first), empty when no key
  // ends at it. A closing node ends the last node's ranges. Sixteen bytes a
  // node, so that siblings share cache lines.
  struct Node {
    std::uint64_t mask = 0;
    std::uint32_t firstChild = 0;
    std::uint32_t first = 0;
  };

  // The node whose path spells exactly these letters, or -1.
  std::int64_t KeyNode(std::u16string_view letters) const;
  // The child of `node` by letter number `letter`, or -1.
  std::int64_t Child(std::uint32_t node, std::uint32_t letter) const;

  class Walk;

  std::size_t listSize_ = 0;
  std::vector<std::uint32_t> letterNumber_;  // by code unit, kAbsent if unused
  std::vector<Node> nodes_;                  // the last one only closes ranges
  std::vector<std::uint16_t> edge_;          // letter number into each node
  std::vector<std::uint32_t> positions_;     // every group's positions, ascending within a group
  std::vector<std::uint32_t> groupNode_;     // group -> node
  std::vector<std::int32_t> groupAt_;        // node -> group, or -1
};

}  // namespace gtwords
