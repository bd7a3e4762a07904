#pragma once
// Everything the level builder knows about the words of one language: every
// word a player may trace, in the game's spelling; a meaning for each word
// where a dictionary gives one; how common each word is; and which words are
// never used (the offensive-word filter).
//
// English: the words of Debian's American word list, ranked by their counts
// in a corpus of film subtitles, explained by WordNet.
// Spanish and Portuguese: every form that Debian's hunspell dictionaries
// accept (Portuguese: Brazilian and European spellings alike), ranked by a
// native subtitle-based frequency list, explained by the language's own
// thesaurus (synonyms) with an English translation as a second line. Level
// words follow the language's main dictionary: Spanish (Spain) and Brazilian
// Portuguese; European-only spellings are accepted as extra words.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/content/ContentText.h"

namespace gtcontent {

struct LexiconPaths {
  std::filesystem::path wordList;      // English: one word a line
  std::filesystem::path otherWordList; // English: British spellings (extra words only)
  std::filesystem::path wordCounts;    // English: spoken-English counts (JSON, may be gzip)
  std::filesystem::path wordnetDir;    // English meanings
  std::filesystem::path rankedWords;   // Spanish, Portuguese: words by use, most used first
  std::filesystem::path spelling;      // the main hunspell dictionary (path without .aff/.dic)
  std::filesystem::path otherSpelling; // a second one whose words are extra words only
  std::filesystem::path thesaurus;     // MyThes .dat of the main spelling
  std::filesystem::path otherThesaurus;
  std::filesystem::path dictIndex;     // language -> English (Spanish, Portuguese)
  std::filesystem::path dictData;
  std::filesystem::path reverseIndex;  // English -> language (Spanish, Portuguese)
  std::filesystem::path reverseData;
  // Spanish: a morphological analyser and its bilingual dictionary
  // (lttoolbox's compiled form, run by its lt-proc): every reading of a
  // word with its lemma and part of speech, and the lemma's English.
  std::filesystem::path morphTool;
  std::filesystem::path morphAnalyser;
  std::filesystem::path morphBilingual;
  std::filesystem::path offensive;          // our own filter list
  std::filesystem::path englishOffensive;   // our English filter list (English glosses)
  // Public offensive-word lists and the least rating an entry needs.
  std::vector<std::pair<std::filesystem::path, int>> publicOffensive;
  std::filesystem::path allowed;            // harmless words a public list names
  std::filesystem::path ownWords;           // hand-kept WORD<TAB>meaning lines
  // Hand-kept WORD<TAB>meaning lines of informal words (OOH, NAH): accepted
  // when traced, never level words.
  std::filesystem::path informalWords;
  // Words never used as level words although accepted when traced: words
  // players read as names of places or people (ROMA, ANTONIO), casual-player
  // puzzles (English words in a Portuguese level); one a line, '#' comments.
  std::filesystem::path notLevelWords;
  // Hand-kept WORD<TAB>English gloss lines that replace a bilingual
  // dictionary's wrong translation (Spanish, Portuguese).
  std::filesystem::path englishCorrections;
  // English: WORD<TAB>a word of the gloss of the sense to show first, where
  // WordNet's first sense is not the one a casual player means.
  std::filesystem::path firstSenses;
  // What the report sets aside among the most used words: names (the
  // capitalised words of the English counts, the language's name lists) and,
  // for Spanish and Portuguese, English words.
  std::vector<std::filesystem::path> nameLists;
  std::filesystem::path englishWordList;
};

// The Debian and own-data paths the builder reads for a language.
LexiconPaths DefaultPaths(const Language& lang, const std::filesystem::path& contentData,
                          const std::filesystem::path& systemShare = "/usr/share");

struct WordInfo {
  std::string meaning;   // empty when no dictionary knows the word
  double score = 0;      // higher is more common
  int rank = 0;          // place in the frequency list (1 = most used); 0 when absent
  bool native = false;   // the meaning is written in the language itself
  bool mainSpelling = true;  // the main spelling dictionary accepts the word
  bool rareForm = false;     // an old-fashioned form (Spanish future subjunctive)
  // How the meaning was chosen: the reading explained, the readings set
  // aside, the sources used (for the builder's report; words the frequency
  // list ranks only).
  std::string why = std::string();
};

class Lexicon {
 public:
  const Language* lang = nullptr;
  // Every accepted word of 2 to 7 letters (and the own words), folded,
  // sorted by code unit, without repeats and without filtered words.
  std::vector<std::u16string> list;
  std::unordered_map<std::u16string, WordInfo> info;
  std::unordered_set<std::u16string> offensive;       // never used nor accepted
  std::unordered_set<std::u16string> publicOffensive; // on a public list (allowed ones included)
  std::unordered_set<std::u16string> allowed;         // harmless words a public list names
  std::unordered_set<std::u16string> ownWords;        // the hand-kept everyday words
  std::unordered_set<std::u16string> notLevel;        // accepted, never level words
  std::vector<std::u16string> common;       // the 10,000 most used words, most used first
  // Names, English words and pieces of English contractions ("didn") among
  // the most used words: no player expects them to count as words.
  std::unordered_set<std::u16string> setAside;
  // A level word of n letters ranks at most maxRank[n] (the longer the word,
  // the further down the list it may be).
  std::map<std::size_t, int> maxRank;
  std::string englishLine;                  // "En inglés: " / "Em inglês: " ("" for English)

  const WordInfo* Find(const std::u16string& word) const;
  std::string Meaning(const std::u16string& word) const;
  double Score(const std::u16string& word) const;
  bool IsOffensive(const std::u16string& word) const { return offensive.count(word) != 0; }
  bool InList(const std::u16string& word) const;
  // Common, inoffensive, with a meaning, of the main spelling, at least 3 letters.
  bool IsLevelWord(const std::u16string& word) const;
  // The same, for a level of the first cities that players already know:
  // it may keep a word a little less common (among the 20,000 most used).
  bool IsKeptLevelWord(const std::u16string& word) const;
  static constexpr int kKeptMaxRank = 20000;
};

// Builds the lexicon; problems with a source are logged and leave its part
// empty. Throws std::runtime_error when no word list can be read at all.
Lexicon BuildLexicon(const Language& lang, const LexiconPaths& paths);

}  // namespace gtcontent
