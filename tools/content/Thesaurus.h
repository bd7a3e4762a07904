#pragma once
// A thesaurus in the MyThes form that Debian's mythes packages ship (a .dat
// file: an encoding line, then "word|n" and n sense lines
// "(part of speech)|synonym|synonym..."). Read whole into memory.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gtcontent {

class Thesaurus {
 public:
  struct Sense {
    std::vector<std::string> synonyms;  // UTF-8, usage marks removed
    bool vulgar = false;                // a synonym was marked "(vulg.)"
  };

  // Logs and stays empty when the file is missing or unreadable.
  bool Load(const std::filesystem::path& datFile);
  bool Empty() const { return entries_.empty(); }

  // The senses of a word in its normal spelling (lower case, with accents);
  // the word itself is left out of its own synonym lists.
  const std::vector<Sense>* Find(const std::string& word) const;

 private:
  std::map<std::string, std::vector<Sense>> entries_;
};

}  // namespace gtcontent
