#include "tools/words/AnagramIndex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <numeric>

namespace gtwords {

namespace {

constexpr std::size_t kCodeUnits = 65536;

// On x86-64 the build does not assume the processor's bit count instruction
// (std::popcount is then a library call) nor its newer bit instructions
// (shifts by a register without moves, lowest set bit cleared in one); the
// walk is compiled a second time for processors that have them, chosen once
// at run time.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(__POPCNT__)
#define GT_WORDS_POPCNT_VARIANT 1
#endif

// Set bits of a mask: the instruction where the build may use it, else the
// same count done inline.
template <bool kInstruction>
[[gnu::always_inline]] inline std::uint32_t CountBits(std::uint64_t x) {
#if defined(GT_WORDS_POPCNT_VARIANT)
  if constexpr (!kInstruction) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::uint32_t>((x * 0x0101010101010101ull) >> 56);
  }
#endif
  return static_cast<std::uint32_t>(std::popcount(x));
}

bool HasBitCountInstruction() {
#if defined(GT_WORDS_POPCNT_VARIANT)
  static const bool has =
      __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return has;
#else
  return true;
#endif
}

std::atomic<bool> bitInstructionsAllowed{true};

// A set of list positions kept as bits on two levels, so that positions marked
// in any order come back in ascending order without sorting: `low` holds a bit
// per position, `high` a bit per word of `low` that is not zero (the walk
// below sets both). Reading touches only the words that hold marks, and
// leaves every bit clear again.
struct PositionBits {
  std::vector<std::uint64_t> low;
  std::vector<std::uint64_t> high;

  static std::size_t HighWords(std::size_t positions) { return ((positions + 63) / 64 + 63) / 64; }

  void Fit(std::size_t positions) {
    const std::size_t lowWords = (positions + 63) / 64;
    if (low.size() < lowWords) low.resize(lowWords, 0);
    if (high.size() < HighWords(positions)) high.resize(HighWords(positions), 0);
  }
  // Writes the `marked` positions into `out` in ascending order.
  void Drain(std::size_t highWords, std::size_t marked, std::vector<std::uint32_t>& out) {
    out.resize(marked);
    std::uint32_t* to = out.data();
    for (std::size_t h = 0; h < highWords; ++h) {
      std::uint64_t words = high[h];
      high[h] = 0;
      while (words != 0) {
        const std::size_t w = h * 64 + static_cast<std::size_t>(std::countr_zero(words));
        words &= words - 1;
        std::uint64_t bits = low[w];
        low[w] = 0;
        while (bits != 0) {
          *to++ = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
          bits &= bits - 1;
        }
      }
    }
  }
};

// Sorts a word's letter numbers: by insertion when short, as words are.
template <typename T>
void SortLetters(T* begin, T* end) {
  if (end - begin > 32) {
    std::sort(begin, end);
    return;
  }
  for (T* i = begin + (begin != end); i < end; ++i) {
    const T v = *i;
    T* j = i;
    for (; j > begin && *(j - 1) > v; --j) *j = *(j - 1);
    *j = v;
  }
}

}  // namespace

void AnagramIndex::AllowBitInstructions(bool allowed) { bitInstructionsAllowed = allowed; }

std::vector<std::uint32_t> SpellableScan(const std::vector<std::u16string>& list,
                                         std::u16string_view letters) {
  // Count the letters once in a table over every code unit; each listed word
  // borrows from the table and gives back what it took.
  static thread_local std::vector<int> table(65536, 0);
  for (char16_t c : letters) ++table[c];
  std::vector<std::uint32_t> out;
  for (std::size_t p = 0; p < list.size(); ++p) {
    const std::u16string& word = list[p];
    if (word.size() > letters.size()) continue;
    std::size_t used = 0;
    bool ok = true;
    for (; used < word.size(); ++used) {
      if (--table[word[used]] < 0) {
        ++used;
        ok = false;
        break;
      }
    }
    for (std::size_t k = 0; k < used; ++k) ++table[word[k]];
    if (ok) out.push_back(static_cast<std::uint32_t>(p));
  }
  for (char16_t c : letters) --table[c];
  return out;
}

