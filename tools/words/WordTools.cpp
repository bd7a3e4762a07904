#include "tools/words/WordTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"

namespace gtwords {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Keeps the first occurrence of every word, in order.
std::vector<std::u16string> WithoutRepeats(const std::vector<std::u16string>& words) {
  std::unordered_set<std::u16string> seen;
  std::vector<std::u16string> out;
  for (const auto& w : words) {
    if (seen.insert(w).second) out.push_back(w);
  }
  return out;
}

std::string OnePerLine(const std::vector<std::u16string>& words) {
  std::string out;
  for (const auto& w : words) {
    out += ToUtf8(w);
    out += '\n';
  }
  return out;
}

// Every occurrence of `from`, left to right, replaced by `to`; the text is
// built once rather than shifted at every replacement.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  std::size_t at = text.find(from);
  if (at == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (; at != std::u16string::npos; at = text.find(from, done)) {
    out.append(text, done, at - done);
    out.append(to);
    done = at + from.size();
  }
  out.append(text, done, std::u16string::npos);
  text = std::move(out);
}

// A growing text written straight into its room: unlike a string, making
// room does not fill it first.
class TextBuffer {
 public:
  // At least `n` bytes to write at the end.
  char* Room(std::size_t n) {
    if (size_ + n > capacity_) {
      const std::size_t capacity = std::max({size_ + n, capacity_ * 2, std::size_t{1} << 16});
      auto grown = std::make_unique<char[]>(capacity);
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  // What was written into the room ends at `end`.
  void EndAt(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void Append(std::string_view text) {
    char* to = Room(text.size());
    std::memcpy(to, text.data(), text.size());
    size_ += text.size();
  }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace

WordFinder::WordFinder(const std::vector<std::u16string>& mergedList, SearchMode mode)
    : merged_(mergedList), mode_(mode) {
  if (mode_ == SearchMode::Indexed) index_ = AnagramIndex(merged_);
  std::size_t units = 0;
  for (const auto& w : merged_) units += w.size();
  utf8_.reserve(units + units / 2);
  utf8Start_.reserve(merged_.size() + 1);
  for (const auto& w : merged_) {
    utf8Start_.push_back(utf8_.size());
    AppendUtf8(utf8_, w);
    longestUtf8_ = std::max(longestUtf8_, utf8_.size() - utf8Start_.back());
  }
  utf8Start_.push_back(utf8_.size());
  utf8_.append(kCopy, '\0');
}

char* WordFinder::WriteJoined(char* to, const std::vector<std::uint32_t>& positions, std::string_view separator,
                              bool leading) const {
  // Plain pointers, so that the byte stores below do not make the compiler
  // read the vectors' ends again for every word. Words are short: each is
  // copied as one block of kCopy bytes (the room asked for and the merged
  // text both have that many spare bytes at the end), so that most copies are
  // two moves rather than a library call.
  const std::uint32_t* pos = positions.data();
  const std::size_t count = positions.size();
  const std::size_t* start = utf8Start_.data();
  const char* text = utf8_.data();
  const std::size_t gap = separator.size();
  const bool shortSeparator = gap <= 2;
  const char s0 = gap > 0 ? separator[0] : '\0';
  const char s1 = gap > 1 ? separator[1] : '\0';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 || leading) {
      if (shortSeparator) {
        to[0] = s0;
        to[1] = s1;
      } else {
        std::memcpy(to, separator.data(), gap);
      }
      to += gap;
    }
    const std::size_t begin = start[pos[i]];
    const std::size_t length = start[pos[i] + 1] - begin;
    if (length <= kCopy) {
      std::memcpy(to, text + begin, kCopy);
    } else {
      std::memcpy(to, text + begin, length);
    }
    to += length;
  }
  return to;
}

void WordFinder::AppendJoined(std::string& out, const std::vector<std::uint32_t>& positions, std::string_view separator,
                              bool leading) const {
  const std::size_t at = out.size();
  out.resize(at + JoinedRoom(positions.size(), separator.size()));
  char* end = WriteJoined(out.data() + at, positions, separator, leading);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::vector<YieldLine> WordFinder::Find(const std::vector<std::u16string>& baseWords, const LogLines& logLines,
                                        std::string* fileText, bool keepLines) const {
  // Log lines are written one after another into one text and go out a batch
  // at a time; the lines are the same as one by one.
  constexpr std::size_t kLogBatch = 512;
  TextBuffer logText;
  std::vector<std::size_t> logEnds;
  std::vector<std::string_view> batch;
  auto sendLog = [&] {
    if (logEnds.empty()) return;
    batch.clear();
    std::size_t begin = 0;
    for (std::size_t end : logEnds) {
      batch.emplace_back(logText.data() + begin, end - begin);
      begin = end;
    }
    logLines(batch);
    logText.clear();
    logEnds.clear();
  };
  auto endLogLine = [&] {
    logEnds.push_back(logText.size());
    if (logEnds.size() >= kLogBatch) sendLog();
  };
  std::vector<YieldLine> lines;
  // A later anagram of a word already handled would yield the same line. The
  // index knows the letters of every listed word as a group number; letters
  // no listed word is made of (and all letters in the scan) are kept sorted.
  std::vector<bool> handledGroup(mode_ == SearchMode::Indexed ? index_.GroupCount() : 0, false);
  std::unordered_set<std::u16string> handled;
  std::vector<std::uint32_t> positions;
  for (std::size_t b = 0; b < baseWords.size(); ++b) {
    const std::u16string& word = baseWords[b];
    // The first position of the word itself among its matches, if listed.
    std::int64_t self = -1;
    if (mode_ == SearchMode::Indexed) {
      const std::int32_t group = index_.GroupOf(word);
      if (group >= 0) {
        if (handledGroup[static_cast<std::size_t>(group)]) continue;
        handledGroup[static_cast<std::size_t>(group)] = true;
        // Every copy of the word is among its own anagrams.
        for (std::uint32_t p : index_.GroupPositions(group)) {
          if (merged_[p] == word) {
            self = p;
            break;
          }
        }
      } else if (!handled.insert(SortedLetters(word)).second) {
        continue;
      }
      index_.Spellable(word, positions);
    } else {
      if (!handled.insert(SortedLetters(word)).second) continue;
      positions = SpellableScan(merged_, word);
      auto it = std::find_if(positions.begin(), positions.end(), [&](std::uint32_t p) { return merged_[p] == word; });
      if (it != positions.end()) self = *it;
    }
    if (logLines) {
      logText.EndAt(WriteJoined(logText.Room(JoinedRoom(positions.size(), 1)), positions, ",", false));
      endLogLine();
    }

    if (self >= 0) {
      auto it = std::lower_bound(positions.begin(), positions.end(), static_cast<std::uint32_t>(self));
      if (it != positions.end() && *it == self) positions.erase(it);
    }
    if (positions.empty()) continue;

    if (logLines) {
      // "W=>" and the matches; the file's line is "W, " and the same matches.
      char* to = logText.Room(word.size() * 3 + 2 + JoinedRoom(positions.size(), 2));
      const char* start = to;
      to = WriteUtf8(to, word);
      const char* wordEnd = to;
      *to++ = '=';
      *to++ = '>';
      to = WriteJoined(to, positions, ", ", false);
      if (fileText) {
        fileText->append(start, static_cast<std::size_t>(wordEnd - start));
        *fileText += ", ";
        fileText->append(wordEnd + 2, static_cast<std::size_t>(to - wordEnd - 2));
        *fileText += '\n';
      }
      logText.EndAt(to);
      endLogLine();
    } else if (fileText) {
      AppendUtf8(*fileText, word);
      AppendJoined(*fileText, positions, ", ", true);
      *fileText += '\n';
    }
    if (keepLines) lines.push_back(YieldLine{b, positions});
  }
  if (logLines) sendLog();
  return lines;
}

std::string WordFinder::Format(const std::vector<std::u16string>& baseWords, const std::vector<YieldLine>& lines) const {
  std::size_t size = 0;
  for (const auto& line : lines) {
    size += baseWords[line.base].size() * 3 + 1;
    for (std::uint32_t p : line.matches) size += utf8Start_[p + 1] - utf8Start_[p] + 2;
  }
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    AppendUtf8(out, baseWords[line.base]);
    AppendJoined(out, line.matches, ", ", true);
    out += '\n';
  }
  return out;
}

FileManager::FileManager(fs::path dataFolder, int len) : len(len), folder_(std::move(dataFolder)) {}

std::string FileManager::readFileIntoString(const std::string& FileName) const {
  const fs::path path = folder_ / FileName;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    Log::Info("not exist..." + path.string());
    return "";
  }
  Log::Info("filePath " + path.string());
  // One read of the whole file.
  std::string text;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    Log::Warning("could not read all of " + path.string());
    return text;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec) text.resize(static_cast<std::size_t>(size));
  std::size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), in);
  text.resize(got);
  // A file that grew meanwhile (or whose size was not known) is read on.
  char more[65536];
  for (std::size_t n; (n = std::fread(more, 1, sizeof more, in)) > 0;) text.append(more, n);
  if (std::ferror(in)) Log::Warning("could not read all of " + path.string());
  std::fclose(in);
  return text;
}

