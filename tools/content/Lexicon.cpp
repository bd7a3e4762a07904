#include "content/Lexicon.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "content/Sources.h"
#include "platform/engine/Log.h"
#include "words/WordText.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

LexiconPaths DefaultPaths(const Language& lang, const fs::path& contentData, const fs::path& share) {
  LexiconPaths p;
  p.wordCounts = contentData / "subtlex" / "index.json.gz";
  p.offensive = contentData / ("offensive_" + lang.code + ".txt");
  p.englishOffensive = contentData / "offensive_en.txt";
  p.ownWords = contentData / ("own_words_" + lang.code + ".tsv");
  if (lang.code == "en") {
    p.wordList = share / "dict" / "american-english";
    p.wordnetDir = share / "wordnet";
  } else {
    const std::string code = lang.code == "es" ? "spa" : "por";
    p.wordList = share / "dict" / (lang.code == "es" ? "spanish" : "portuguese");
    p.dictIndex = share / "dictd" / ("freedict-" + code + "-eng.index");
    p.dictData = share / "dictd" / ("freedict-" + code + "-eng.dict.dz");
    p.reverseIndex = share / "dictd" / ("freedict-eng-" + code + ".index");
    p.reverseData = share / "dictd" / ("freedict-eng-" + code + ".dict.dz");
    p.pivotIndex = share / "dictd" / ("freedict-" + code + "-deu.index");
    p.pivotData = share / "dictd" / ("freedict-" + code + "-deu.dict.dz");
    p.pivotReverseIndex = share / "dictd" / ("freedict-deu-" + code + ".index");
    p.pivotReverseData = share / "dictd" / ("freedict-deu-" + code + ".dict.dz");
    p.pivotEnglishIndex = share / "dictd" / "freedict-deu-eng.index";
    p.pivotEnglishData = share / "dictd" / "freedict-deu-eng.dict.dz";
  }
  return p;
}

const WordInfo* Lexicon::Find(const std::u16string& word) const {
  auto it = info.find(word);
  return it == info.end() ? nullptr : &it->second;
}
std::string Lexicon::Meaning(const std::u16string& word) const {
  const WordInfo* i = Find(word);
  return i ? i->meaning : std::string();
}
double Lexicon::Score(const std::u16string& word) const {
  const WordInfo* i = Find(word);
  return i ? i->score : 0;
}
bool Lexicon::InList(const std::u16string& word) const {
  return std::binary_search(list.begin(), list.end(), word);
}
bool Lexicon::IsLevelWord(const std::u16string& word) const {
  if (word.size() < 3 || IsOffensive(word)) return false;
  const WordInfo* i = Find(word);
  return i && !i->meaning.empty() && i->score >= minScore && InList(word);
}

namespace {

bool StartsUpper(const std::string& utf8) {
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  return s.length() > 0 && u_isupper(s.char32At(0));
}

std::string Lower(const std::u16string& word) {
  icu::UnicodeString s(false, word.data(), static_cast<int32_t>(word.size()));
  icu::UnicodeString copy(s);
  copy.toLower(icu::Locale::getEnglish());
  std::string out;
  copy.toUTF8String(out);
  return out;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t.");
  return s.substr(b, e - b + 1);
}

// A translation phrase fit to show: without [usage marks], and nothing
// that is an example sentence, a cross-reference or a note.
std::string CleanPhrase(const std::string& phrase) {
  std::string out;
  int depth = 0;
  for (char c : phrase) {
    if (c == '[' || c == '(') ++depth;
    else if ((c == ']' || c == ')') && depth > 0) --depth;
    else if (depth == 0) out += c;
  }
  out = Trim(out);
  if (out.find_first_of("\"{}[]:=") != std::string::npos) return "";
  if (out.rfind("Synonym", 0) == 0 || out.rfind("Note", 0) == 0 || out.rfind("see", 0) == 0) return "";
  return out;
}

// Splits a translation line into its phrases (", " and "; " separate them).
std::vector<std::string> Phrases(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (auto t = CleanPhrase(cur); !t.empty()) out.push_back(t);
    cur.clear();
  };
  for (char c : line) {
    if (c == ',' || c == ';') flush();
    else cur += c;
  }
  flush();
  return out;
}

