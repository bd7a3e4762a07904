// The saved level in progress of GameDataController: which words are found,
// which letters hints revealed and which extra words were found, kept under
// plain keys so that a half-played level survives a restart.
#include <algorithm>
#include <charconv>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "puzzle/Utf16.h"

namespace progress {

using engine::Log;
using engine::PlayerPrefs;

namespace {

// An empty list gives an empty text, which SplitList turns back into no pieces, so a list of any
// length survives the round trip: {3, 0, 7} is stored as "3,0,7".
std::string JoinInts(const std::vector<int>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

// Splits at "," dropping empty pieces.
std::vector<std::string_view> SplitList(std::string_view text) {
  // The pieces are views into `text`, so the caller must keep the string behind it alive while it
  // uses them.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Runs one step past the last character so that the final piece, which has no comma after it, is
  // closed by the same branch. For "4,,7" the comma at 1 yields "4", the one at 2 finds start
  // already at 2 and yields nothing, and the end at 4 yields "7".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// The decimal integers of a stored list; false (with the bad piece named)
// when a piece is not one.
bool ParseInts(const std::string& key, const std::string& text, std::vector<int>& out, std::string& problem) {
  out.clear();
  for (std::string_view piece : SplitList(text)) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Both tests are needed: a number too large for int sets ec, while "12x" parses as 12 without
    // an error and shows only in ptr stopping at the "x".
    if (ec != std::errc() || ptr != piece.data() + piece.size()) {
      problem = "\"" + key + "\" holds \"" + std::string(piece) + "\", which is not a decimal integer";
      return false;
    }
    out.push_back(value);
  }
  return true;
}

}  // namespace

void GameDataController::SetPuzzleState(const LevelInProgress& level) {
  // The index comes from currentPuzzleIndex() and not from `level`, so a level must be saved
  // before the current index moves on to another puzzle.
  PlayerPrefs::SetInt(kPuzzleIndexToSaveKey, currentPuzzleIndex());
  PuzzleIndexToSave = currentPuzzleIndex();

  savedLevel_ = level;
  // Each found word once, in the order of the word list.
  std::vector<int>& found = savedLevel_.foundPuzzleWordIndexes;
  // unique drops only equal neighbours, hence the sort first: {4, 1, 4} becomes {1, 4, 4} and then
  // {1, 4}.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // Entry k of the two hint lists together names one letter, so both keep the order they came in.
  // Sorting either one alone would pair words with the wrong letters.
  PlayerPrefs::SetString(kHintWordIndexesKey, JoinInts(savedLevel_.HintWordIndexes));
  PlayerPrefs::SetString(kHintWordCharcterIndexesKey, JoinInts(savedLevel_.HintWordCharcterIndexes));
  PlayerPrefs::SetString(kPuzzleWordIndexesKey, JoinInts(found));

  std::string extra;
  const std::vector<std::u16string>& words = savedLevel_.foundExtraWords;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) extra += ',';
    // Words are joined without escaping, so a word must not contain a comma; SplitList would read
    // it back as two.
    extra += wordplay::ToUtf8(words[i]);
  }
  PlayerPrefs::SetString(kPuzzleExtraWordKey, extra);
  // Written to disk at once: a found word or a paid hint letter must survive
  // the app being killed before the next progress change would flush it.
  FlushProgress();
}

