#include "words/WordTools.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "words/AnagramIndex.h"
#include "words/WordText.h"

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

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::vector<YieldLine> FindYieldLines(const std::vector<std::u16string>& baseWords,
                                      const std::vector<std::u16string>& mergedList,
                                      SearchMode mode, void (*logLine)(const std::string&)) {
  AnagramIndex index;
  if (mode == SearchMode::Indexed) index = AnagramIndex(mergedList);

  std::vector<YieldLine> lines;
  std::unordered_set<std::u16string> handled;  // sorted letters of the words handled
  for (const auto& word : baseWords) {
    // A later anagram of a word already handled would yield the same line.
    if (!handled.insert(SortedLetters(word)).second) continue;

    const std::vector<std::uint32_t> positions =
        mode == SearchMode::Indexed ? index.Spellable(word) : SpellableScan(mergedList, word);
    std::vector<std::u16string> matches;
    matches.reserve(positions.size());
    for (std::uint32_t p : positions) matches.push_back(mergedList[p]);
    if (logLine) logLine(Join(matches, ","));

    auto self = std::find(matches.begin(), matches.end(), word);
    if (self != matches.end()) matches.erase(self);
    if (matches.empty()) continue;

    if (logLine) logLine(ToUtf8(word) + "=>" + Join(matches, ", "));
    lines.push_back(YieldLine{word, std::move(matches)});
  }
  return lines;
}

std::string FormatYieldLines(const std::vector<YieldLine>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += ToUtf8(line.base);
    out += ", ";
    out += Join(line.matches, ", ");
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
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) Log::Warning("could not read all of " + path.string());
  return text.str();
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
  const auto found = FindYieldLines(lines, lines2, mode, [](const std::string& s) { Log::Info(s); });
  const bool ok = WriteFile(filenameto, FormatYieldLines(found));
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
