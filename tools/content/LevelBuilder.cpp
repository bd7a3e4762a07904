#include "tools/content/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"

namespace gtcontent {

using engine::Log;

std::uint64_t SplitMix64::Next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int PlannedWheelSize(int index) {
  // The first two cities: a staircase from 3 to 5 letters.
  if (index < 9) return 3;
  if (index < 45) return 4;
  if (index < kKeptLevels) return 5;
  // Then 5 letters for two cities, 6 up to the tenth city and 7 after it; in
  // every section of nine some levels breathe with a wheel smaller by one or
  // two letters.
  const int city = index / 54, place = index % 9;
  const int main = city < 4 ? 5 : city < 10 ? 6 : 7;
  if (main == 7) {
    if (place == 2) return 5;
    if (place == 5) return 6;
  } else if (place == 4) {
    return main - 1;
  }
  return main;
}

namespace {
int MostWordsFor(int wheel) {
  switch (wheel) {
    case 3: return 3;
    case 4: return 5;
    case 5: return 7;
    case 6: return 9;
    default: return 10;
  }
}
}  // namespace

int PlannedWordCount(int index) {
  const double t = std::clamp(index / 1619.0, 0.0, 1.0);
  const int n = static_cast<int>(std::lround(2 + 8 * std::pow(t, 0.7)));
  return std::min(n, MostWordsFor(PlannedWheelSize(index)));
}

int MinimumWordCount(int index) { return std::max(2, PlannedWordCount(index) - 3); }

namespace {
// The board width from the words' lengths alone (sorted here).
int BoardWidthOfLengths(std::vector<std::size_t>& lengths) {
  std::sort(lengths.begin(), lengths.end());
  const std::size_t n = lengths.size();
  if (n == 0) return 0;
  if (n <= 6) return static_cast<int>(lengths.back());
  return static_cast<int>(lengths[n / 2 - 1] + 1 + lengths.back());
}
}  // namespace

int BoardWidth(std::vector<std::u16string> words) {
  std::vector<std::size_t> lengths;
  for (const auto& w : words) lengths.push_back(w.size());
  return BoardWidthOfLengths(lengths);
}

std::u16string TutorialPair(const std::u16string& wheel, const std::string& code) {
  if (wheel.size() < 3) return {};
  const char16_t top = wheel[0], left = wheel[1], right = wheel[2];
  if (code == "es") return {right, left};
  if (code == "pt") return {right, top};
  return {left, right};
}

std::string LevelLine(const Level& level) {
  std::string line = gtwords::ToUtf8(level.letters);
  for (const auto& w : level.words) line += "," + gtwords::ToUtf8(w);
  return line;
}

namespace {

bool HasBonus(int index) { return index > 10 && (index + 1) % 4 == 0; }

std::uint64_t LanguageSeed(const std::string& code) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Word ids are places in `levelWords` (most common first). Every word's
// score, preference base and alphabetical place are worked out once, so the
// sorts compare numbers instead of looking words up.
using WordId = std::uint32_t;

struct Builder {
  const Lexicon& lex;
  std::vector<std::u16string> levelWords;           // every level word, score order
  std::vector<double> logScore;                     // log(score + 1) by id
  std::vector<std::uint32_t> alphabetical;          // place in code-unit order by id
  std::vector<std::u16string> keyOf;                // sorted letters by id
  std::unordered_map<std::u16string, WordId> idOf;
  gtwords::AnagramIndex index;                      // over levelWords
  std::map<int, std::vector<WordId>> bases;         // wheel size -> candidates, score order
  std::map<int, std::size_t> nextBase;              // first candidate not yet tried out
  std::unordered_set<std::u16string> usedKeys;      // wheels already in the pack
  std::unordered_map<std::u16string, std::uint32_t> keyNumber;  // a level word's key -> number
  std::vector<std::uint32_t> keyOfWord;             // key number by id
  std::vector<bool> keyUsed;                        // by key number: the same as usedKeys
  std::vector<int> uses;                            // how often each level word is on a board
  // Least word count -> wheels (by id) too poor for that many words.
  std::map<int, std::vector<bool>> rejected;
  mutable std::vector<std::uint32_t> spellable;     // reused answer buffer
  mutable std::vector<std::pair<double, WordId>> ranked;

