#pragma once
// Readers for the outside material the level packs are built from: plain word
// lists (one word a line), the spoken-English word counts, WordNet's index and
// data files, and FreeDict's dictd dictionaries (index + dictzip'd data).
// Every reader logs and returns what it could read when a file is missing or
// damaged; none throws.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gtcontent {

// The whole content of a file, gunzipped when it is gzip or dictzip data.
std::optional<std::string> ReadFileMaybeGzip(const std::filesystem::path& path);

// The lines of a word list, without line ends and empty lines.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

// Word -> count from the subtitle word counts ([{"word": .., "count": ..}]).
// Words are kept as written (the list mixes "I" and lower case).
std::unordered_map<std::string, std::int64_t> ReadWordCounts(const std::filesystem::path& path);

// A word list ranked by use, most used first (a JSON list of texts, may be
// gzip): the words as written, in rank order.
std::vector<std::string> ReadRankedWords(const std::filesystem::path& path);

// The entries of a public offensive-word list: a JSON list of texts, or a
// JavaScript map of word to a rating ("  word: 2," lines) of which only the
// entries rated at least `minRating` are taken.
std::vector<std::string> ReadOffensiveList(const std::filesystem::path& path, int minRating = 0);

// WordNet 3.0 in its database form (index.noun, data.noun, ... noun.exc).
class WordNet {
 public:
  struct Sense {
    std::string pos;    // "noun", "verb", "adjective", "adverb"
    std::string gloss;  // the definition, without its example sentences
  };

  bool Load(const std::filesystem::path& dir);
  bool Loaded() const { return !index_.empty(); }

  // The senses of a lemma (lower case, spaces as '_'), most used first.
  std::vector<Sense> Senses(const std::string& lemma, std::size_t max) const;
  bool HasLemma(const std::string& lemma) const { return index_.count(lemma) != 0; }
  // How often the lemma's senses were seen in tagged text, all together.
  int TaggedCount(const std::string& lemma) const;
  // Lemmas an inflected word may come from: irregular forms from the
  // exception lists, then the regular endings (cats -> cat, tried -> try).
  std::vector<std::string> BaseForms(const std::string& word) const;
  // Whether the verbs' exception list names the word as an irregular form
  // (did, taught, went).
  bool IrregularVerbForm(const std::string& word) const { return verbExceptions_.count(word) != 0; }

 private:
  struct Entry {
    int pos;            // 0 noun, 1 verb, 2 adjective, 3 adverb
    int tagged;         // how often the lemma was seen in tagged text
    std::vector<std::uint32_t> offsets;
  };
  std::map<std::string, std::vector<Entry>> index_;
  std::vector<std::string> data_;  // per pos, the whole data file
  std::map<std::string, std::vector<std::string>> exceptions_;  // form -> lemmas
  std::set<std::string> verbExceptions_;
};

// One dictd dictionary: headword -> its translation lines, in index order.
struct DictEntry {
  std::string headword;
  std::vector<std::string> translations;  // cleaned, without numbering
};
std::vector<DictEntry> ReadDictd(const std::filesystem::path& indexPath,
                                 const std::filesystem::path& dataPath);

}  // namespace gtcontent
