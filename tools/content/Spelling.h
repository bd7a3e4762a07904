#pragma once
// The Spanish and Portuguese spelling dictionaries (hunspell's .aff/.dic
// pairs): whether a word is spelled right, the base words a form comes from,
// and the whole list of forms a dictionary accepts.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace gtcontent {

class SpellingDictionary {
 public:
  SpellingDictionary();
  ~SpellingDictionary();
  SpellingDictionary(SpellingDictionary&&) noexcept;
  SpellingDictionary& operator=(SpellingDictionary&&) noexcept;

  // Opens `stem`.aff and `stem`.dic; logs and stays closed when either is missing.
  bool Open(const std::filesystem::path& stem);
  bool IsOpen() const { return speller_ != nullptr; }

  // UTF-8 words in their normal spelling (lower case, with accents).
  bool Accepts(const std::string& word) const;
  // The dictionary words a form is built from ("tengo" -> "tener"); the word
  // itself when it is a dictionary word of its own. Empty when not accepted.
  std::vector<std::string> BaseWords(const std::string& word) const;

  // Every form the dictionary's words take with their endings (plurals,
  // feminine forms, conjugations), listed by hunspell's unmunch. Prefix rules
  // are left out: they mostly stack learned prefixes ("neo", "bio") onto any
  // word and make forms nobody uses. Forms longer than `maxLetters` letters
  // are dropped. Empty (and logged) when unmunch cannot be run.
  std::vector<std::string> Forms(std::size_t maxLetters) const;

 private:
  std::filesystem::path stem_;
  std::unique_ptr<Hunspell> speller_;
};

}  // namespace gtcontent
