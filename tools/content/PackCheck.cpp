/*
 * Checks a finished level pack against the rules of the game and measures it for the build's
 * report. LoadPack reads one language's JSON files into memory, adding what is wrong to the
 * caller's problem list; the Check functions work on data already in memory and return their own
 * lists, empty when they found nothing, so they can run in any order. A level line is read through
 * SplitLevelPieces, which puts the wheel's letters first and the words after them. MeasurePack
 * counts instead of judging, and FiguresReport turns its counts into text; BuildPacks calls both
 * before it writes a language's levels and dictionary.
 */
#include "tools/content/PackCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "tools/content/LevelBuilder.h"
#include "tools/content/Sources.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"

namespace gtcontent {

namespace fs = std::filesystem;
using gtwords::ToUtf16;
using gtwords::ToUtf8;

namespace {

// Bonus levels start at index 11 and come every fourth level after it: 11, 15, 19 and so on, which
// players count as levels 12, 16 and 20. Index 7 would fit the rhythm but is below the limit.
bool IsBonusIndex(int i) { return i > 10 && (i + 1) % 4 == 0; }

// Gives both ways of counting, since players count from 1 and the lists from 0: index 11 reads
// "level 12 (index 11)".
std::string LevelName(int i) { return "level " + std::to_string(i + 1) + " (index " + std::to_string(i) + ")"; }

// Whether `word` can be spelled from `letters`, each used at most as often.
bool Spells(const std::u16string& letters, const std::u16string& word) {
  std::u16string left = letters;
  for (char16_t c : word) {
    const auto at = left.find(c);
    if (at == std::u16string::npos) return false;
    // A used letter is taken out of the copy, so a word needing a letter twice needs it twice on
    // the wheel: "see" fails on "set" at its second e.
    left.erase(at, 1);
  }
  return true;
}

// Adds exactly one problem when it returns nothing, so callers can pass the failure on without
// reporting it again.
std::optional<nlohmann::json> ReadJson(const fs::path& file, Problems& problems) {
  const auto text = ReadFileMaybeGzip(file);
  if (!text) {
    problems.push_back(file.string() + ": missing");
    return std::nullopt;
  }
  // With exceptions switched off, the parser hands back a discarded value for bad JSON, which must
  // be tested before the document is used.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    problems.push_back(file.string() + ": not valid JSON");
    return std::nullopt;
  }
  return doc;
}

// The "{0}", "{1}", ... marks of a text.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> out;
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    std::size_t k = open + 1;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
    // At least one digit is required, so "{}" and "{name}" are not marks while "{0}" and "{12}"
    // are. The result is a set: a mark used twice in a text counts once, and the order of marks
    // does not matter.
    if (k > open + 1 && k < text.size() && text[k] == '}') out.insert(text.substr(open, k - open + 1));
  }
  return out;
}

