/*
 * Appends words and meanings to two shared texts and keeps only their offsets and lengths in a
 * table. Lookups binary-search that table, so Finish must run between the last Add and the first
 * lookup. Sorting and dropping rearrange table entries alone; the texts stay as appended.
 */
#include "words/PackedWords.h"

#include <algorithm>

namespace words {

void PackedWords::clear() {
  words_.clear();
  meanings_.clear();
  table_.clear();
  inOrder_ = true;
}

bool PackedWords::Add(std::u16string_view word, std::string_view meaning) {
  if (!table_.empty()) {
    const std::u16string_view last = WordOf(table_.back());
    if (word == last) return false;
    // A repeat further back needs a descending step, as in a, b, a, so this flag also tells Finish
    // to look for repeats.
    if (word < last) inOrder_ = false;
  }
  // Sizes read before the appends are the new entry's start offsets.
  table_.push_back({static_cast<std::uint32_t>(words_.size()), static_cast<std::uint32_t>(word.size()),
                    static_cast<std::uint32_t>(meanings_.size()), static_cast<std::uint32_t>(meaning.size())});
  words_.append(word);
  meanings_.append(meaning);
  return true;
}

std::vector<std::u16string> PackedWords::Finish() {
  std::vector<std::u16string> dropped;
  if (inOrder_) return dropped;
  // Stable: of equal words the one listed first stays first.
  std::stable_sort(table_.begin(), table_.end(),
                   [this](const Entry& a, const Entry& b) { return WordOf(a) < WordOf(b); });
  std::vector<Entry> kept;
  kept.reserve(table_.size());
  for (const Entry& e : table_) {
    if (!kept.empty() && WordOf(kept.back()) == WordOf(e)) {
      dropped.emplace_back(WordOf(e));
    } else {
      kept.push_back(e);
    }
  }
  table_ = std::move(kept);
  inOrder_ = true;
  return dropped;
}

std::size_t PackedWords::Find(std::u16string_view word) const {
  const auto it = std::lower_bound(table_.begin(), table_.end(), word,
                                   [this](const Entry& e, std::u16string_view w) { return WordOf(e) < w; });
  // The search may stop at a larger word, so equality is still checked.
  if (it == table_.end() || WordOf(*it) != word) return kNone;
  return static_cast<std::size_t>(it - table_.begin());
}

std::optional<std::string_view> PackedWords::meaning(std::u16string_view word) const {
  const std::size_t at = Find(word);
  if (at == kNone) return std::nullopt;
  const Entry& e = table_[at];
  // The view points into meanings_; a later Add or clear can invalidate it.
  return std::string_view(meanings_).substr(e.meaning, e.meaningLength);
}

}  // namespace words
