/*
 * Turns word lists, offensive-word lists, WordNet databases and dictd dictionaries on disk into
 * in-memory structures. All reading goes through ReadFileMaybeGzip, which logs a file it cannot
 * read; the list readers then return an empty result, so callers see emptiness and not an error.
 * Malformed records are skipped one by one while the rest of the file is kept. WordNet::Load has
 * to run before the lookups: it fills an index from lemma to byte offsets, and Senses uses those
 * offsets to cut lines out of the data files held whole in memory. ReadDictd works by offsets too,
 * within a single call.
 */
#include "tools/content/Sources.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/Log.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

// zlib's gzopen also reads files that are not compressed and passes their bytes through unchanged,
// so callers need not know which kind they have. A read that fails midway returns nullopt, not the
// part already read.
std::optional<std::string> ReadFileMaybeGzip(const fs::path& path) {
  gzFile in = gzopen(path.string().c_str(), "rb");
  if (!in) {
    Log::Error("cannot open " + path.string());
    return std::nullopt;
  }
  std::string out;
  char buffer[1 << 16];
  int n = 0;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  int err = 0;
  const char* message = gzerror(in, &err);
  gzclose(in);
  if (n < 0 || (err != Z_OK && err != Z_STREAM_END)) {
    Log::Error("damaged file " + path.string() + ": " + (message ? message : "?"));
    return std::nullopt;
  }
  return out;
}

