/*
 * Parses a thesaurus text into a map from headword to senses and answers lookups from that map.
 * Load takes the whole text from ReadFileMaybeGzip, brings it to UTF-8, then reads a header line
 * and its sense lines by turns through one shared position, so every counted sense line must be
 * consumed before the next header. Find sees only what the latest Load kept.
 */
#include "tools/content/Thesaurus.h"

#include "tools/content/Sources.h"
#include "platform/engine/Log.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Each byte from 0x80 up becomes two: 0xE9 gives 0xC3 0xA9. ASCII passes unchanged.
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

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The loop runs one step past the end to emit the last field, so "a||b" gives "a", "" and "b", and
// an empty line gives one empty field.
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

}  // namespace

bool Thesaurus::Load(const fs::path& datFile) {
  entries_.clear();
  auto text = ReadFileMaybeGzip(datFile);
  if (!text) return false;
  const std::size_t firstEnd = text->find('\n');
  const std::string encoding = Trim(text->substr(0, firstEnd));
  // Any other encoding name is read as Latin-1. The offset firstEnd was taken before this
  // conversion and still fits because an ASCII first line keeps its length.
  if (encoding != "UTF-8") *text = Latin1ToUtf8(*text);

  std::size_t at = firstEnd == std::string::npos ? text->size() : firstEnd + 1;
  auto nextLine = [&](std::string& line) {
    if (at >= text->size()) return false;
    const std::size_t end = text->find('\n', at);
    line = text->substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text->size() : end + 1;
    return true;
  };
  std::string line;
  while (nextLine(line)) {
    // The count follows the last bar: "casa|2" gives the word "casa" and two sense lines. A line
    // without a bar or a readable count is skipped.
    const auto bar = line.rfind('|');
    if (bar == std::string::npos) continue;
    const std::string word = line.substr(0, bar);
    int count = 0;
    try {
      count = std::stoi(line.substr(bar + 1));
    } catch (const std::exception&) {
      continue;
    }
    std::vector<Sense> senses;
    for (int k = 0; k < count && nextLine(line); ++k) {
      const auto parts = SplitBars(line);
      Sense s;
      // parts[0] is the part of speech (or the sense's label); the rest are synonyms.
      for (std::size_t p = 1; p < parts.size(); ++p) {
        std::string syn = parts[p];
        // Tested before the skip below, so a synonym that is left out can still mark its sense as
        // vulgar.
        if (syn.find("(vulg.)") != std::string::npos) s.vulgar = true;
        // Drop usage marks such as "(fig.)" or "(p. us.)"; a synonym marked as
        // not standard or hardly used is left out.
        if (syn.find("(NoRAE)") != std::string::npos || syn.find("(p. us.)") != std::string::npos) continue;
        std::string clean;
        int depth = 0;
        // Only text outside brackets is kept, nested ones included: "(fig.) hogar" leaves "
        // hogar", which Trim shortens to "hogar".
        for (char c : syn) {
          if (c == '(') ++depth;
          else if (c == ')' && depth > 0) --depth;
          else if (depth == 0) clean += c;
        }
        clean = Trim(clean);
        if (clean.empty() || clean == word) continue;
        bool seen = false;
        for (const auto& o : s.synonyms) seen = seen || o == clean;
        if (!seen) s.synonyms.push_back(clean);
      }
      if (!s.synonyms.empty()) senses.push_back(std::move(s));
    }
    // Headwords with a space are dropped only here, after their sense lines were read, which keeps
    // the position right. A repeated headword adds its senses to the earlier ones.
    if (!senses.empty() && word.find(' ') == std::string::npos) {
      auto& slot = entries_[word];
      for (auto& s : senses) slot.push_back(std::move(s));
    }
  }
  if (entries_.empty()) Log::Error("no thesaurus entries in " + datFile.string());
  return !entries_.empty();
}

// The pointer leads into the map, so it must not be used after another Load, which clears the
// entries.
const std::vector<Thesaurus::Sense>* Thesaurus::Find(const std::string& word) const {
  auto it = entries_.find(word);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace gtcontent