// With dropEmpty false, empty pieces are kept, at the end too: "a,,b," gives "a", "", "b", "". An
// empty text then gives one empty piece, but none at all with dropEmpty true.
std::vector<std::string> SplitAt(const std::string& text, char sep, bool dropEmpty) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      if (!dropEmpty || !cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!dropEmpty || !cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

// CheckInterfaceTexts reports a key of this list that a language's table lacks. The list is built
// on the first call and handed out by reference from then on.
const std::vector<std::string>& RequiredTextKeys() {
  static const std::vector<std::string> keys = {
      "watch_video", "watch", "watch_again", "collect", "multihint_reach", "pickuphint_reach",
      "multihint_tuto", "pickuphint_tuto", "howto1", "howto2", "motivation_texts", "warning_by_length",
      "level_title", "finish_text", "cong", "no_words_found", "login", "logout", "fb_share_text",
      "game_name", "noti_type_1", "noti_type_2", "noti_type_3", "mail_subject", "mail_message", "mail_modify"};
  return keys;
}

// CheckCityLists reports a picture stem that is not in this list, so a new city needs its stem
// here as well as in the city data.
const std::vector<std::string>& KnownCityStems() {
  static const std::vector<std::string> stems = {
      // dark section backgrounds
      "london", "rome", "cape", "toronto", "moscow", "barcelona", "copenhagen", "bali", "prague", "antalya",
      "madrid", "sanfrancisco", "hanoi", "dubrovnik", "istanbul", "buenos", "stockholm", "vienna", "isfahan",
      "mexicocity", "tokyo", "agra", "havana", "newyork", "washington",
      // city music
      "budapest", "honolulu", "porto", "losangeles", "maldives", "bangkok", "dubai", "giza", "seoul", "taipei",
      "zurich", "munich", "bruges", "amsterdam", "edinburgh",
      // stamp dates
      "paris"};
  return stems;
}

// Piece 0 is the wheel, the rest are the words in the order of the line; commas and line breaks
// separate alike. Empty pieces are dropped, so doubled or trailing separators do no harm, and a
// blank line gives an empty result that callers must test before taking piece 0.
std::vector<std::u16string> SplitLevelPieces(const std::u16string& line) {
  std::vector<std::u16string> out;
  std::u16string cur;
  for (char16_t c : line) {
    if (c == u',' || c == u'\n') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// All or nothing: one entry that is not a string rejects the whole list, so positions in a
// returned list match those in the file.
std::optional<std::vector<std::string>> ReadStringList(const fs::path& file, const std::string& field, Problems& problems) {
  auto doc = ReadJson(file, problems);
  if (!doc) return std::nullopt;
  // The order of the tests matters: looking a field up in a document that is no object throws, and
  // looking up a missing one would insert a null.
  if (!doc->is_object() || !doc->contains(field) || !(*doc)[field].is_array()) {
    problems.push_back(file.string() + ": expected {\"" + field + "\": [...]}");
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& v : (*doc)[field]) {
    if (!v.is_string()) {
      problems.push_back(file.string() + ": an entry is not a text");
      return std::nullopt;
    }
    out.push_back(v.get<std::string>());
  }
  return out;
}

// Returns pairs in file order rather than a map, so that repeated keys survive and the caller can
// report them.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadItems(const fs::path& file, Problems& problems) {
  auto doc = ReadJson(file, problems);
  if (!doc) return std::nullopt;
  if (!doc->is_object() || !doc->contains("items") || !(*doc)["items"].is_array()) {
    problems.push_back(file.string() + ": expected {\"items\": [...]}");
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& item : (*doc)["items"]) {
    if (!item.is_object() || !item.contains("key") || !item.contains("value") || !item["key"].is_string() ||
        !item["value"].is_string()) {
      problems.push_back(file.string() + ": an item lacks a text key or value");
      return std::nullopt;
    }
    out.emplace_back(item["key"].get<std::string>(), item["value"].get<std::string>());
  }
  return out;
}

std::optional<LoadedPack> LoadPack(const fs::path& assets, const std::string& code, Problems& problems) {
  const fs::path dir = assets / "LevelData" / code;
  // The list may already hold problems from earlier calls, so failure is judged by whether it grew
  // during this one.
  const std::size_t before = problems.size();
  LoadedPack pack;
  pack.code = code;
  // A file that fails does not stop the others from being read, so one call reports the problems
  // of all four.
  if (auto v = ReadStringList(dir / "PuzzleWords.json", "PuzzleWords", problems)) pack.levels = *v;
  if (auto v = ReadStringList(dir / "CityNames.json", "CityNames", problems)) pack.cityNames = *v;
  if (auto v = ReadStringList(dir / "SectionNames.json", "SectionNames", problems)) pack.sectionNames = *v;
  if (auto items = ReadItems(dir / "Dictionary.json", problems)) {
    for (const auto& [k, v] : *items) {
      // Keys are compared after conversion to UTF-16. A repeated key is a problem like any other
      // and makes the whole pack be refused below.
      if (!pack.dictionary.emplace(ToUtf16(k), v).second) problems.push_back(code + " dictionary: " + k + " twice");
    }
  }
  if (problems.size() != before) return std::nullopt;
  return pack;
}

// Judges each line by itself, without the lexicon or the dictionary. A line can add several
// problems, and one bad line does not hide those after it.
Problems CheckLevelLines(const Language& lang, const std::vector<std::string>& levels) {
  Problems p;
  for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
    const auto pieces = SplitLevelPieces(ToUtf16(levels[static_cast<std::size_t>(i)]));
    const std::string where = lang.code + " " + LevelName(i) + " \"" + levels[static_cast<std::size_t>(i)] + "\"";
    if (pieces.size() < 3) {
      p.push_back(where + ": needs letters and at least two words");
      // The checks below take the first piece and the last word, which exist only when there are
      // enough pieces.
      continue;
    }
    const std::u16string& letters = pieces[0];
    const std::vector<std::u16string> words(pieces.begin() + 1, pieces.end());
    if (!IsLanguageWord(letters, lang)) p.push_back(where + ": letters outside the language's alphabet");
    if (letters.size() < 3 || letters.size() > 7) p.push_back(where + ": wheel of " + std::to_string(letters.size()) + " letters");
    if (words.size() > 10) p.push_back(where + ": more than 10 words");
    std::set<std::u16string> seen;
    for (const auto& w : words) {
      if (!IsLanguageWord(w, lang)) p.push_back(where + ": word " + ToUtf8(w) + " outside the language's alphabet");
      if (!Spells(letters, w)) p.push_back(where + ": " + ToUtf8(w) + " cannot be spelled from the wheel");
      // The insertion fails for a word already seen in this level; the same word in two different
      // levels is allowed here.
      if (!seen.insert(w).second) p.push_back(where + ": " + ToUtf8(w) + " twice");
      // Index 0 is exempt because the tutorial level has a two-letter word.
      if (i > 0 && w.size() < 3) p.push_back(where + ": " + ToUtf8(w) + " is shorter than 3 letters");
    }
    if (BoardWidth(words) > kMaxBoardWidth) p.push_back(where + ": board " + std::to_string(BoardWidth(words)) + " cells wide");
    if (i == 0) {
      // The tutorial traces word 1 top-left-right and word 0 as its pair.
      std::vector<std::u16string> sorted = words;
      // Sorts a copy, because the bonus check below relies on the words' order in the line. With
      // two words, the shorter ends at position 0 and the longer at position 1.
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
      if (letters.size() != 3 || words.size() != 2) {
        // Testing the sizes first also keeps the next condition from reading a second word that is
        // not there.
        p.push_back(where + ": the first level needs three letters and two words");
      } else if (sorted[1] != letters || sorted[0] != TutorialPair(letters, lang.code)) {
        p.push_back(where + ": the first level's words do not follow the tutorial's pointer");
      }
    }
    // The bonus word is the last one in the line. Comparing lengths is enough, since the loop
    // above has already checked that it can be spelled from the wheel.
    if (IsBonusIndex(i) && words.back().size() != letters.size()) {
      p.push_back(where + ": bonus word " + ToUtf8(words.back()) + " does not use the whole wheel");
    }
  }
  return p;
}

// Looks at the levels as a sequence: how wheel sizes and word counts develop from city to city, a
// city being 54 levels. A wrong number of levels is reported but does not stop the checks, so the
// code below must cope with short lists.
Problems CheckDifficulty(const std::vector<std::string>& levels) {
  Problems p;
  if (levels.size() < 1620 || levels.size() % 54 != 0) {
    p.push_back("expected complete cities of 54 levels, at least 30: got " + std::to_string(levels.size()) + " levels");
  }
  std::vector<std::size_t> wheel, count;
  std::set<std::u16string> wheels;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto pieces = SplitLevelPieces(ToUtf16(levels[i]));
    // Gives up at once and returns only this problem: skipping the line would shift the wheel and
    // word counts against the level indexes used below.
    if (pieces.empty()) return {"level index " + std::to_string(i) + " is empty"};
    wheel.push_back(pieces[0].size());
    count.push_back(pieces.size() - 1);
    // Sorting the letters makes wheels with the same letters in another order equal, so "tea"
    // after "eat" is reported.
    if (!wheels.insert(gtwords::SortedLetters(pieces[0])).second) p.push_back(LevelName(static_cast<int>(i)) + ": its letters were already a wheel");
  }
  if (levels.empty()) return p;
  if (wheel[0] != 3) p.push_back("the first level's wheel is not 3 letters");
  // The first two cities climb a staircase; later cities mix wheel sizes.
  for (std::size_t i = 2; i < wheel.size() && i < 108; ++i) {
    // From one level to the next the wheel may stay as it is or grow by one letter: 4 to 5 passes,
    // 4 to 6 and 5 to 4 are reported. The step from index 0 to 1 is not looked at.
    if (wheel[i] < wheel[i - 1] || wheel[i] > wheel[i - 1] + 1) {
      p.push_back(LevelName(static_cast<int>(i)) + ": wheel goes from " + std::to_string(wheel[i - 1]) + " to " + std::to_string(wheel[i]) + " letters");
    }
  }
  // Rounds down, so levels after the last complete city do not enter the averages, and fewer than
  // 54 levels give no city at all.
  const std::size_t cities = levels.size() / 54;
  double best = 0;
  std::vector<double> mean(cities, 0);
  for (std::size_t c = 0; c < cities; ++c) {
    for (std::size_t k = c * 54; k < (c + 1) * 54; ++k) mean[c] += static_cast<double>(count[k]) / 54.0;
    // Compared with the best city so far, not the one before, so a slow decline is noticed too.
    // With a best of 6.2, an average of 5.3 passes and 5.1 is reported. The best starts at 0, so
    // the first city cannot fail here.
    if (mean[c] < best - 1.0) p.push_back("city " + std::to_string(c + 1) + " averages " + std::to_string(mean[c]) + " words, well below earlier cities");
    best = std::max(best, mean[c]);
  }
  if (cities > 0) {
    if (mean[0] > 3.5) p.push_back("the first city averages more than 3.5 words a level");
    if (mean[cities - 1] < 7.5) p.push_back("the last city averages fewer than 7.5 words a level");
    std::size_t sevens = 0, big = 0, bigWithoutThree = 0;
    for (std::size_t k = (cities - 1) * 54; k < cities * 54; ++k) sevens += wheel[k] == 7;
    // Two thirds in whole numbers: 36 wheels of 7 letters pass (108 against 108), 35 do not (105).
    if (3 * sevens < 2 * 54) p.push_back("the last city's wheels are mostly 7 letters: only " + std::to_string(sevens) + " of 54");
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (wheel[i] < 6) continue;
      ++big;
      const auto pieces = SplitLevelPieces(ToUtf16(levels[i]));
      // The search starts after piece 0, the wheel. No line is empty here, as the first loop would
      // have returned.
      if (std::none_of(pieces.begin() + 1, pieces.end(), [](const auto& w) { return w.size() == 3; })) ++bigWithoutThree;
    }
    // Must stay below one in ten: of 200 big wheels, 19 without a 3-letter word pass and 20 are
    // reported.
    if (10 * bigWithoutThree >= big) {
      p.push_back(std::to_string(bigWithoutThree) + " of " + std::to_string(big) + " levels of 6 or 7 letters lack a 3-letter word");
    }
  }
  return p;
}

