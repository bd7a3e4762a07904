#pragma once
// Everything the level builder knows about the words of one language: the
// language's word list in the game's spelling, a meaning for each word where
// a dictionary gives one, how common each word is, and which words are never
// used (the offensive-word filter).
//
// How common a word is: English words by their count in a corpus of film
// subtitles. No frequency data for Spanish or Portuguese ships in Debian or
// npm, so a Spanish or Portuguese word is scored by the counts of the English
// words that the bilingual dictionaries give as its translations (directly,
// or through German where the English dictionaries lack the word); inflected
// forms take half the score of their base word.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/ContentText.h"

namespace gtcontent {

struct LexiconPaths {
  std::filesystem::path wordList;      // one word a line
  std::filesystem::path wordCounts;    // spoken-English counts (JSON, may be gzip)
  std::filesystem::path wordnetDir;    // English meanings (English only)
  std::filesystem::path dictIndex;     // language -> English (Spanish, Portuguese)
  std::filesystem::path dictData;
  std::filesystem::path reverseIndex;  // English -> language (Spanish, Portuguese)
  std::filesystem::path reverseData;
  // Through German where neither of the above knows a word: language ->
  // German, German -> language, and German -> English.
  std::filesystem::path pivotIndex;
  std::filesystem::path pivotData;
  std::filesystem::path pivotReverseIndex;
  std::filesystem::path pivotReverseData;
  std::filesystem::path pivotEnglishIndex;
  std::filesystem::path pivotEnglishData;
  std::filesystem::path offensive;          // this language's filter list
  std::filesystem::path englishOffensive;   // the English filter list
  std::filesystem::path ownWords;           // hand-kept WORD<TAB>meaning lines
};

// The Debian and own-data paths the builder reads for a language.
LexiconPaths DefaultPaths(const Language& lang, const std::filesystem::path& contentData,
                          const std::filesystem::path& systemShare = "/usr/share");

struct WordInfo {
  std::string meaning;  // empty when no dictionary knows the word
  double score = 0;     // higher is more common
};

class Lexicon {
 public:
  const Language* lang = nullptr;
  // Every word of the language's list of 2 to 7 letters (and the own words),
  // folded, sorted by code unit, without repeats and without filtered words.
  std::vector<std::u16string> list;
  std::map<std::u16string, WordInfo> info;
  std::set<std::u16string> offensive;
  std::set<std::u16string> ownWords;  // the hand-kept everyday words
  double minScore = 0;  // a level word scores at least this

  const WordInfo* Find(const std::u16string& word) const;
  std::string Meaning(const std::u16string& word) const;
  double Score(const std::u16string& word) const;
  bool IsOffensive(const std::u16string& word) const { return offensive.count(word) != 0; }
  bool InList(const std::u16string& word) const;
  // Common, inoffensive, with a meaning, in the list, at least 3 letters.
  bool IsLevelWord(const std::u16string& word) const;
};

// Builds the lexicon; problems with a source are logged and leave its part
// empty. Throws std::runtime_error when the word list itself is missing.
Lexicon BuildLexicon(const Language& lang, const LexiconPaths& paths);

}  // namespace gtcontent