// Both '\n' and '\r' end a line and empty lines are dropped, so "a\r\nb" gives "a" and "b".
// Leading blanks stay, which WordNet::Load relies on to recognise header lines. Byte positions are
// lost, so files addressed by offset must not be read this way.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  const auto text = ReadFileMaybeGzip(path);
  if (!text) return lines;
  std::size_t start = 0;
  // Runs one step past the last character so that a final line without a line feed is still
  // stored.
  for (std::size_t i = 0; i <= text->size(); ++i) {
    if (i == text->size() || (*text)[i] == '\n' || (*text)[i] == '\r') {
      if (i > start) lines.push_back(text->substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

std::unordered_map<std::string, std::int64_t> ReadWordCounts(const fs::path& path) {
  std::unordered_map<std::string, std::int64_t> counts;
  const auto text = ReadFileMaybeGzip(path);
  if (!text) return counts;
  // With exceptions turned off, broken JSON gives a discarded value, which fails the array test
  // below like any other wrong shape.
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_array()) {
    Log::Error("word counts are not a list: " + path.string());
    return counts;
  }
  for (const auto& item : doc) {
    // The keys must be known to exist before the lookups below: operator[] on a const JSON object
    // has no defined result for a missing key.
    if (!item.is_object() || !item.contains("word") || !item.contains("count")) continue;
    if (!item["word"].is_string() || !item["count"].is_number_integer()) continue;
    auto& slot = counts[item["word"].get<std::string>()];
    // A repeated word keeps its largest count: 5 and then 3 stays 5. The slot starts at 0, so a
    // negative count is stored as 0.
    slot = std::max(slot, item["count"].get<std::int64_t>());
  }
  return counts;
}

// The order of the list is kept, since position is the only rank the result carries.
std::vector<std::string> ReadRankedWords(const fs::path& path) {
  std::vector<std::string> out;
  const auto text = ReadFileMaybeGzip(path);
  if (!text) return out;
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_array()) {
    Log::Error("ranked word list is not a list: " + path.string());
    return out;
  }
  for (const auto& item : doc) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

// The extension picks the format. A .json file is a plain array of words without ratings, so
// minRating has no effect there; any other file is read line by line as rated entries.
std::vector<std::string> ReadOffensiveList(const fs::path& path, int minRating) {
  std::vector<std::string> out;
  const auto text = ReadFileMaybeGzip(path);
  if (!text) return out;
  if (path.extension() == ".json") {
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) {
      Log::Error("offensive-word list is not a list: " + path.string());
      return out;
    }
    for (const auto& item : doc) {
      if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
  }
  // "  word: 2," or "  'two words': 1," inside "export const cuss = {...}".
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.rfind(':');
    if (colon == std::string::npos || line.find("export") != std::string::npos) continue;
    std::string key = line.substr(0, colon);
    const auto b = key.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    key = key.substr(b);
    // Quotes come off only as a matching pair, so 'two words' becomes two words. The size test
    // keeps a lone quote from counting as both ends.
    if (key.size() >= 2 && (key.front() == '\'' || key.front() == '"') && key.back() == key.front()) key = key.substr(1, key.size() - 2);
    if (key.empty() || key[0] == '*' || key[0] == '/') continue;
    int rating = 0;
    try {
      // stoi skips the blank after the colon and stops at the comma, so " 2," gives 2. Text with
      // no number throws, and the line is skipped.
      rating = std::stoi(line.substr(colon + 1));
    } catch (const std::exception&) {
      continue;
    }
    if (rating >= minRating) out.push_back(key);
  }
  return out;
}

// ---- WordNet ---------------------------------------------------------------

namespace {

// The position in this table is the part-of-speech number used throughout: in Entry::pos, in
// data_, in kPosName, in kPosOfType and as the bit number in BaseForms. Reordering one means
// reordering all of them.
const char* const kPosFile[] = {"noun", "verb", "adj", "adv"};
const char* const kPosName[] = {"noun", "verb", "adjective", "adverb"};

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

// The definition part of a gloss: up to the first example in quotes.
std::string CleanGloss(std::string gloss) {
  const std::size_t quote = gloss.find("; \"");
  if (quote != std::string::npos) gloss.resize(quote);
  while (!gloss.empty() && (gloss.back() == ' ' || gloss.back() == ';')) gloss.pop_back();
  // A gloss that opens with a quote holds only examples and no definition. It is emptied, and
  // Senses drops empty glosses.
  if (!gloss.empty() && gloss.front() == '"') gloss.clear();
  return gloss;
}

}  // namespace

// Success depends on the index alone. A missing data file leaves its text empty, and Senses then
// passes over the offsets that point into it.
bool WordNet::Load(const fs::path& dir) {
  index_.clear();
  data_.assign(4, {});
  for (int pos = 0; pos < 4; ++pos) {
    for (const auto& line : ReadLines(dir / (std::string("index.") + kPosFile[pos]))) {
      // The licence text at the top of WordNet's files is indented; entries start in the first
      // column.
      if (line.empty() || line[0] == ' ') continue;
      const auto t = Tokens(line);
      if (t.size() < 6) continue;
      try {
        const std::size_t synsets = std::stoul(t[2]);
        const std::size_t pointers = std::stoul(t[3]);
        // The fields are lemma, part of speech, synset count, pointer count, the pointers, sense
        // count, tagged-sense count, offsets. With 5 pointers, these fill t[4] to t[8], the sense
        // count is t[9] and the tagged count t[10], so tagAt is 4 + 5 + 1 = 10.
        const std::size_t tagAt = 4 + pointers + 1;
        if (tagAt >= t.size() || tagAt + 1 + synsets > t.size()) continue;
        Entry e{pos, std::stoi(t[tagAt]), 0, {}};
        for (std::size_t k = 0; k < synsets; ++k) e.offsets.push_back(static_cast<std::uint32_t>(std::stoul(t[tagAt + 1 + k])));
        // Added only once all its offsets have parsed, so a damaged line leaves no half-filled
        // entry. A lemma gets a separate entry for each part of speech it is listed under.
        index_[t[0]].push_back(std::move(e));
      } catch (const std::exception&) {
        continue;  // a damaged index line: skip it
      }
    }
    // Kept as one untouched string because the index offsets are byte positions in this file.
    if (auto text = ReadFileMaybeGzip(dir / (std::string("data.") + kPosFile[pos]))) data_[pos] = std::move(*text);
    for (const auto& line : ReadLines(dir / (std::string(kPosFile[pos]) + ".exc"))) {
      const auto t = Tokens(line);
      // The first token is the irregular form and the others are its bases, as in "went go"; one
      // form may have several.
      for (std::size_t k = 1; k < t.size(); ++k) exceptions_[t[0]].push_back(t[k]);
      if (pos == 1 && t.size() > 1) verbExceptions_.insert(t[0]);
    }
  }
  // How often each lemma's first sense per part of speech was seen in tagged
  // text ("earnest%5:00:00:serious:00 1 2": the adjective's first sense, seen
  // twice): the part of speech a reader meets first goes first (EARNEST is
  // serious before it is money binding a contract).
  for (const auto& line : ReadLines(dir / "cntlist.rev")) {
    // Only rows for sense number 1 count. This pass comes after the index is complete, because it
    // updates existing entries and adds none.
    const auto t = Tokens(line);
    if (t.size() < 3 || t[1] != "1") continue;
    const auto percent = t[0].find('%');
    if (percent == std::string::npos || percent + 1 >= t[0].size()) continue;
    static const int kPosOfType[] = {-1, 0, 1, 2, 3, 2};  // ss_type 1-5; 5 is a satellite adjective
    const int type = t[0][percent + 1] - '0';
    if (type < 1 || type > 5) continue;
    auto it = index_.find(t[0].substr(0, percent));
    if (it == index_.end()) continue;
    for (auto& e : it->second) {
      if (e.pos != kPosOfType[type]) continue;
      try {
        e.firstSeen = std::stoi(t[2]);
      } catch (const std::exception&) {
      }
    }
  }
  if (index_.empty()) Log::Error("no WordNet index under " + dir.string());
  return !index_.empty();
}

// Returns at most max definitions, and none for an unknown lemma. The entries are copied because
// sorting must not disturb the index in a const method.
std::vector<WordNet::Sense> WordNet::Senses(const std::string& lemma, std::size_t max) const {
  std::vector<Sense> out;
  auto it = index_.find(lemma);
  if (it == index_.end()) return out;
  std::vector<Entry> entries = it->second;
  // Ties on both counts keep the loading order: noun, verb, adjective, adverb.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.firstSeen != b.firstSeen ? a.firstSeen > b.firstSeen : a.tagged > b.tagged;
  });
  // First the most used sense of each part of speech, then the further ones.
  for (std::size_t round = 0; out.size() < max; ++round) {
    bool any = false;
    // Each round takes one sense from each part of speech. With three noun senses, one verb sense
    // and max 3, the result is noun 1, verb 1, noun 2, if the noun ranks first and nothing is
    // filtered out.
    for (const Entry& e : entries) {
      if (round >= e.offsets.size() || out.size() >= max) continue;
      // Set before the checks that may reject the sense, so a round whose senses are all dropped
      // does not end the search while further offsets remain.
      any = true;
      const std::string& data = data_[static_cast<std::size_t>(e.pos)];
      const std::size_t at = e.offsets[round];
      if (at >= data.size()) continue;
      const std::size_t end = data.find('\n', at);
      const std::string line = data.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const std::size_t bar = line.find(" | ");
      if (bar == std::string::npos) continue;
      // A synset of names only ("Singer", "Teach") is a person or a place,
      // not a sense of the word.
      {
        std::istringstream in(line);
        std::string field, countHex;
        in >> field >> field >> field >> countHex;
        int count = 0;
        try {
          // The fourth field of a data line is the number of words in hexadecimal: "0a" means 10.
          // If it cannot be read, count stays 0 and the synset is not treated as names.
          count = std::stoi(countHex, nullptr, 16);
        } catch (const std::exception&) {
        }
        bool allNames = count > 0;
        for (int k = 0; k < count && allNames; ++k) {
          std::string word, lexId;
          in >> word >> lexId;
          allNames = !word.empty() && std::isupper(static_cast<unsigned char>(word[0]));
        }
        if (allNames) continue;
      }
      std::string gloss = CleanGloss(line.substr(bar + 3));
      if (!gloss.empty()) out.push_back(Sense{kPosName[e.pos], std::move(gloss)});
    }
    if (!any) break;
  }
  return out;
}