// Compares the levels with the lexicon and the dictionary the game will show. The dictionary must
// hold the level words and also the list words that the wheel spells at a length used in the
// level.
Problems CheckWords(const Lexicon& lex, const std::vector<std::string>& levels,
                    const std::map<std::u16string, std::string>& dictionary, double meaningShare) {
  Problems p;
  const std::string code = lex.lang->code;
  const gtwords::AnagramIndex index(lex.list);
  std::set<std::u16string> levelWords;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto pieces = SplitLevelPieces(ToUtf16(levels[i]));
    if (pieces.size() < 2) continue;
    const std::string where = code + " " + LevelName(static_cast<int>(i));
    std::set<std::size_t> lengths;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      const auto& w = pieces[k];
      // The lengths of all words in the level must be known before the spellable words are gone
      // through below, as they decide which of those count as extra words.
      lengths.insert(w.size());
      levelWords.insert(w);
      if (lex.IsOffensive(w)) p.push_back(where + ": " + ToUtf8(w) + " is on the filter list");
      // The tutorial's two-letter word is hand-picked; every other word must
      // be a common word of the language.
      // Levels of the first cities that players know may keep a word a little
      // less common.
      const bool fits = i < 108 ? lex.IsKeptLevelWord(w) : lex.IsLevelWord(w);
      if (i > 0 && !fits) p.push_back(where + ": " + ToUtf8(w) + " is not a common word with a meaning");
      if (!dictionary.count(w)) p.push_back(where + ": " + ToUtf8(w) + " is not in the dictionary");
    }
    std::set<std::size_t> spellableLengths;
    for (auto pos : index.Spellable(pieces[0])) {
      const auto& w = lex.list[pos];
      // A list word of a length the level does not use needs no entry: with level words of 3 and 5
      // letters, a spellable word of 4 is passed over.
      if (lengths.count(w.size()) && !dictionary.count(w)) {
        p.push_back(where + ": the valid extra word " + ToUtf8(w) + " is not in the dictionary");
      }
      if (lex.IsLevelWord(w)) spellableLengths.insert(w.size());
    }
    if (i >= 108) {
      // After the first two cities a level must use each length its wheel offers. If a wheel of 5
      // letters spells level words of 3, 4 and 5 letters and the level has only 3 and 5, the
      // missing 4 is reported.
      for (std::size_t len = 3; len <= pieces[0].size(); ++len) {
        if (spellableLengths.count(len) && !lengths.count(len)) {
          p.push_back(where + ": no word of " + std::to_string(len) + " letters although the wheel spells one");
        }
      }
    }
  }
  std::size_t withMeaning = 0;
  // Works on distinct words, so a word used in many levels weighs no more than one used once.
  for (const auto& w : levelWords) {
    auto it = dictionary.find(w);
    if (it != dictionary.end() && !it->second.empty()) ++withMeaning;
  }
  // With a share of 0.9 and 1000 distinct words, 900 meanings pass and 899 are reported.
  if (!levelWords.empty() && static_cast<double>(withMeaning) < meaningShare * static_cast<double>(levelWords.size())) {
    p.push_back(code + ": only " + std::to_string(withMeaning) + " of " + std::to_string(levelWords.size()) + " level words have a meaning");
  }
  for (const auto& [key, value] : dictionary) {
    if (!IsLanguageWord(key, *lex.lang)) p.push_back(code + " dictionary key " + ToUtf8(key) + " is not in the game's spelling");
    // The allowed list excuses only a hit in publicOffensive; a word that IsOffensive reports is
    // refused either way. This is wider than the test on level words above, but those must be
    // dictionary keys too and so meet it here.
    if (lex.IsOffensive(key) || (lex.publicOffensive.count(key) && !lex.allowed.count(key))) {
      p.push_back(code + " dictionary key " + ToUtf8(key) + " is on the filter list");
    }
  }
  return p;
}