AnagramIndex::AnagramIndex(const std::vector<std::u16string>& list) : listSize_(list.size()) {
  // Letter numbers, the most used letters first, so that the rare path of
  // the tree is taken only for rare letters.
  std::vector<std::uint32_t> uses(kCodeUnits, 0);
  std::size_t totalLetters = 0;
  for (const auto& w : list) {
    for (char16_t c : w) ++uses[c];
    totalLetters += w.size();
  }
  std::vector<char16_t> letters;
  for (std::size_t c = 0; c < kCodeUnits; ++c) {
    if (uses[c] != 0) letters.push_back(static_cast<char16_t>(c));
  }
  std::sort(letters.begin(), letters.end(),
            [&](char16_t a, char16_t b) { return uses[a] != uses[b] ? uses[a] > uses[b] : a < b; });
  letterNumber_.assign(kCodeUnits, kAbsent);
  for (std::uint32_t i = 0; i < letters.size(); ++i) letterNumber_[letters[i]] = i;

  // Every word's key: its letter numbers in ascending order.
  std::vector<std::size_t> keyStart(list.size() + 1, 0);
  std::vector<std::uint16_t> keys(totalLetters);
  for (std::size_t w = 0, at = 0; w < list.size(); ++w) {
    keyStart[w] = at;
    for (char16_t c : list[w]) keys[at++] = static_cast<std::uint16_t>(letterNumber_[c]);
    SortLetters(keys.data() + keyStart[w], keys.data() + at);
    keyStart[w + 1] = at;
  }

  // The tree, breadth first. Each node covers the words order[lo, hi) whose
  // keys begin with its path (`depth` letters). Sorting that range by the
  // next letter, stably, with the words whose key ends here first, gives the
  // node's group and then its children's ranges in letter order; the list's
  // order within every range is kept, so each group's positions stay
  // ascending, and the finished `order` holds every group in place.
  const auto count = static_cast<std::uint32_t>(list.size());
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::uint32_t> sorted(count);
  struct Range {
    std::uint32_t lo, hi, depth;
  };
  std::vector<Range> ranges;
  nodes_.emplace_back();
  edge_.push_back(0);
  ranges.push_back(Range{0, count, 0});
  // A word's sort key at a depth: 0 when its key ends there, else the next
  // letter number + 1. slot[k] is that of order[k] at the node's depth, worked
  // out once per node and moved along with it.
  std::vector<std::uint32_t> slot(count), sortedSlot(count);
  std::vector<std::uint32_t> bucket(letters.size() + 1, 0);
  std::vector<std::uint32_t> used;
  std::vector<std::uint32_t> groupEnd;  // by node: its group is order[lo, groupEnd)
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    const Range r = ranges[n];
    for (std::uint32_t k = r.lo; k < r.hi; ++k) {
      const std::uint32_t w = order[k];
      const std::size_t at = keyStart[w] + r.depth;
      slot[k] = at == keyStart[w + 1] ? 0 : keys[at] + 1u;
    }
    if (r.hi - r.lo <= 16) {
      for (std::uint32_t k = r.lo + 1; k < r.hi; ++k) {
        const std::uint32_t w = order[k];
        const std::uint32_t s = slot[k];
        std::uint32_t j = k;
        for (; j > r.lo && slot[j - 1] > s; --j) {
          order[j] = order[j - 1];
          slot[j] = slot[j - 1];
        }
        order[j] = w;
        slot[j] = s;
      }
    } else {
      used.clear();
      for (std::uint32_t k = r.lo; k < r.hi; ++k) {
        if (bucket[slot[k]]++ == 0) used.push_back(slot[k]);
      }
      std::sort(used.begin(), used.end());
      std::uint32_t at = r.lo;
      for (std::uint32_t s : used) {
        const std::uint32_t size = bucket[s];
        bucket[s] = at;
        at += size;
      }
      for (std::uint32_t k = r.lo; k < r.hi; ++k) {
        const std::uint32_t to = bucket[slot[k]]++;
        sorted[to] = order[k];
        sortedSlot[to] = slot[k];
      }
      std::copy(sorted.begin() + r.lo, sorted.begin() + r.hi, order.begin() + r.lo);
      std::copy(sortedSlot.begin() + r.lo, sortedSlot.begin() + r.hi, slot.begin() + r.lo);
      for (std::uint32_t s : used) bucket[s] = 0;
    }
    std::uint32_t i = r.lo;
    while (i < r.hi && slot[i] == 0) ++i;
    groupEnd.push_back(i);
    groupAt_.push_back(i > r.lo ? static_cast<std::int32_t>(groupNode_.size()) : -1);
    if (i > r.lo) groupNode_.push_back(static_cast<std::uint32_t>(n));
    nodes_[n].firstChild = static_cast<std::uint32_t>(nodes_.size());
    std::uint64_t mask = 0;
    while (i < r.hi) {
      const std::uint32_t s = slot[i];
      std::uint32_t j = i + 1;
      while (j < r.hi && slot[j] == s) ++j;
      const std::uint32_t letter = s - 1;
      mask |= std::uint64_t{1} << std::min(letter, kRareLetters);
      nodes_.emplace_back();
      edge_.push_back(static_cast<std::uint16_t>(letter));
      ranges.push_back(Range{i, j, r.depth + 1});
      i = j;
    }
    nodes_[n].mask = mask;
  }
  // The groups in node order, then the closing node.
  positions_.resize(count);
  std::uint32_t placed = 0;
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    nodes_[n].first = placed;
    for (std::uint32_t k = ranges[n].lo; k < groupEnd[n]; ++k) positions_[placed++] = order[k];
  }
  Node closing;
  closing.firstChild = static_cast<std::uint32_t>(nodes_.size());
  closing.first = placed;
  nodes_.push_back(closing);
}