// Adds up tagged senses over all parts of speech, so it measures how many senses were seen, not
// how often the word occurs. Unknown lemmas give 0.
int WordNet::TaggedCount(const std::string& lemma) const {
  auto it = index_.find(lemma);
  int total = 0;
  if (it != index_.end()) {
    for (const auto& e : it->second) total += e.tagged;
  }
  return total;
}

// Candidates come in a fixed order: irregular forms, then suffix rules, then doubled consonants.
// All matching rules contribute, so the result can hold several bases.
std::vector<std::string> WordNet::BaseForms(const std::string& word) const {
  std::vector<std::string> out;
  // A base is taken only when WordNet lists it in a part of speech the
  // ending can come from: -ed and -ing are a verb's, -er and -est an
  // adjective's. So RENTED is RENT, the verb, and not RENTE, a noun one letter
  // longer, and ADDER no form of AD. An -s is taken from any base, as before
  // (OTHERS is OTHER's).
  enum : unsigned { kVerb = 2, kAdjective = 4, kAny = 15 };
  // The mask has one bit per part of speech, 1 << pos: noun 1, verb 2, adjective 4, adverb 8.
  // RENTE has only the noun bit, and 1 & 2 is 0, so the verb rules reject it. The word itself and
  // repeats are left out.
  auto add = [&](const std::string& w, unsigned parts) {
    if (w == word || w.empty() || std::find(out.begin(), out.end(), w) != out.end()) return;
    const auto it = index_.find(w);
    if (it == index_.end()) return;
    for (const Entry& e : it->second) {
      if (parts & (1u << e.pos)) {
        out.push_back(w);
        return;
      }
    }
  };
  if (auto it = exceptions_.find(word); it != exceptions_.end()) {
    for (const auto& w : it->second) add(w, kAny);
  }
  struct Rule {
    const char* suffix;
    const char* ending;
    unsigned parts;
  };
  static const Rule rules[] = {
      {"ses", "s", kAny}, {"xes", "x", kAny},   {"zes", "z", kAny},        {"ches", "ch", kAny},
      {"shes", "sh", kAny}, {"men", "man", kAny}, {"ies", "y", kAny},      {"s", "", kAny},
      {"es", "e", kAny},  {"es", "", kAny},     {"ed", "e", kVerb},        {"ed", "", kVerb},
      {"ing", "e", kVerb}, {"ing", "", kVerb},  {"er", "", kAdjective},    {"est", "", kAdjective},
      {"er", "e", kAdjective}, {"est", "e", kAdjective}};
  for (const auto& [suffix, ending, parts] : rules) {
    const std::string s = suffix;
    // At least two letters must remain before the suffix, so RED is not tried as R plus -ed.
    if (word.size() > s.size() + 1 && word.compare(word.size() - s.size(), s.size(), s) == 0) {
      add(word.substr(0, word.size() - s.size()) + ending, parts);
    }
  }
  // Doubled final consonant: stopped -> stop, bigger -> big.
  static const Rule doubled[] = {
      {"ed", "", kVerb}, {"ing", "", kVerb}, {"er", "", kAdjective}, {"est", "", kAdjective}};
  for (const auto& [suffix, ending, parts] : doubled) {
    const std::string s = suffix;
    // Three letters must remain here, which also keeps both stem indexes below in range. FALLING
    // gives "fall" by the plain rule above, and "fal" here is refused unless the index lists it.
    if (word.size() > s.size() + 2 && word.compare(word.size() - s.size(), s.size(), s) == 0) {
      const std::string stem = word.substr(0, word.size() - s.size());
      if (stem[stem.size() - 1] == stem[stem.size() - 2]) add(stem.substr(0, stem.size() - 1), parts);
    }
  }
  return out;
}