  explicit Builder(const Lexicon& l) : lex(l) {
    std::vector<std::pair<double, std::u16string>> scored;
    for (const auto& [w, info] : lex.info) {
      if (w.size() <= 7 && lex.IsLevelWord(w)) scored.emplace_back(info.score, w);
    }
    // Most common first; equal scores in code-unit order.
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    levelWords.reserve(scored.size());
    for (auto& [score, w] : scored) {
      logScore.push_back(std::log(score + 1));
      levelWords.push_back(std::move(w));
    }
    std::vector<WordId> order(levelWords.size());
    for (WordId k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](WordId a, WordId b) { return levelWords[a] < levelWords[b]; });
    alphabetical.resize(order.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) alphabetical[order[k]] = k;
    uses.assign(levelWords.size(), 0);
    idOf.reserve(levelWords.size());
    for (WordId k = 0; k < levelWords.size(); ++k) {
      idOf.emplace(levelWords[k], k);
      keyOf.push_back(gtwords::SortedLetters(levelWords[k]));
      keyOfWord.push_back(keyNumber.try_emplace(keyOf.back(), static_cast<std::uint32_t>(keyNumber.size())).first->second);
      bases[static_cast<int>(levelWords[k].size())].push_back(k);
    }
    keyUsed.assign(keyNumber.size(), false);
    index = gtwords::AnagramIndex(levelWords);
  }

  void UseKey(const std::u16string& key) {
    usedKeys.insert(key);
    if (auto it = keyNumber.find(key); it != keyNumber.end()) keyUsed[it->second] = true;
  }
  bool KeyUsed(WordId w) const { return keyUsed[keyOfWord[w]]; }

  void Use(const std::u16string& w) {
    // Only level words are ever chosen again; other words need no count.
    if (auto it = idOf.find(w); it != idOf.end()) ++uses[it->second];
  }

  double Preference(WordId w) const { return logScore[w] - 1.5 * uses[w]; }