std::int64_t AnagramIndex::Child(std::uint32_t node, std::uint32_t letter) const {
  const Node& n = nodes_[node];
  if (letter < kRareLetters) {
    if (((n.mask >> letter) & 1) == 0) return -1;
    return n.firstChild + CountBits<false>(n.mask & ((std::uint64_t{1} << letter) - 1));
  }
  if ((n.mask >> kRareLetters) == 0) return -1;
  const std::uint16_t* edge = edge_.data();
  const std::uint32_t begin = n.firstChild + CountBits<false>(n.mask & ~(std::uint64_t{1} << kRareLetters));
  const std::uint32_t end = nodes_[node + 1].firstChild;
  const std::uint16_t* at = std::lower_bound(edge + begin, edge + end, letter);
  if (at == edge + end || *at != letter) return -1;
  return at - edge;
}

std::int64_t AnagramIndex::KeyNode(std::u16string_view letters) const {
  if (nodes_.empty()) return -1;
  // The letter numbers in ascending order (on the heap only for long words).
  constexpr std::size_t kShort = 32;
  std::uint32_t onStack[kShort];
  std::vector<std::uint32_t> onHeap;
  std::uint32_t* key = onStack;
  if (letters.size() > kShort) {
    onHeap.resize(letters.size());
    key = onHeap.data();
  }
  std::size_t size = 0;
  for (char16_t c : letters) {
    const std::uint32_t letter = letterNumber_[c];
    if (letter == kAbsent) return -1;
    key[size++] = letter;
  }
  SortLetters(key, key + size);
  std::int64_t node = 0;
  for (std::size_t i = 0; i < size; ++i) {
    node = Child(static_cast<std::uint32_t>(node), key[i]);
    if (node < 0) return -1;
  }
  return node;
}

std::int32_t AnagramIndex::GroupOf(std::u16string_view letters) const {
  const std::int64_t node = KeyNode(letters);
  return node < 0 ? -1 : groupAt_[static_cast<std::size_t>(node)];
}

std::span<const std::uint32_t> AnagramIndex::GroupPositions(std::int32_t group) const {
  const Node* n = &nodes_[groupNode_[static_cast<std::size_t>(group)]];
  return {positions_.data() + n[0].first, n[1].first - n[0].first};
}

std::span<const std::uint32_t> AnagramIndex::Anagrams(std::u16string_view letters) const {
  const std::int32_t group = GroupOf(letters);
  if (group < 0) return {};
  return GroupPositions(group);
}

std::vector<std::uint32_t> AnagramIndex::Spellable(std::u16string_view letters) const {
  std::vector<std::uint32_t> out;
  Spellable(letters, out);
  return out;
}

// One question's walk: the letters still held, counted down on the way into a
// branch and back up on the way out, and the positions found so far.
class AnagramIndex::Walk {
 public:
  Walk(const AnagramIndex& index, PositionBits& found)
      : index_(index),
        nodes_(index.nodes_.data()),
        positions_(index.positions_.data()),
        low_(found.low.data()),
        high_(found.high.data()) {}

  // Takes the letters of the question; letters the list never uses cannot
  // spell anything and are left out. Answers the common letters held.
  std::uint64_t Hold(std::u16string_view letters) {
    std::uint64_t held = 0;
    for (char16_t c : letters) {
      const std::uint32_t letter = index_.letterNumber_[c];
      if (letter == kAbsent) continue;
      if (letter < kRareLetters) {
        if (++common_[letter] > 1) repeated_ |= std::uint64_t{1} << letter;
        held |= std::uint64_t{1} << letter;
      } else {
        rare_.push_back({letter, 1});
      }
    }
    std::sort(rare_.begin(), rare_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rare_.size(); ++i) {
      if (kept > 0 && rare_[kept - 1].letter == rare_[i].letter) {
        ++rare_[kept - 1].count;
      } else {
        rare_[kept++] = rare_[i];
      }
    }
    rare_.resize(kept);
    return held;
  }

  // Marks the group at `node` and walks on into every child by a letter still
  // held. A key's letters never go down, so `held` (common letters) and
  // `rareFrom` (rare letters) name only letters from the one that led here.
  void Visit(std::uint32_t node, std::uint64_t held, std::size_t rareFrom) {
#if defined(GT_WORDS_POPCNT_VARIANT)
    if (bitInstructionsAllowed.load(std::memory_order_relaxed) && HasBitCountInstruction()) {
      VisitCounting(node, held, rareFrom);
      return;
    }
#endif
    VisitPlain(node, held, rareFrom);
  }