PackFigures MeasurePack(const Lexicon& lex, const std::vector<std::string>& levels,
                        const std::map<std::u16string, std::string>& dictionary) {
  PackFigures f;
  // The same rule as for dictionary keys in CheckWords; the two must agree, or the build and the
  // check would judge a word differently.
  auto filtered = [&](const std::u16string& w) {
    return lex.IsOffensive(w) || (lex.publicOffensive.count(w) && !lex.allowed.count(w));
  };
  std::vector<std::u16string> common;
  for (const auto& w : lex.common) {
    // Only lengths a wheel can hold count, and filtered words are left out so that refusing them
    // does not lower the accepted share.
    if (w.size() >= 3 && w.size() <= 7 && !filtered(w)) common.push_back(w);
  }
  // Holds the common words unfiltered and of any length, unlike the list above, because it only
  // answers whether a level word is among them.
  const std::set<std::u16string> top(lex.common.begin(), lex.common.end());
  const gtwords::AnagramIndex commonIndex(common);
  std::set<std::u16string> levelWords;
  for (const auto& line : levels) {
    const auto pieces = SplitLevelPieces(ToUtf16(line));
    if (pieces.size() < 2) continue;
    std::set<std::size_t> lengths;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      lengths.insert(pieces[k].size());
      levelWords.insert(pieces[k]);
    }
    // The positions refer to the filtered list the index was built from, not to the lexicon's own
    // list.
    for (auto pos : commonIndex.Spellable(pieces[0])) {
      if (!lengths.count(common[pos].size())) continue;
      // Counts per level, not per distinct word: a common word that 20 wheels spell at a used
      // length adds 20 here, and 20 to the accepted ones if the dictionary has it.
      ++f.commonSpellable;
      const bool accepted = dictionary.count(common[pos]) != 0;
      f.commonAccepted += accepted;
      // The second pair of counts leaves out the words set aside, so it covers a part of the first
      // pair.
      if (!lex.setAside.count(common[pos])) {
        ++f.wordsSpellable;
        f.wordsAccepted += accepted;
      }
    }
    if (pieces[0].size() >= 6) {
      ++f.bigWheels;
      f.bigWheelsWithoutThree += !lengths.count(3);
    }
  }
  f.levelWords = levelWords.size();
  for (const auto& w : levelWords) {
    f.levelWordsUncommon += !top.count(w);
    f.offensiveLevelWords += filtered(w);
    auto it = dictionary.find(w);
    if (it == dictionary.end() || it->second.empty()) continue;
    // Native: a line that is neither the English translation nor only the
    // name of a base word ("Forma de TENER.").
    bool native = false;
    for (const auto& meaningLine : SplitAt(it->second, '\n', true)) {
      // The test for an empty marker is needed because every line starts with the empty text;
      // without it no meaning could count as native.
      const bool english = !lex.englishLine.empty() && meaningLine.rfind(lex.englishLine, 0) == 0;
      const bool formOf = meaningLine.rfind("Forma de ", 0) == 0 || meaningLine.rfind("A form of ", 0) == 0;
      // One line of the language's own is enough: a base-word line and a translation alone do not
      // count, but a real explanation beside them does.
      native = native || (!english && !formOf);
    }
    f.nativeMeanings += native;
  }
  for (const auto& [key, value] : dictionary) {
    // Level words are skipped, as they were counted above. BuildPacks stops the language when the
    // sum of both offensive counts is above zero.
    if (!levelWords.count(key)) f.offensiveExtraWords += filtered(key);
  }
  return f;
}