  // The words of a wheel made of `letters`, the base word first; empty when
  // fewer than `least` fit the board.
  std::vector<std::u16string> Choose(WordId base, int want, int least) const {
    const std::u16string& baseWord = levelWords[base];
    index.Spellable(baseWord, spellable);
    if (static_cast<int>(spellable.size()) < least) return {};  // the base itself is among them
    // Each word's preference once, then the most preferred first (equal
    // preferences in code-unit order).
    ranked.clear();
    for (auto p : spellable) {
      if (p != base) ranked.emplace_back(Preference(p), p);
    }
    std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : alphabetical[a.second] < alphabetical[b.second];
    });
    std::vector<WordId> chosen = {base};
    std::vector<std::size_t> lengths;
    auto tryAdd = [&](WordId w) {
      if (static_cast<int>(chosen.size()) >= want) return;
      if (std::find(chosen.begin(), chosen.end(), w) != chosen.end()) return;
      lengths.clear();
      for (WordId c : chosen) lengths.push_back(levelWords[c].size());
      lengths.push_back(levelWords[w].size());
      if (BoardWidthOfLengths(lengths) <= kMaxBoardWidth) chosen.push_back(w);
    };
    // First the most preferred word of each length from 3 letters up, so that
    // every length the wheel allows is on the board; then the rest by preference.
    for (std::size_t len = 3; len < baseWord.size(); ++len) {
      auto it = std::find_if(ranked.begin(), ranked.end(), [&](const auto& r) { return levelWords[r.second].size() == len; });
      if (it != ranked.end()) tryAdd(it->second);
    }
    for (const auto& r : ranked) tryAdd(r.second);
    if (static_cast<int>(chosen.size()) < least) return {};
    std::vector<std::u16string> words;
    for (WordId c : chosen) words.push_back(levelWords[c]);
    return words;
  }

  Level Tutorial() {
    const std::string& code = lex.lang->code;
    std::u16string best, bestPair;
    double bestScore = -1;
    for (const auto& w : levelWords) {
      if (w.size() != 3) continue;
      const std::u16string pair = TutorialPair(w, code);
      if (lex.IsOffensive(pair) || !lex.InList(pair) || lex.Meaning(pair).empty()) continue;
      // Hand-kept everyday words first, then the most common pair.
      const bool own = lex.ownWords.count(w) && lex.ownWords.count(pair);
      const double s = std::min(lex.Score(w), lex.Score(pair)) + (own ? 1e12 : 0);
      if (s > bestScore) {
        bestScore = s;
        best = w;
        bestPair = pair;
      }
    }
    if (best.empty()) throw std::runtime_error(code + ": no word fits the first tutorial");
    UseKey(gtwords::SortedLetters(best));
    Use(best);
    Use(bestPair);
    return Level{best, {bestPair, best}};
  }

  // Whether a level players already know can stay: every word is a listed,
  // inoffensive word with a meaning of the main spelling, among the 20,000
  // most used (kept levels may hold a word somewhat less common than a new
  // level would take), and its wheel is not used yet. A kept level counts as
  // used.
  bool Keep(const Level& level, int index) {
    if (level.letters.size() < 3 || level.words.size() < 2) return false;
    for (const auto& w : level.words) {
      const bool tutorialPair = index == 0 && w.size() == 2;
      const bool ok = tutorialPair ? lex.InList(w) && !lex.IsOffensive(w) && !lex.Meaning(w).empty() : lex.IsKeptLevelWord(w);
      if (!ok) return false;
    }
    const auto key = gtwords::SortedLetters(level.letters);
    if (usedKeys.count(key)) return false;
    UseKey(key);
    for (const auto& w : level.words) Use(w);
    return true;
  }

  std::u16string Shuffle(const std::u16string& base, const std::vector<std::u16string>& words, int levelIndex) const {
    SplitMix64 rng{LanguageSeed(lex.lang->code) ^ (static_cast<std::uint64_t>(levelIndex) * 0x100000001B3ull)};
    std::u16string letters = base;
    for (int attempt = 0; attempt < 20; ++attempt) {
      for (std::size_t k = letters.size(); k > 1; --k) {
        std::swap(letters[k - 1], letters[rng.Next() % k]);
      }
      if (std::find(words.begin(), words.end(), letters) == words.end()) break;
    }
    return letters;
  }

  // The best wheel of `size` letters not used yet: its words, the base first.
  std::vector<std::u16string> BestWheel(int size, int want, int least, std::size_t& bestAt) {
    auto& list = bases[size];
    std::size_t& from = nextBase[size];
    std::vector<std::u16string> best;
    std::size_t looked = 0;
    auto& poor = rejected[least];
    if (poor.empty()) poor.assign(levelWords.size(), false);
    for (std::size_t k = from; k < list.size() && looked < 80; ++k) {
      const WordId cand = list[k];
      if (poor[cand] || KeyUsed(cand)) continue;
      auto words = Choose(cand, want, least);
      if (words.empty()) {
        // A wheel too poor for this many words stays too poor.
        poor[cand] = true;
        continue;
      }
      ++looked;
      if (words.size() > best.size()) {
        best = std::move(words);
        bestAt = k;
        if (static_cast<int>(best.size()) >= want) break;
      }
    }
    return best;
  }

  // A level of `planned` letters (or the nearest size that still has good
  // wheels) with about `wantCount` words.
  Level Next(int i, int planned, int wantCount, int leastCount) {
    {
      std::vector<std::u16string> best;
      std::size_t bestAt = 0;
      int size = planned;
      // The planned size first, then the nearest other sizes, smaller first.
      for (int s : {planned, planned - 1, planned + 1, planned - 2, planned + 2, planned - 3, planned + 3}) {
        if (!best.empty()) break;
        if (s < 3 || s > 7) continue;
        const int want = std::min(wantCount, MostWordsFor(s));
        best = BestWheel(s, want, std::min(leastCount, want), bestAt);
        size = s;
      }
      if (best.empty()) throw std::runtime_error(lex.lang->code + ": ran out of wheels at level " + std::to_string(i + 1));
      if (size != planned) Log::Info(lex.lang->code + ": level " + std::to_string(i + 1) + " takes " + std::to_string(size) + " letters instead of " + std::to_string(planned));
      auto& list = bases[size];
      std::size_t& from = nextBase[size];
      // Skip over candidates already used so later searches start further on.
      UseKey(keyOf[list[bestAt]]);
      while (from < list.size() && KeyUsed(list[from])) ++from;

      const std::u16string base = best.front();
      std::vector<std::u16string> rest(best.begin() + 1, best.end());
      std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
      Level level;
      level.words = rest;
      if (HasBonus(i)) {
        level.words.push_back(base);  // the bonus word: the whole wheel
      } else {
        // Place the base among the words of its length, first of them.
        auto at = std::find_if(level.words.begin(), level.words.end(), [&](const auto& w) { return w.size() >= base.size(); });
        level.words.insert(at, base);
      }
      for (const auto& w : level.words) Use(w);
      level.letters = Shuffle(base, level.words, i);
      return level;
    }
  }
};

}  // namespace