// Has three outcomes: nullopt with `problem` filled in for a record that cannot be used, an index
// of -1 when no level is saved, and otherwise a record whose positions fit its level. It changes
// neither the store nor this object; the callers decide whether to discard.
std::optional<GameDataController::SavedPuzzle> GameDataController::ReadSavedPuzzle(std::string& problem) const {
  SavedPuzzle saved;
  saved.index = PlayerPrefs::GetInt(kPuzzleIndexToSaveKey, -1);
  // -1 stands both for a key never written and for a record cleared by ResetPuzzleState, so the
  // lists are not even read.
  if (saved.index == -1) return saved;

  // Must come before the level is looked up by this index further down.
  if (saved.index < 0 || saved.index >= LevelCount()) {
    problem = "its puzzle index " + std::to_string(saved.index) + " is outside the level pack (" +
              std::to_string(LevelCount()) + " levels)";
    return std::nullopt;
  }
  std::vector<int>& found = saved.level.foundPuzzleWordIndexes;
  std::vector<int>& hintWords = saved.level.HintWordIndexes;
  std::vector<int>& hintChars = saved.level.HintWordCharcterIndexes;
  if (!ParseInts(kPuzzleWordIndexesKey, PlayerPrefs::GetString(kPuzzleWordIndexesKey, ""), found, problem) ||
      !ParseInts(kHintWordIndexesKey, PlayerPrefs::GetString(kHintWordIndexesKey, ""), hintWords, problem) ||
      !ParseInts(kHintWordCharcterIndexesKey, PlayerPrefs::GetString(kHintWordCharcterIndexesKey, ""), hintChars,
                 problem)) {
    return std::nullopt;
  }
  // The loop over the hints below uses one counter for both lists, so equal lengths are its
  // precondition.
  if (hintWords.size() != hintChars.size()) {
    problem = "its two hint lists differ in length";
    return std::nullopt;
  }

  // The saved positions must name words and letters that the level has.
  wordplay::PuzzleUncrossed puzzle;
  // The level is built just to learn how many words it has and how long each is. A PuzzleError
  // becomes an unusable record instead of reaching the caller.
  try {
    puzzle = wordplay::BuildPuzzle(std::string_view(levelData_.PuzzleWords[static_cast<std::size_t>(saved.index)]),
                                   saved.index);
  } catch (const wordplay::PuzzleError& e) {
    problem = std::string("its level cannot be built (") + e.what() + ")";
    return std::nullopt;
  }
  const int wordCount = static_cast<int>(puzzle.PuzzleWords.size());
  for (int w : found) {
    if (w < 0 || w >= wordCount) {
      problem = "found word " + std::to_string(w) + " is not a word of level " + std::to_string(saved.index);
      return std::nullopt;
    }
  }
  for (std::size_t k = 0; k < hintWords.size(); ++k) {
    const int w = hintWords[k];
    const int c = hintChars[k];
    // The order of the tests matters: `w` is proved in range before it picks the word whose length
    // limits `c`. A word of 4 letters accepts positions 0 to 3.
    if (w < 0 || w >= wordCount || c < 0 ||
        c >= static_cast<int>(puzzle.PuzzleWords[static_cast<std::size_t>(w)].word.size())) {
      problem = "hinted letter " + std::to_string(c) + " of word " + std::to_string(w) + " is not in level " +
                std::to_string(saved.index);
      return std::nullopt;
    }
  }

  // Kept in a named variable because the pieces point into it for the whole loop.
  const std::string extraText = PlayerPrefs::GetString(kPuzzleExtraWordKey, "");
  for (std::string_view piece : SplitList(extraText)) {
    saved.level.foundExtraWords.push_back(wordplay::ToUtf16(piece));
  }
  return saved;
}

// A query without side effects: an unusable record looks the same as none, and its problem is
// neither logged nor cleared here.
std::optional<std::pair<int, std::vector<int>>> GameDataController::SavedLevelProgress() const {
  std::string problem;
  const std::optional<SavedPuzzle> saved = ReadSavedPuzzle(problem);
  if (!saved || saved->index == -1) return std::nullopt;
  return std::make_pair(saved->index, saved->level.foundPuzzleWordIndexes);
}

// Brings back only the index; the current puzzle and savedLevel_ stay as they are until
// GetPuzzleState. After a discard it returns -1, which ResetPuzzleState has just set.
int GameDataController::GetSavedPuzzleIndexToSave() {
  std::string problem;
  const std::optional<SavedPuzzle> saved = ReadSavedPuzzle(problem);
  if (!saved) {
    Log::Warning("The saved level in progress is discarded: " + problem);
    ResetPuzzleState();
    return PuzzleIndexToSave;
  }
  PuzzleIndexToSave = saved->index;
  return PuzzleIndexToSave;
}

bool GameDataController::GetPuzzleState() {
  std::string problem;
  std::optional<SavedPuzzle> saved = ReadSavedPuzzle(problem);
  if (!saved) {
    Log::Warning("The saved level in progress is discarded: " + problem);
    ResetPuzzleState();
    return false;
  }
  PuzzleIndexToSave = saved->index;
  // No saved level is an ordinary case: nothing is logged, and the current index and savedLevel_
  // are left alone.
  if (PuzzleIndexToSave == -1) return false;

  SetCurrentPuzzleIndex(PuzzleIndexToSave);
  savedLevel_ = std::move(saved->level);
  return true;
}

// Clears memory and store together, so that neither can bring the old level back. The -1 alone
// makes the record count as absent; emptying the lists keeps old positions from lingering beside
// it.
void GameDataController::ResetPuzzleState() {
  PlayerPrefs::SetInt(kPuzzleIndexToSaveKey, -1);
  savedLevel_ = {};
  PuzzleIndexToSave = -1;
  PlayerPrefs::SetString(kPuzzleWordIndexesKey, "");
  PlayerPrefs::SetString(kHintWordIndexesKey, "");
  PlayerPrefs::SetString(kHintWordCharcterIndexesKey, "");
  PlayerPrefs::SetString(kPuzzleExtraWordKey, "");
  FlushProgress();
}

}  // namespace progress