std::string FiguresReport(const std::string& code, const PackFigures& f) {
  auto percent = [](std::size_t part, std::size_t whole) {
    if (whole == 0) return std::string("-");
    // Rounds to tenths of a percent in whole numbers: 2 of 3 gives 667, printed as "66.7%". A
    // whole of zero prints a dash instead of dividing.
    const long tenths = std::lround(1000.0 * static_cast<double>(part) / static_cast<double>(whole));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
  };
  std::string out;
  out += code + ": common words spellable at a level's lengths, accepted: " + percent(f.commonAccepted, f.commonSpellable) +
         " (" + std::to_string(f.commonAccepted) + " of " + std::to_string(f.commonSpellable) + "); names, English words and contraction pieces set aside: " +
         percent(f.wordsAccepted, f.wordsSpellable) + " (" + std::to_string(f.wordsAccepted) + " of " + std::to_string(f.wordsSpellable) + ")\n";
  out += code + ": distinct level words outside the 10,000 most used: " + percent(f.levelWordsUncommon, f.levelWords) +
         " (" + std::to_string(f.levelWordsUncommon) + " of " + std::to_string(f.levelWords) + ")\n";
  out += code + ": offensive level words: " + std::to_string(f.offensiveLevelWords) + ", offensive extra words: " +
         std::to_string(f.offensiveExtraWords) + "\n";
  out += code + ": level words with a meaning in the language itself: " + percent(f.nativeMeanings, f.levelWords) + "\n";
  out += code + ": levels of 6-7 letters without a 3-letter word: " + percent(f.bigWheelsWithoutThree, f.bigWheels) +
         " (" + std::to_string(f.bigWheelsWithoutThree) + " of " + std::to_string(f.bigWheels) + ")\n";
  return out;
}