std::vector<Level> BuildLevels(const Lexicon& lexicon, int count, const std::vector<std::string>& kept) {
  Builder b(lexicon);
  Log::Info(lexicon.lang->code + ": " + std::to_string(b.levelWords.size()) + " level words");
  // The kept levels claim their wheels first, so that no rebuilt level takes one.
  std::vector<Level> keptLevels;
  std::vector<bool> keeps;
  for (int i = 0; i < count && i < static_cast<int>(kept.size()); ++i) {
    keptLevels.push_back(ParseLevelLine(kept[static_cast<std::size_t>(i)]));
    keeps.push_back(b.Keep(keptLevels.back(), i));
  }
  std::vector<Level> levels;
  int rebuilt = 0;
  for (int i = 0; i < count; ++i) {
    const bool isKept = i < static_cast<int>(keptLevels.size());
    if (isKept && keeps[static_cast<std::size_t>(i)]) {
      levels.push_back(keptLevels[static_cast<std::size_t>(i)]);
      continue;
    }
    if (isKept) ++rebuilt;
    if (i == 0) {
      levels.push_back(b.Tutorial());
    } else if (isKept) {
      // Rebuilt with the wheel size and word count players knew.
      const Level& old = keptLevels[static_cast<std::size_t>(i)];
      const int n = static_cast<int>(old.words.size());
      levels.push_back(b.Next(i, static_cast<int>(old.letters.size()), n, n));
    } else {
      levels.push_back(b.Next(i, PlannedWheelSize(i), PlannedWordCount(i), MinimumWordCount(i)));
    }
  }
  if (!kept.empty()) Log::Info(lexicon.lang->code + ": " + std::to_string(rebuilt) + " of the first cities' levels rebuilt");
  return levels;
}

Level ParseLevelLine(const std::string& line) {
  Level level;
  std::vector<std::u16string> pieces;
  std::u16string cur;
  for (char16_t c : gtwords::ToUtf16(line)) {
    if (c == u',' || c == u'\n') {
      if (!cur.empty()) pieces.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) pieces.push_back(cur);
  if (pieces.empty()) return level;
  level.letters = pieces[0];
  level.words.assign(pieces.begin() + 1, pieces.end());
  return level;
}

}  // namespace gtcontent