std::vector<std::u16string> FileManager::ReadLines(const std::string& name) const {
  return SplitLines(ToUtf16(readFileIntoString(name)));
}

bool FileManager::WriteFile(const std::string& name, const std::string& text) const {
  const fs::path path = folder_ / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  out.close();
  if (!out) {
    Log::Error("could not write " + path.string());
    return false;
  }
  return true;
}

bool FileManager::MergeTwoFile() {
  const auto first = ReadLines("tr1.txt");
  const auto second = ReadLines("tr2.txt");
  std::vector<std::u16string> all = second;
  all.insert(all.end(), first.begin(), first.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::vector<std::u16string> kept;
  for (auto& w : all) {
    if (w.size() >= 3 && w.size() <= 7) kept.push_back(std::move(w));
  }
  const bool ok = WriteFile("MergedList.txt", OnePerLine(kept));
  Log::Info("End...");
  return ok;
}

bool FileManager::DeleteKesmeisatertiolanlarWords() {
  std::u16string text = ToUtf16(readFileIntoString("MergedList.txt"));
  ReplaceAll(text, u"\u00E2", u"a");
  ReplaceAll(text, u"\u00EE", u"i");
  ReplaceAll(text, u"'", u"");
  const bool ok = WriteFile("MergedAndFilteredWordList.txt", OnePerLine(WithoutRepeats(SplitLines(text))));
  Log::Info("End...");
  return ok;
}

bool FileManager::Find4Words() {
  std::vector<std::u16string> picked;
  for (auto& w : ReadLines("MergedAndFilteredWordList.txt")) {
    if (static_cast<int>(w.size()) == len) picked.push_back(std::move(w));
  }
  const bool ok = WriteFile("Word" + std::to_string(len) + ".txt", OnePerLine(picked));
  Log::Info("End...");
  return ok;
}

bool FileManager::FindWordsByLength(const std::string& filenamefrom, const std::string& filenameto) {
  Log::Info("Start...");
  const auto lines = ReadLines(filenamefrom);
  const auto lines2 = ReadLines("MergedAndFilteredWordList.txt");
  Log::Info("lines.Count :" + std::to_string(lines.size()));
  Log::Info("lines2.Count :" + std::to_string(lines2.size()));
  const WordFinder finder(lines2, mode);
  std::string text;
  finder.Find(
      lines, [](const std::vector<std::string_view>& batch) { Log::WriteLines(engine::LogLevel::Info, batch); }, &text,
      false);
  const bool ok = WriteFile(filenameto, text);
  Log::Info("End...");
  return ok;
}

bool FileManager::CreateNewFile() {
  return FindWordsByLength("Word" + std::to_string(len) + ".txt",
                           "LListof" + std::to_string(len) + "Word.txt");
}

void FileManager::MergeTwoFileAndFind37Words() {
  const auto first = ReadLines("tr1.txt");
  const auto second = ReadLines("tr2.txt");
  Log::Info("File 1 length :" + std::to_string(first.size()));
  Log::Info("File 2 length :" + std::to_string(second.size()));

  // The first equal word of the second list is the word itself, so a set of
  // the second list answers each comparison run at once.
  const std::unordered_set<std::u16string> inSecond(second.begin(), second.end());
  std::unordered_set<std::u16string> missing;
  for (const auto& w : first) {
    if (!inSecond.count(w)) missing.insert(w);
  }
  Log::Info("Diff length :" + std::to_string(missing.size()));

  for (const auto& s1 : first) {
    const std::string text = ToUtf8(s1);
    Log::Info(inSecond.count(s1) ? text + " == " + text : text);
  }
  Log::Info("End...");
}

}  // namespace gtwords
