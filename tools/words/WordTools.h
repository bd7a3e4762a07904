#pragma once
// The word-list tools that prepare level content: merge two raw word lists,
// clean them, pick the words of one length and list, for each such word, every
// word of the merged list that its letters can spell. All files live in one
// data folder; every step reports through the game's log.
//
// In the game's development scene these steps were routines that waited a
// frame between their stages; a command-line tool has no frames, so each step
// runs to its end in one call. Files, their order and the log lines are the
// same.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/words/AnagramIndex.h"

namespace gtwords {

// One line of a "LListof<len>Word.txt" file: a base word and the words its
// letters spell (the base word itself removed once), as positions: `base`
// into the base words, `matches` (ascending) into the merged list.
struct YieldLine {
  std::size_t base = 0;
  std::vector<std::uint32_t> matches;
};

// How FindWordsByLength searches the merged list for each base word.
enum class SearchMode {
  Scan,     // walk the whole merged list for every base word
  Indexed,  // look the base word's letters up in an anagram index
};

// Receives the per-word log lines of a search, a batch at a time, in order
// (the views hold only during the call).
using LogLines = std::function<void(const std::vector<std::string_view>&)>;

// Core of FindWordsByLength without files. Made once for a merged list: in
// the indexed mode it builds the anagram index once, and it writes every
// listed word's UTF-8 once, for the log lines and the file alike.
class WordFinder {
 public:
  WordFinder(const std::vector<std::u16string>& mergedList, SearchMode mode);

  // The lines FindWordsByLength writes, in order. `logLines` (may be empty)
  // receives the two log lines per base word; `fileText` (may be null) gets
  // the text of the "LListof" file appended, the same as Format gives, made
  // on the way from the log line that holds the same words. Without
  // `keepLines` only the log lines and the text are made (the tool itself
  // needs nothing else) and the answer is empty.
  std::vector<YieldLine> Find(const std::vector<std::u16string>& baseWords, const LogLines& logLines = {},
                              std::string* fileText = nullptr, bool keepLines = true) const;
  // The text of the "LListof" file for these lines.
  std::string Format(const std::vector<std::u16string>& baseWords, const std::vector<YieldLine>& lines) const;

 private:
  // Room WriteJoined may need for `count` words with separators of `gap`
  // bytes.
  std::size_t JoinedRoom(std::size_t count, std::size_t gap) const { return count * (longestUtf8_ + gap) + kCopy; }
  // Writes the UTF-8 of the merged words at `positions` at `to`, with
  // `separator` between them (and before the first when `leading`); answers
  // the end of what was written.
  char* WriteJoined(char* to, const std::vector<std::uint32_t>& positions, std::string_view separator,
                    bool leading) const;
  // The same appended to `out`.
  void AppendJoined(std::string& out, const std::vector<std::uint32_t>& positions, std::string_view separator,
                    bool leading) const;

  static constexpr std::size_t kCopy = 16;

  const std::vector<std::u16string>& merged_;
  SearchMode mode_;
  AnagramIndex index_;
  std::string utf8_;                     // UTF-8 of every merged word, one after another
  std::vector<std::size_t> utf8Start_;   // where each begins, and where the last ends
  std::size_t longestUtf8_ = 0;
};

class FileManager {
 public:
  explicit FileManager(std::filesystem::path dataFolder, int len = 4);

  // The word length Find4Words and CreateNewFile work on.
  int len;
  // How FindWordsByLength searches (both give the same file).
  SearchMode mode = SearchMode::Scan;

  const std::filesystem::path& DataFolder() const { return folder_; }

  // The whole text of a file of the data folder, or "" when it does not exist.
  std::string readFileIntoString(const std::string& FileName) const;

  // "tr1.txt" + "tr2.txt" -> "MergedList.txt" (3- to 7-letter words, sorted).
  bool MergeTwoFile();
  // "MergedList.txt" -> "MergedAndFilteredWordList.txt" (folded, no repeats).
  bool DeleteKesmeisatertiolanlarWords();
  // "MergedAndFilteredWordList.txt" -> "Word<len>.txt".
  bool Find4Words();
  // For every word of `filenamefrom`, the words it spells -> `filenameto`.
  bool FindWordsByLength(const std::string& filenamefrom, const std::string& filenameto);
  // FindWordsByLength("Word<len>.txt", "LListof<len>Word.txt").
  bool CreateNewFile();
  // Comparison report of "tr1.txt" against "tr2.txt", in the log only.
  void MergeTwoFileAndFind37Words();

 private:
  std::vector<std::u16string> ReadLines(const std::string& name) const;
  bool WriteFile(const std::string& name, const std::string& text) const;

  std::filesystem::path folder_;
};

}  // namespace gtwords
