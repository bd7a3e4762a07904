/*
 * Turns a traced string into a verdict through early returns, from the length test through the
 * level's own list to the dictionary, so a later step can rely on the earlier ones having failed.
 */
#include "wordplay/WordJudge.h"

#include <algorithm>

namespace wordplay {

WordVerdict JudgeWord(const PuzzleUncrossed& puzzle, const IsDictionaryWord& inDictionary,
                      const std::vector<std::u16string>& foundExtras, std::u16string_view word) {
  WordVerdict verdict;
  verdict.length = static_cast<int>(word.size());
  const auto& list = puzzle.PuzzleWords;
  const bool lengthFits =
      std::any_of(list.begin(), list.end(), [&](const PuzzleWord& w) { return w.word.size() == word.size(); });
  if (!lengthFits) {
    verdict.kind = WordVerdictKind::WrongLength;
    return verdict;
  }
  auto it = std::find_if(list.begin(), list.end(), [&](const PuzzleWord& w) { return w.word == word; });
  if (it != list.end()) {
    // If the list held the same word twice, the first entry would decide.
    verdict.wordIndex = static_cast<int>(it - list.begin());
    verdict.kind = it->isFound ? WordVerdictKind::LevelWordAgain : WordVerdictKind::NewLevelWord;
    return verdict;
  }
  // Calling an empty std::function throws, so it is tested before the look-up.
  if (!inDictionary || !inDictionary(word)) {
    verdict.kind = WordVerdictKind::NotAWord;
    return verdict;
  }
  const bool again = std::find(foundExtras.begin(), foundExtras.end(), word) != foundExtras.end();
  verdict.kind = again ? WordVerdictKind::ExtraWordAgain : WordVerdictKind::NewExtraWord;
  return verdict;
}

}  // namespace wordplay
