#pragma once
// What a traced string is on the level in play, decided from values alone:
// the level, a dictionary look-up and the extra words found so far. The level
// screen reacts to the verdict (sounds, flights, panels, saving); nothing here
// touches the scene, the store or the clock, so every rule can be checked on
// its own.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/Puzzle.h"

namespace wordplay {

enum class WordVerdictKind {
  WrongLength,     // no word of the level has this many letters
  NewLevelWord,    // a level word not found yet: `wordIndex` says which
  LevelWordAgain,  // a level word already on the board: `wordIndex` says which
  NotAWord,        // the right length, but neither a level word nor in the dictionary
  NewExtraWord,    // a dictionary word that is not a level word, first time
  ExtraWordAgain,  // an extra word found before on this level
};

struct WordVerdict {
  WordVerdictKind kind = WordVerdictKind::NotAWord;
  int wordIndex = -1;  // position in PuzzleWords for the two level-word verdicts, else -1
  int length = 0;      // the string's length in code units (what the wrong-length warning shows)

  bool operator==(const WordVerdict&) const = default;
};

// Whether a string is a word of the current language's dictionary.
using IsDictionaryWord = std::function<bool(std::u16string_view)>;

// The rules, in the order they apply: a length no level word has is wrong
// whatever the string is; a level word is judged by whether it is found; any
// other string must be in the dictionary, and is then an extra word, new or
// found before. An empty `inDictionary` knows no word.
WordVerdict JudgeWord(const PuzzleUncrossed& puzzle, const IsDictionaryWord& inDictionary,
                      const std::vector<std::u16string>& foundExtras, std::u16string_view word);

}  // namespace wordplay
