#pragma once
// A thesaurus in the MyThes form that Debian's mythes packages ship (a .dat
// file: an encoding line, then "word|n" and n sense lines
// "(part of speech)|synonym|synonym..."). The text is kept whole, with an
// index of where each word's entries start; a word's senses are read out of
// the text when asked for, so the thesaurus costs little more than its file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gtcontent {

class Thesaurus {
 public:
  struct Sense {
    std::vector<std::string> synonyms;  // UTF-8, usage marks removed
    bool vulgar = false;                // a synonym was marked "(vulg.)"
    // The word the sense line is headed by, where the thesaurus names one
    // ("(Sinônimo)entrada|entrada|abertura|..."): the synonyms are then the
    // head's own, and the head is what is a synonym of the word looked up.
    // Empty for a line headed by its part of speech only ("-|...").
    std::string head;
  };

  // Logs and stays empty when the file is missing or unreadable.
  bool Load(const std::filesystem::path& datFile);
  bool Empty() const { return index_.empty(); }

  // The senses of a word in its normal spelling (lower case, with accents),
  // every entry of the word in file order; the word itself is left out of its
  // own synonym lists. Empty when the thesaurus does not know the word.
  std::vector<Sense> Find(const std::string& word) const;

 private:
  std::string text_;  // UTF-8
  // (word, offset of its "word|n" line), sorted by word, file order within a word.
  std::vector<std::pair<std::string_view, std::uint32_t>> index_;
};

}  // namespace gtcontent