// The one English word a phrase stands for ("to speak" -> "speak"), or "".
std::string HeadWord(std::string phrase) {
  for (const char* lead : {"to ", "a ", "an ", "the "}) {
    if (phrase.rfind(lead, 0) == 0) phrase = phrase.substr(std::string(lead).size());
  }
  if (phrase.find_first_of(" -'") != std::string::npos) return "";
  std::string out;
  for (char c : phrase) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::set<std::u16string> ReadFilter(const fs::path& path, const Language& lang) {
  std::set<std::u16string> out;
  for (const auto& line : ReadLines(path)) {
    if (line.empty() || line[0] == '#') continue;
    auto w = FoldWord(Trim(line), lang);
    if (!w.empty()) out.insert(w);
  }
  return out;
}

// Base words an inflected Spanish or Portuguese word may come from, in the
// order they are tried: plurals, feminine forms, then regular verb endings.
std::vector<std::u16string> RomanceBases(const std::u16string& w, const Language& lang) {
  std::vector<std::u16string> out;
  auto ends = [&](std::u16string_view s) { return w.size() > s.size() + 1 && w.compare(w.size() - s.size(), s.size(), s) == 0; };
  auto stem = [&](std::size_t n) { return w.substr(0, w.size() - n); };
  if (lang.code == "pt") {
    if (ends(u"OES")) out.push_back(stem(3) + u"AO");
    if (ends(u"NS")) out.push_back(stem(2) + u"M");
    if (ends(u"IS")) out.push_back(stem(2) + u"L");
  } else {
    if (ends(u"CES")) out.push_back(stem(3) + u"Z");
  }
  if (ends(u"S")) out.push_back(stem(1));
  if (ends(u"ES")) out.push_back(stem(2));
  if (ends(u"AS")) out.push_back(stem(2) + u"O");
  if (ends(u"A")) out.push_back(stem(1) + u"O");
  // Verb endings and the infinitives they belong to.
  struct Ending {
    const char16_t* suffix;
    const char16_t* infinitives;  // 'A' -AR, 'E' -ER, 'I' -IR
  };
  static const Ending es[] = {{u"AMOS", u"A"}, {u"ABAN", u"A"}, {u"ANDO", u"A"}, {u"IENDO", u"EI"},
                              {u"ABA", u"A"},  {u"ADO", u"A"},  {u"ADA", u"A"},  {u"IDO", u"EI"},
                              {u"IDA", u"EI"}, {u"EMOS", u"E"}, {u"IMOS", u"I"}, {u"AN", u"A"},
                              {u"EN", u"EI"},  {u"AS", u"A"},   {u"ES", u"EI"},  {u"O", u"AEI"},
                              {u"A", u"A"},    {u"E", u"EI"}};
  static const Ending pt[] = {{u"AMOS", u"A"}, {u"AVAM", u"A"}, {u"ANDO", u"A"}, {u"ENDO", u"E"},
                              {u"INDO", u"I"}, {u"AVA", u"A"},  {u"ADO", u"A"},  {u"ADA", u"A"},
                              {u"IDO", u"EI"}, {u"IDA", u"EI"}, {u"EMOS", u"E"}, {u"IMOS", u"I"},
                              {u"AM", u"A"},   {u"EM", u"EI"},  {u"AS", u"A"},   {u"ES", u"EI"},
                              {u"O", u"AEI"},  {u"A", u"A"},    {u"E", u"EI"}};
  const Ending* table = lang.code == "pt" ? pt : es;
  const std::size_t rows = lang.code == "pt" ? std::size(pt) : std::size(es);
  for (std::size_t r = 0; r < rows; ++r) {
    const Ending& e = table[r];
    const std::u16string suffix = e.suffix;
    if (!ends(suffix)) continue;
    for (const char16_t* k = e.infinitives; *k; ++k) out.push_back(stem(suffix.size()) + *k + u"R");
  }
  return out;
}

std::string JoinPhrases(const std::vector<std::string>& phrases, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < phrases.size() && i < max; ++i) {
    if (i) out += ", ";
    out += phrases[i];
  }
  return out;
}

}  // namespace

