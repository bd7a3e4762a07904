#include "words/AnagramIndex.h"

#include <algorithm>
#include <map>

#include "words/WordText.h"

namespace gtwords {

namespace {

// Letter counts of a word as (letter, count) pairs in letter order.
using Counts = std::vector<std::pair<char16_t, int>>;

Counts CountLetters(std::u16string_view word) {
  std::u16string sorted = SortedLetters(word);
  Counts counts;
  for (char16_t c : sorted) {
    if (!counts.empty() && counts.back().first == c) {
      ++counts.back().second;
    } else {
      counts.emplace_back(c, 1);
    }
  }
  return counts;
}

// Whether the sorted key `key` uses no letter more often than `have` holds it.
bool FitsIn(std::u16string_view key, const Counts& have) {
  std::size_t h = 0;
  std::size_t i = 0;
  while (i < key.size()) {
    const char16_t c = key[i];
    std::size_t j = i;
    while (j < key.size() && key[j] == c) ++j;
    while (h < have.size() && have[h].first < c) ++h;
    if (h == have.size() || have[h].first != c || have[h].second < static_cast<int>(j - i)) {
      return false;
    }
    i = j;
  }
  return true;
}

}  // namespace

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

AnagramIndex::AnagramIndex(const std::vector<std::u16string>& list) {
  for (std::size_t p = 0; p < list.size(); ++p) {
    std::u16string key = SortedLetters(list[p]);
    auto [it, added] = byKey_.try_emplace(key, static_cast<std::uint32_t>(groups_.size()));
    if (added) groups_.push_back(Group{std::move(key), {}});
    groups_[it->second].positions.push_back(static_cast<std::uint32_t>(p));
  }
}

const std::vector<std::uint32_t>& AnagramIndex::Anagrams(std::u16string_view letters) const {
  static const std::vector<std::uint32_t> none;
  auto it = byKey_.find(SortedLetters(letters));
  return it == byKey_.end() ? none : groups_[it->second].positions;
}

std::vector<std::uint32_t> AnagramIndex::Spellable(std::u16string_view letters) const {
  const Counts have = CountLetters(letters);
  // Number of distinct sub-multisets: the product of (count + 1).
  double subsets = 1;
  for (const auto& [c, n] : have) subsets *= n + 1;

  std::vector<std::uint32_t> out;
  auto take = [&](const Group& g) { out.insert(out.end(), g.positions.begin(), g.positions.end()); };

  if (subsets <= static_cast<double>(groups_.size())) {
    // Enumerate every sub-multiset as a sorted key and look it up.
    std::u16string key;
    std::vector<int> pick(have.size(), 0);
    while (true) {
      key.clear();
      for (std::size_t i = 0; i < have.size(); ++i) key.append(static_cast<std::size_t>(pick[i]), have[i].first);
      auto it = byKey_.find(key);
      if (it != byKey_.end()) take(groups_[it->second]);
      std::size_t i = 0;
      while (i < have.size() && pick[i] == have[i].second) pick[i++] = 0;
      if (i == have.size()) break;
      ++pick[i];
    }
  } else {
    for (const Group& g : groups_) {
      if (g.key.size() <= letters.size() && FitsIn(g.key, have)) take(g);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace gtwords