  // Positions marked so far.
  std::size_t Marked() const { return marked_; }

 private:
  void VisitPlain(std::uint32_t node, std::uint64_t held, std::size_t rareFrom) { VisitBody<false>(node, held, rareFrom); }
#if defined(GT_WORDS_POPCNT_VARIANT)
  [[gnu::target("popcnt,bmi,bmi2")]] void VisitCounting(std::uint32_t node, std::uint64_t held, std::size_t rareFrom) {
    VisitBody<true>(node, held, rareFrom);
  }
#endif
  template <bool kInstruction>
  void VisitOn(std::uint32_t node, std::uint64_t held, std::size_t rareFrom) {
#if defined(GT_WORDS_POPCNT_VARIANT)
    if constexpr (kInstruction) {
      VisitCounting(node, held, rareFrom);
      return;
    }
#endif
    VisitPlain(node, held, rareFrom);
  }

  template <bool kInstruction>
  [[gnu::always_inline]] inline void VisitBody(std::uint32_t node, std::uint64_t held, std::size_t rareFrom) {
    const Node& n = nodes_[node];
    MarkGroup(&n);
    const bool rareHeld = rareFrom < rare_.size();
    std::uint64_t next = n.mask & held;
    while (next != 0) {
      const auto letter = static_cast<unsigned>(std::countr_zero(next));
      next &= next - 1;
      const std::uint64_t bit = std::uint64_t{1} << letter;
      const std::uint32_t child = n.firstChild + CountBits<kInstruction>(n.mask & (bit - 1));
      // The letters after this one; this one too while more of it is held
      // (only letters held more than once keep a count).
      std::uint64_t keep = held & ~((bit << 1) - 1);
      const bool repeated = (repeated_ & bit) != 0;
      if (repeated && common_[letter] > 1) keep |= bit;
      // Most children lead nowhere further: take their group here rather
      // than in a call of their own.
      const Node& c = nodes_[child];
      if ((c.mask & keep) == 0 && (!rareHeld || (c.mask >> kRareLetters) == 0)) {
        MarkGroup(&c);
        continue;
      }
      if (repeated) {
        --common_[letter];
        VisitOn<kInstruction>(child, keep, rareFrom);
        ++common_[letter];
      } else {
        VisitOn<kInstruction>(child, keep, rareFrom);
      }
    }
    if ((n.mask >> kRareLetters) == 0 || !rareHeld) return;
    const std::uint16_t* edge = index_.edge_.data();
    std::uint32_t k = n.firstChild + CountBits<kInstruction>(n.mask & ~(std::uint64_t{1} << kRareLetters));
    const std::uint32_t end = nodes_[node + 1].firstChild;
    for (std::size_t h = rareFrom; h < rare_.size() && k < end; ++h) {
      if (rare_[h].count == 0) continue;
      k = static_cast<std::uint32_t>(std::lower_bound(edge + k, edge + end, rare_[h].letter) - edge);
      if (k == end) break;
      if (edge[k] != rare_[h].letter) continue;
      --rare_[h].count;
      VisitOn<kInstruction>(k, 0, h);
      ++rare_[h].count;
      ++k;
    }
  }

  void MarkGroup(const Node* n) {
    const std::uint32_t first = n[0].first, last = n[1].first;
    marked_ += last - first;
    for (std::uint32_t i = first; i < last; ++i) {
      const std::uint32_t p = positions_[i];
      low_[p >> 6] |= std::uint64_t{1} << (p & 63);
      high_[p >> 12] |= std::uint64_t{1} << ((p >> 6) & 63);
    }
  }

  struct Rare {
    std::uint32_t letter;
    std::uint32_t count;
    bool operator<(const Rare& o) const { return letter < o.letter; }
  };
  const AnagramIndex& index_;
  const Node* nodes_;
  const std::uint32_t* positions_;
  std::uint64_t* low_;
  std::uint64_t* high_;
  std::uint32_t common_[kRareLetters] = {};
  std::uint64_t repeated_ = 0;  // common letters held more than once
  std::vector<Rare> rare_;
  std::size_t marked_ = 0;
};

void AnagramIndex::Spellable(std::u16string_view letters, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (nodes_.empty()) return;
  static thread_local PositionBits found;
  found.Fit(listSize_);
  Walk walk(*this, found);
  const std::uint64_t held = walk.Hold(letters);
  walk.Visit(0, held, 0);
  found.Drain(PositionBits::HighWords(listSize_), walk.Marked(), out);
}

}  // namespace gtwords