Problems CheckCityLists(const std::map<std::string, LoadedPack>& packs, const std::vector<std::string>& stems,
                        const std::vector<std::string>& colours) {
  Problems p;
  const auto& known = KnownCityStems();
  std::set<std::string> seen;
  for (const auto& s : stems) {
    // An empty stem needs its own test, since all_of is true for an empty range.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; })) {
      p.push_back("picture stem \"" + s + "\" is not lower-case letters only");
    }
    if (!seen.insert(s).second) p.push_back("picture stem " + s + " twice");
    if (std::find(known.begin(), known.end(), s) == known.end()) p.push_back("picture stem " + s + " is not a city the game's tables know");
  }
  // Each city has six sections, so 32 stems need 192 colours, and the section names below follow
  // the same count.
  if (colours.size() != 6 * stems.size()) {
    p.push_back(std::to_string(colours.size()) + " section colours for " + std::to_string(stems.size()) + " cities");
  }
  for (const auto& c : colours) {
    // Taking the character as unsigned matters: isxdigit is undefined for negative values, which
    // bytes above 127 can be.
    if (c.size() != 6 || !std::all_of(c.begin(), c.end(), [](unsigned char x) { return std::isxdigit(x); })) {
      p.push_back("section colour \"" + c + "\" is not six hexadecimal digits");
    }
  }
  for (const auto& [code, pack] : packs) {
    const std::size_t complete = pack.levels.size() / 54;
    if (pack.cityNames.size() != stems.size()) p.push_back(code + ": city names and picture stems differ in number");
    // Two cities beyond the complete ones are needed: 1620 levels make 30 cities, so at least 32
    // names.
    if (pack.cityNames.size() < complete + 2) p.push_back(code + ": fewer than two coming-soon cities");
    if (pack.sectionNames.size() != 6 * pack.cityNames.size()) p.push_back(code + ": not six section names per city");
    for (const auto& n : pack.cityNames) if (n.empty()) p.push_back(code + ": an empty city name");
    for (const auto& n : pack.sectionNames) if (n.empty()) p.push_back(code + ": an empty section name");
  }
  return p;
}