// ---- FreeDict --------------------------------------------------------------

namespace {

// Reads dictd's numbers, written in base 64 with the highest digit first: "BA" is 1 * 64 + 0 = 64.
// A character outside the alphabet gives -1, and an empty string gives 0.
std::int64_t Base64Number(const std::string& s) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::int64_t v = 0;
  for (char c : s) {
    const auto d = digits.find(c);
    if (d == std::string::npos) return -1;
    v = v * 64 + static_cast<std::int64_t>(d);
  }
  return v;
}

std::string TrimBlanks(std::string s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Index lines hold headword, offset and length separated by tabs, the last two counting bytes of
// the uncompressed data. Repeated headwords stay separate entries, in index order.
std::vector<DictEntry> ReadDictd(const fs::path& indexPath, const fs::path& dataPath) {
  std::vector<DictEntry> out;
  const auto data = ReadFileMaybeGzip(dataPath);
  if (!data) return out;
  for (const auto& line : ReadLines(indexPath)) {
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    const std::string head = line.substr(0, tab1);
    // These headwords describe the dictionary itself and are not words.
    if (head.rfind("00database", 0) == 0 || head.rfind("00-database", 0) == 0) continue;
    const std::int64_t offset = Base64Number(line.substr(tab1 + 1, tab2 - tab1 - 1));
    const std::int64_t length = Base64Number(line.substr(tab2 + 1));
    if (offset < 0 || length <= 0 || static_cast<std::size_t>(offset + length) > data->size()) continue;
    const std::string body = data->substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    DictEntry e{head, {}};
    std::istringstream in(body);
    std::string l;
    bool first = true;
    while (std::getline(in, l)) {
      if (first) {  // "headword /pronunciation/"
        first = false;
        continue;
      }
      l = TrimBlanks(l);
      // Drop numbering ("1. ") and part-of-speech marks ("<adv>").
      std::size_t k = 0;
      while (k < l.size() && l[k] >= '0' && l[k] <= '9') ++k;
      // Digits are removed only when a dot and a blank follow: "1. house" becomes "house", while
      // "3.5" stays whole.
      if (k > 0 && k + 1 < l.size() && l[k] == '.' && l[k + 1] == ' ') l = l.substr(k + 2);
      std::string clean;
      bool inTag = false;
      for (char c : l) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) clean += c;
      }
      clean = TrimBlanks(clean);
      // A line that held only a mark such as "<adv>" is empty by now and is no translation.
      if (!clean.empty()) e.translations.push_back(clean);
    }
    if (!e.translations.empty()) out.push_back(std::move(e));
  }
  return out;
}

}  // namespace gtcontent