Lexicon BuildLexicon(const Language& lang, const LexiconPaths& paths) {
  Lexicon lex;
  lex.lang = &lang;

  // The word list: 2 to 7 letters, no proper nouns or abbreviations.
  const auto raw = ReadLines(paths.wordList);
  if (raw.empty()) throw std::runtime_error("word list missing or empty: " + paths.wordList.string());
  lex.offensive = ReadFilter(paths.offensive, lang);
  std::set<std::u16string> words;
  for (const auto& line : raw) {
    if (StartsUpper(line)) continue;
    auto w = FoldWord(line, lang);
    if (w.size() < 2 || w.size() > 7) continue;
    words.insert(std::move(w));
  }

  // Hand-kept words: short everyday words the dictionaries lack.
  std::map<std::u16string, std::string> own;
  for (const auto& line : ReadLines(paths.ownWords)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    auto w = FoldWord(Trim(line.substr(0, tab)), lang);
    if (w.empty()) continue;
    own[w] = Trim(line.substr(tab + 1));
    if (w.size() <= 7) words.insert(w);
  }

  const auto counts = ReadWordCounts(paths.wordCounts);
  auto count = [&](const std::string& english) -> double {
    auto it = counts.find(english);
    return it == counts.end() ? 0.0 : static_cast<double>(it->second);
  };

  if (lang.code == "en") {
    WordNet wordnet;
    wordnet.Load(paths.wordnetDir);
    // The filter also catches the inflected forms of a filtered word.
    for (const auto& w : words) {
      for (const auto& base : wordnet.BaseForms(Lower(w))) {
        if (lex.offensive.count(FoldWord(base, lang))) lex.offensive.insert(w);
      }
    }
    for (const auto& w : words) {
      const std::string lower = Lower(w);
      WordInfo wi;
      wi.score = count(lower);
      auto senses = wordnet.Senses(lower, 2);
      std::string prefix;
      if (senses.empty()) {
        for (const auto& base : wordnet.BaseForms(lower)) {
          senses = wordnet.Senses(base, 2);
          if (!senses.empty()) {
            prefix = "A form of " + gtwords::ToUtf8(FoldWord(base, lang)) + ".\n";
            break;
          }
        }
      }
      for (const auto& s : senses) {
        if (!wi.meaning.empty()) wi.meaning += "\n";
        wi.meaning += "(" + s.pos + ") " + s.gloss;
      }
      if (!wi.meaning.empty()) wi.meaning = prefix + wi.meaning;
      lex.info.emplace(w, std::move(wi));
    }
    lex.minScore = 60;
  } else {
    for (const auto& w : words) {
      for (const auto& base : RomanceBases(w, lang)) {
        if (lex.offensive.count(base)) lex.offensive.insert(w);
      }
    }
    const auto englishFilter = ReadFilter(paths.englishOffensive, LanguageFor("en"));
    auto offensiveEnglish = [&](const std::string& english) {
      auto f = FoldWord(english, LanguageFor("en"));
      return !f.empty() && englishFilter.count(f);
    };
    // Direct glosses from the language -> English dictionary, then the
    // English headwords whose translation the word is.
    std::map<std::u16string, std::vector<std::string>> glosses;
    // How far a gloss's source is trusted to tell a common word: the word's
    // own entry fully, a reverse look-up less, a pass through German least.
    std::map<std::u16string, double> trust;
    for (const auto& e : ReadDictd(paths.dictIndex, paths.dictData)) {
      for (const auto& head : Phrases(e.headword)) {
        if (StartsUpper(head)) continue;
        auto w = FoldWord(head, lang);
        if (w.empty()) continue;
        auto& g = glosses[w];
        for (const auto& t : e.translations) {
          for (auto& p : Phrases(t)) {
            if (std::find(g.begin(), g.end(), p) == g.end()) g.push_back(p);
          }
        }
      }
    }
    std::map<std::u16string, std::vector<std::pair<double, std::string>>> reverse;
    for (const auto& e : ReadDictd(paths.reverseIndex, paths.reverseData)) {
      if (StartsUpper(e.headword)) continue;
      const std::string english = e.headword;
      const double c = count(HeadWord(english));
      for (const auto& t : e.translations) {
        for (const auto& p : Phrases(t)) {
          auto w = FoldWord(p, lang);
          if (w.empty()) continue;
          auto& r = reverse[w];
          if (std::none_of(r.begin(), r.end(), [&](const auto& x) { return x.second == english; })) r.emplace_back(c, english);
        }
      }
    }
    for (auto& [w, r] : reverse) {
      std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      if (glosses.count(w)) continue;
      auto& g = glosses[w];
      for (const auto& [c, english] : r) g.push_back(english);
      trust[w] = 0.8;
    }
    // Through German: word -> German words -> their first English phrases.
    {
      std::map<std::string, std::vector<std::string>> germanToEnglish;
      for (const auto& e : ReadDictd(paths.pivotEnglishIndex, paths.pivotEnglishData)) {
        auto& g = germanToEnglish[e.headword];
        for (const auto& t : e.translations) {
          if (t.rfind("see:", 0) == 0) continue;
          for (auto& p : Phrases(t)) {
            if (g.size() < 2 && std::find(g.begin(), g.end(), p) == g.end()) g.push_back(p);
          }
        }
      }
      std::map<std::u16string, std::vector<std::string>> german;  // word -> German words
      for (const auto& e : ReadDictd(paths.pivotIndex, paths.pivotData)) {
        for (const auto& head : Phrases(e.headword)) {
          if (StartsUpper(head)) continue;
          auto w = FoldWord(head, lang);
          if (w.empty()) continue;
          for (const auto& t : e.translations) {
            for (auto& p : Phrases(t)) german[w].push_back(p);
          }
        }
      }
      for (const auto& e : ReadDictd(paths.pivotReverseIndex, paths.pivotReverseData)) {
        for (const auto& t : e.translations) {
          for (const auto& p : Phrases(t)) {
            auto w = FoldWord(p, lang);
            if (!w.empty()) german[w].push_back(e.headword);
          }
        }
      }
      for (const auto& [w, gs] : german) {
        if (glosses.count(w) || !words.count(w)) continue;
        std::vector<std::string> english;
        for (const auto& de : gs) {
          auto it = germanToEnglish.find(de);
          if (it == germanToEnglish.end()) continue;
          for (const auto& p : it->second) {
            if (std::find(english.begin(), english.end(), p) == english.end()) english.push_back(p);
          }
        }
        if (!english.empty()) {
          glosses[w] = std::move(english);
          trust[w] = 0.3;
        }
      }
    }
    auto scoreOf = [&](const std::u16string& w, const std::vector<std::string>& g) {
      double best = 0;
      for (const auto& p : g) best = std::max(best, count(HeadWord(p)));
      auto t = trust.find(w);
      return best * (t == trust.end() ? 1.0 : t->second);
    };
    const std::string inEnglish = lang.code == "es" ? "En ingl\xC3\xA9s: " : "Em ingl\xC3\xAAs: ";
    const std::string formOf = lang.code == "es" ? "Forma de " : "Forma de ";
    for (const auto& w : words) {
      WordInfo wi;
      auto g = glosses.find(w);
      if (g != glosses.end() && !g->second.empty()) {
        if (std::any_of(g->second.begin(), g->second.end(), [&](const auto& p) { return offensiveEnglish(HeadWord(p)); })) {
          lex.offensive.insert(w);
        }
        wi.score = scoreOf(w, g->second);
        wi.meaning = inEnglish + JoinPhrases(g->second, 6);
      } else {
        for (const auto& base : RomanceBases(w, lang)) {
          auto b = glosses.find(base);
          if (b == glosses.end() || b->second.empty() || !words.count(base)) continue;
          if (std::any_of(b->second.begin(), b->second.end(), [&](const auto& p) { return offensiveEnglish(HeadWord(p)); })) {
            lex.offensive.insert(w);
          }
          wi.score = scoreOf(base, b->second) * 0.5;
          wi.meaning = formOf + gtwords::ToUtf8(base) + ".\n" + inEnglish + JoinPhrases(b->second, 6);
          break;
        }
      }
      if (!wi.meaning.empty()) lex.info.emplace(w, std::move(wi));
    }
    lex.minScore = 100;
  }

  // Own words: their meaning is ours and they count as everyday words.
  for (const auto& [w, meaning] : own) {
    auto& wi = lex.info[w];
    lex.ownWords.insert(w);
    if (!meaning.empty()) wi.meaning = meaning;
    wi.score = std::max(wi.score, 100000.0);
  }

  for (const auto& w : words) {
    if (!lex.offensive.count(w)) lex.list.push_back(w);
  }
  for (auto it = lex.info.begin(); it != lex.info.end();) {
    it = lex.offensive.count(it->first) ? lex.info.erase(it) : std::next(it);
  }
  Log::Info(lang.code + ": " + std::to_string(lex.list.size()) + " listed words, " +
            std::to_string(lex.info.size()) + " with a meaning or score, " +
            std::to_string(lex.offensive.size()) + " filtered");
  return lex;
}

}  // namespace gtcontent