Problems CheckInterfaceTexts(const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& tables) {
  Problems p;
  std::map<std::string, std::map<std::string, std::string>> byLang;
  for (const auto& [code, items] : tables) {
    auto& m = byLang[code];
    for (const auto& [k, v] : items) {
      // The first value given for a key is kept, and the later checks look at that one.
      if (!m.emplace(k, v).second) p.push_back(code + ": text key " + k + " twice");
      if (v.empty()) p.push_back(code + ": text " + k + " is empty");
    }
    for (const auto& k : RequiredTextKeys()) {
      if (!m.count(k)) p.push_back(code + ": text key " + k + " is missing");
    }
  }
  if (byLang.empty()) return p;
  // The reference is the language whose code sorts first, such as "en" among en, es and pt. It can
  // be chosen only after all tables are read, and comparing it with itself finds nothing.
  const auto& [firstCode, first] = *byLang.begin();
  for (const auto& [code, m] : byLang) {
    for (const auto& [k, v] : m) {
      auto other = first.find(k);
      if (other == first.end()) {
        p.push_back(code + ": text key " + k + " is not in " + firstCode);
      } else if (Placeholders(v) != Placeholders(other->second)) {
        p.push_back(code + ": text " + k + " has other placeholders than in " + firstCode);
      }
    }
    for (const auto& [k, v] : first) {
      if (!m.count(k)) p.push_back(code + ": text key " + k + " of " + firstCode + " is missing");
    }
    // Comparing languages cannot notice a mark that all of them lack, so these texts are held to a
    // fixed set, with neither fewer nor other marks. A missing key is passed over, having been
    // reported above.
    auto need = [&](const std::string& key, const std::set<std::string>& marks) {
      auto it = m.find(key);
      if (it != m.end() && Placeholders(it->second) != marks) p.push_back(code + ": text " + key + " needs its placeholders");
    };
    need("watch_video", {"{0}"});
    need("howto1", {"{0}"});
    need("howto2", {"{0}"});
    need("warning_by_length", {"{0}"});
    need("multihint_reach", {"{0}", "{1}"});
    need("pickuphint_reach", {"{0}", "{1}"});
    if (auto it = m.find("motivation_texts"); it != m.end()) {
      // Empty pieces are kept here so that a doubled or trailing comma shows up as a problem.
      for (const auto& piece : SplitAt(it->second, ',', false)) {
        if (piece.empty()) p.push_back(code + ": motivation_texts has an empty piece");
      }
    }
    for (const char* key : {"noti_type_1", "noti_type_2", "noti_type_3"}) {
      auto it = m.find(key);
      if (it == m.end()) continue;
      // Empty pieces are dropped here, so doubled dashes are accepted; a text of nothing but
      // dashes has no pieces and is reported.
      const auto pieces = SplitAt(it->second, '-', true);
      if (pieces.empty()) p.push_back(code + ": " + key + " has no text");
      for (const auto& piece : pieces) {
        const bool star = piece.find("***") != std::string::npos;
        // The key is a plain character pointer, so it is made a string to compare the text and not
        // the address.
        if (std::string(key) != "noti_type_3" && !star) p.push_back(code + ": a piece of " + key + " lacks ***");
        if (std::string(key) == "noti_type_3" && star) p.push_back(code + ": noti_type_3 has a placeholder");
      }
    }
  }
  return p;
}

