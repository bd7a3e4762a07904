#include "tools/words/AnagramIndex.h"

#include <algorithm>

#include "tools/words/WordText.h"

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
  // The letter tree over the keys, built in key order so that every node's
  // children come out sorted by letter, then laid out flat.
  std::vector<std::uint32_t> order(groups_.size());
  for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return groups_[a].key < groups_[b].key; });
  struct Node {
    std::int32_t group = -1;
    std::vector<std::pair<char16_t, std::uint32_t>> children;
  };
  std::vector<Node> tree(1);
  for (std::uint32_t g : order) {
    std::uint32_t node = 0;
    for (char16_t c : groups_[g].key) {
      auto& kids = tree[node].children;
      if (kids.empty() || kids.back().first != c) {
        kids.emplace_back(c, static_cast<std::uint32_t>(tree.size()));
        const std::uint32_t child = kids.back().second;
        tree.emplace_back();
        node = child;
      } else {
        node = kids.back().second;
      }
    }
    tree[node].group = static_cast<std::int32_t>(g);
  }
  groupAt_.reserve(tree.size());
  firstChild_.reserve(tree.size() + 1);
  for (const Node& n : tree) {
    groupAt_.push_back(n.group);
    firstChild_.push_back(static_cast<std::uint32_t>(childLetter_.size()));
    for (const auto& [c, child] : n.children) {
      childLetter_.push_back(c);
      childNode_.push_back(child);
    }
  }
  firstChild_.push_back(static_cast<std::uint32_t>(childLetter_.size()));
}

const std::vector<std::uint32_t>& AnagramIndex::Anagrams(std::u16string_view letters) const {
  static const std::vector<std::uint32_t> none;
  auto it = byKey_.find(SortedLetters(letters));
  return it == byKey_.end() ? none : groups_[it->second].positions;
}

std::vector<std::uint32_t> AnagramIndex::Spellable(std::u16string_view letters) const {
  std::vector<std::uint32_t> out;
  Spellable(letters, out);
  return out;
}

void AnagramIndex::Spellable(std::u16string_view letters, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (groupAt_.empty()) return;
  Counts have = CountLetters(letters);
  // Depth-first walk; `from` is the first letter still usable, since a key's
  // letters never go down.
  auto walk = [&](auto&& self, std::uint32_t node, std::size_t from) -> void {
    const std::int32_t g = groupAt_[node];
    if (g >= 0) {
      const auto& pos = groups_[static_cast<std::size_t>(g)].positions;
      if (pos.size() == 1) {
        out.push_back(pos.front());
      } else {
        out.insert(out.end(), pos.begin(), pos.end());
      }
    }
    // Children and held letters are both in letter order: for each letter
    // still held, jump to its child (if any) by binary search, since a node
    // near the root has many children and a question holds few letters.
    const char16_t* letter = childLetter_.data();
    std::uint32_t k = firstChild_[node];
    const std::uint32_t end = firstChild_[node + 1];
    for (std::size_t h = from; h < have.size() && k < end; ++h) {
      if (have[h].second == 0) continue;
      const char16_t c = have[h].first;
      k = static_cast<std::uint32_t>(std::lower_bound(letter + k, letter + end, c) - letter);
      if (k == end) break;
      if (letter[k] != c) continue;
      --have[h].second;
      self(self, childNode_[k], h);
      ++have[h].second;
      ++k;
    }
  };
  walk(walk, 0, 0);
  std::sort(out.begin(), out.end());
}

}  // namespace gtwords
