/*
 * Loads a MyThes thesaurus and answers lookups by parsing only the entries asked for. Load turns
 * the text into UTF-8, walks it entry by entry and sorts an index of views into that text. Find
 * searches the index, then hands the lines after each matching head to ReadSenses, which cleans
 * them into synonyms. EntryHead parses the head line in both passes, so the two agree on where an
 * entry's senses begin.
 */
#include "tools/content/Thesaurus.h"

#include <algorithm>

#include "tools/content/Sources.h"
#include "platform/engine/Log.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Bytes from 0x80 up become two bytes: 0xE9 (é) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& in) {
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  for (unsigned char c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string TrimLine(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> SplitBars(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '|') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The senses of one entry: `count` sense lines from `at` on.
std::vector<Thesaurus::Sense> ReadSenses(const std::string& text, std::size_t& at, int count, std::string_view word) {
  // `at` is left after the last line read. The loop also stops at the end of the text, so a count
  // that is too high yields fewer senses.
  std::vector<Thesaurus::Sense> senses;
  for (int k = 0; k < count && at < text.size(); ++k) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // A few lines separate their synonyms by commas instead of bars
    // ("-|íntimo, secreto, personal,"): each is a synonym of its own.
    std::vector<std::string> parts;
    for (auto& part : SplitBars(line)) {
      // The first part is the label and stays whole even with commas in it. The example above
      // gives "-", "íntimo", "secreto" and "personal"; the empty piece after the last comma is
      // dropped.
      if (parts.empty() || part.find(',') == std::string::npos) {
        parts.push_back(std::move(part));
        continue;
      }
      std::size_t start = 0;
      for (std::size_t i = 0; i <= part.size(); ++i) {
        if (i == part.size() || part[i] == ',') {
          if (std::string piece = TrimLine(part.substr(start, i - start)); !piece.empty()) parts.push_back(std::move(piece));
          start = i + 1;
        }
      }
    }
    Thesaurus::Sense s;
    // parts[0] is the part of speech (or the sense's label); the rest are synonyms.
    if (!parts.empty()) {
      // Only text outside brackets counts, so "(Sinônimo)entrada" gives the head "entrada", while
      // "-" or the word itself leaves the head empty.
      std::string label;
      int depth = 0;
      for (char c : parts[0]) {
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (depth == 0) label += c;
      }
      label = TrimLine(label);
      if (label != "-" && label != word) s.head = label;
    }
    for (std::size_t p = 1; p < parts.size(); ++p) {
      const std::string& syn = parts[p];
      // Tested before the skip below, so a synonym that is left out still marks its sense as
      // vulgar.
      if (syn.find("(vulg.)") != std::string::npos) s.vulgar = true;
      // Drop usage marks such as "(fig.)" or "(p. us.)"; a synonym marked as
      // not standard or hardly used is left out.
      if (syn.find("(NoRAE)") != std::string::npos || syn.find("(p. us.)") != std::string::npos) continue;
      std::string clean;
      int depth = 0;
      for (char c : syn) {
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (depth == 0) clean += c;
      }
      clean = TrimLine(clean);
      if (clean.empty() || clean == word) continue;
      bool seen = false;
      for (const auto& o : s.synonyms) seen = seen || o == clean;
      if (!seen) s.synonyms.push_back(clean);
    }
    // A sense left without synonyms is dropped together with its head and its vulgar mark.
    if (!s.synonyms.empty()) senses.push_back(std::move(s));
  }
  return senses;
}

// The word and sense count of a "word|n" line; false when the line is not one.
bool EntryHead(std::string_view line, std::string_view& word, int& count) {
  // The last bar splits the line: "casa|3" gives "casa" and 3. std::stoi throws both for text that
  // is no number and for one out of range, and either means this is not a head.
  const auto bar = line.rfind('|');
  if (bar == std::string_view::npos) return false;
  try {
    count = std::stoi(std::string(line.substr(bar + 1)));
  } catch (const std::exception&) {
    return false;
  }
  word = line.substr(0, bar);
  return true;
}

}  // namespace

bool Thesaurus::Load(const fs::path& datFile) {
  text_.clear();
  index_.clear();
  auto text = ReadFileMaybeGzip(datFile);
  if (!text) return false;
  const std::size_t firstEnd = text->find('\n');
  const std::string encoding = TrimLine(text->substr(0, firstEnd));
  // Any encoding name other than exactly "UTF-8" is read as Latin-1. The text must be final here,
  // because the index holds views into it that a later change would leave dangling.
  text_ = encoding != "UTF-8" ? Latin1ToUtf8(*text) : std::move(*text);
  text.reset();

  std::size_t at = firstEnd == std::string::npos ? text_.size() : firstEnd + 1;
  while (at < text_.size()) {
    const std::size_t lineStart = at;
    const std::size_t end = text_.find('\n', at);
    const std::string_view line(text_.data() + at, (end == std::string::npos ? text_.size() : end) - at);
    at = end == std::string::npos ? text_.size() : end + 1;
    std::string_view word;
    int count = 0;
    if (!EntryHead(line, word, count)) continue;
    // An entry that names several words is left out; one whose senses all
    // come out empty adds nothing when it is read.
    if (word.find(' ') == std::string_view::npos) index_.emplace_back(word, static_cast<std::uint32_t>(lineStart));
    // The sense lines are stepped over even for an entry left out of the index; otherwise one
    // ending in a bar and a number would pass for a head.
    for (int k = 0; k < count && at < text_.size(); ++k) {
      const std::size_t next = text_.find('\n', at);
      at = next == std::string::npos ? text_.size() : next + 1;
    }
  }
  // A stable sort keeps repeated entries of a word in file order, and Find's binary search relies
  // on the sorting.
  std::stable_sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  index_.shrink_to_fit();
  if (index_.empty()) Log::Error("no thesaurus entries in " + datFile.string());
  return !index_.empty();
}

std::vector<Thesaurus::Sense> Thesaurus::Find(const std::string& word) const {
  std::vector<Sense> out;
  auto it = std::lower_bound(index_.begin(), index_.end(), std::string_view(word),
                             [](const auto& e, std::string_view w) { return e.first < w; });
  // Equal words lie side by side after the sort, so this gathers the senses of each entry for the
  // word; an unknown word gives an empty list.
  for (; it != index_.end() && it->first == word; ++it) {
    std::size_t at = text_.find('\n', it->second);
    at = at == std::string::npos ? text_.size() : at + 1;
    std::string_view w;
    int count = 0;
    EntryHead(std::string_view(text_.data() + it->second, at - 1 - it->second), w, count);
    for (auto& s : ReadSenses(text_, at, count, w)) out.push_back(std::move(s));
  }
  return out;
}

}  // namespace gtcontent