std::vector<std::u16string> SampleLevelWords(const std::vector<std::string>& levels, std::size_t count, unsigned long long seed) {
  // The set removes repeats and sorts the words, so the sample depends on the seed and on which
  // words occur, not on the order of the levels.
  std::set<std::u16string> distinct;
  for (const auto& line : levels) {
    const auto pieces = SplitLevelPieces(ToUtf16(line));
    for (std::size_t i = 1; i < pieces.size(); ++i) distinct.insert(pieces[i]);
  }
  std::vector<std::u16string> all(distinct.begin(), distinct.end());
  SplitMix64 random{seed};
  std::vector<std::u16string> out;
  // Stopping when no words are left lets a large count simply return all of them, and keeps the
  // remainder below from dividing by zero.
  while (out.size() < count && !all.empty()) {
    const std::size_t at = static_cast<std::size_t>(random.Next() % all.size());
    out.push_back(all[at]);
    // Removing the drawn word keeps it from being drawn twice.
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

// Writes a numbered entry for each word, for a person to read: what the pack shows, whether the
// word may be in a level, and how its meaning was chosen. Words missing from the lexicon or the
// dictionary still get an entry, the former with rank 0.
std::string ExplainWords(const Lexicon& lex, const std::map<std::u16string, std::string>& dictionary,
                         const std::vector<std::u16string>& words) {
  std::string out;
  std::size_t n = 0;
  for (const auto& w : words) {
    const WordInfo* info = lex.Find(w);
    auto shown = dictionary.find(w);
    std::string meaning = shown == dictionary.end() ? "(not in the pack's dictionary)" : shown->second;
    // Meanings can have several lines; bars in place of the breaks keep each on one line of the
    // report.
    for (auto& c : meaning) {
      if (c == '\n') c = '|';
    }
    out += std::to_string(++n) + ". " + ToUtf8(w) + " (rank " + std::to_string(info ? info->rank : 0) + "; " +
           (lex.IsLevelWord(w) ? "a level word" : lex.notLevel.count(w) ? "never a level word: a name or a casual-player word" : "not a level word") +
           ")\n   shown: " + (meaning.empty() ? "(no meaning)" : meaning) + "\n";
    // A pack built by another builder: what this one would write instead.
    if (info && shown != dictionary.end() && info->meaning != shown->second) {
      std::string now = info->meaning;
      for (auto& c : now) {
        if (c == '\n') c = '|';
      }
      out += "   this builder: " + (now.empty() ? "(no meaning)" : now) + "\n";
    }
    if (info && !info->why.empty()) out += "   chosen: " + info->why + "\n";
    if (!info) out += "   chosen: not a word of the lexicon\n";
  }
  return out;
}

}  // namespace gtcontent
