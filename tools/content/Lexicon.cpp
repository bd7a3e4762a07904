#include "tools/content/Lexicon.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "tools/content/Sources.h"
#include "tools/content/Spelling.h"
#include "tools/content/Thesaurus.h"
#include "platform/engine/Log.h"
#include "tools/words/WordText.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

LexiconPaths DefaultPaths(const Language& lang, const fs::path& contentData, const fs::path& share) {
  LexiconPaths p;
  p.offensive = contentData / ("offensive_" + lang.code + ".txt");
  p.englishOffensive = contentData / "offensive_en.txt";
  p.allowed = contentData / ("allowed_" + lang.code + ".txt");
  p.ownWords = contentData / ("own_words_" + lang.code + ".tsv");
  const fs::path lists = contentData / "offensive";
  p.wordCounts = contentData / "subtlex" / "index.json.gz";
  p.englishWordList = share / "dict" / "american-english";
  // Every entry of naughty-words; of cuss only the entries it rates as
  // surely profane (2): its lower ratings name ordinary words ("anda", "adult").
  p.publicOffensive.emplace_back(lists / "naughty-words" / (lang.code + ".json"), 0);
  if (lang.code == "en") {
    p.wordList = share / "dict" / "american-english";
    p.otherWordList = share / "dict" / "british-english";
    p.wordnetDir = share / "wordnet";
    p.publicOffensive.emplace_back(lists / "cuss" / "index.js", 2);
    return p;
  }
  const std::string code = lang.code == "es" ? "spa" : "por";
  p.rankedWords = contentData / "frequency" / lang.code / "commonWords.json.gz";
  p.nameLists = {contentData / "frequency" / lang.code / "firstnames.json.gz",
                 contentData / "frequency" / lang.code / "lastnames.json.gz"};
  if (lang.code == "es") {
    p.spelling = share / "hunspell" / "es_ES";
    p.thesaurus = share / "mythes" / "th_es_ES_v2.dat";
    p.publicOffensive.emplace_back(lists / "cuss" / "es.js", 2);
  } else {
    p.spelling = share / "hunspell" / "pt_BR";
    p.otherSpelling = share / "hunspell" / "pt_PT";
    p.thesaurus = share / "mythes" / "th_pt_BR.dat";
    p.otherThesaurus = share / "mythes" / "th_pt_PT_v2.dat";
    p.publicOffensive.emplace_back(lists / "cuss" / "pt.js", 2);
    p.publicOffensive.emplace_back(lists / "cuss" / "pt-pt.js", 2);
  }
  p.dictIndex = share / "dictd" / ("freedict-" + code + "-eng.index");
  p.dictData = share / "dictd" / ("freedict-" + code + "-eng.dict.dz");
  p.reverseIndex = share / "dictd" / ("freedict-eng-" + code + ".index");
  p.reverseData = share / "dictd" / ("freedict-eng-" + code + ".dict.dz");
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
bool Lexicon::IsKeptLevelWord(const std::u16string& word) const {
  const WordInfo* i = Find(word);
  return i && word.size() >= 3 && InList(word) && !IsOffensive(word) && !i->meaning.empty() && i->mainSpelling &&
         !i->rareForm && i->rank > 0 && i->rank <= kKeptMaxRank;
}

bool Lexicon::IsLevelWord(const std::u16string& word) const {
  if (word.size() < 3 || IsOffensive(word)) return false;
  const WordInfo* i = Find(word);
  if (!i || i->meaning.empty() || !i->mainSpelling || i->rareForm || i->rank <= 0) return false;
  auto limit = maxRank.find(word.size());
  if (limit == maxRank.end() || i->rank > limit->second) return false;
  return InList(word);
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

std::string JoinPhrases(const std::vector<std::string>& phrases, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < phrases.size() && i < max; ++i) {
    if (i) out += ", ";
    out += phrases[i];
  }
  return out;
}

// Folded entries of a filter list of ours (one word a line, '#' comments).
std::unordered_set<std::u16string> ReadFilter(const fs::path& path, const Language& lang) {
  std::unordered_set<std::u16string> out;
  for (const auto& line : ReadLines(path)) {
    if (line.empty() || line[0] == '#') continue;
    auto w = FoldWord(Trim(line), lang);
    if (!w.empty()) out.insert(w);
  }
  return out;
}

// Folded one-word entries of the public lists (phrases cannot be traced).
std::unordered_set<std::u16string> ReadPublicFilters(const LexiconPaths& paths, const Language& lang) {
  std::unordered_set<std::u16string> out;
  for (const auto& [path, rating] : paths.publicOffensive) {
    for (const auto& entry : ReadOffensiveList(path, rating)) {
      icu::UnicodeString lower = icu::UnicodeString::fromUTF8(entry);
      lower.toLower(icu::Locale(lang.locale.c_str()));
      std::string utf8;
      lower.toUTF8String(utf8);
      auto w = FoldWord(Trim(utf8), lang);
      if (!w.empty()) out.insert(w);
    }
  }
  return out;
}

// A WordNet sense fit for a family game: none that is vulgar, sexual or slang
// for a part of the body.
bool DecentGloss(const std::string& gloss) {
  static const char* const marks[] = {"obscene", "vulgar", "offensive", "slang for", "sexual", "genital",
                                      "derogatory", "disparaging", "slur", "copulat", "buttocks", "breast",
                                      "penis", "vagina", "testicle", "prostitut"};
  for (const char* m : marks) {
    if (gloss.find(m) != std::string::npos) return false;
  }
  return true;
}

// Spanish future subjunctive ("hablare", "tuvieren"): in the dictionaries,
// unheard of in speech.
bool FutureSubjunctive(const std::u16string& w) {
  static const std::u16string endings[] = {u"AREMOS", u"IEREMOS", u"AREIS", u"IEREIS", u"AREN",
                                           u"IEREN",  u"ARES",    u"IERES", u"ARE",   u"IERE"};
  for (const auto& e : endings) {
    if (w.size() > e.size() + 1 && w.compare(w.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// Ranks of folded words: the place of the first entry that folds to them.
void RankWords(const std::vector<std::string>& ranked, const Language& lang,
               std::unordered_map<std::u16string, int>& rank, std::vector<std::u16string>& common) {
  int place = 0;
  for (const auto& entry : ranked) {
    auto w = FoldWord(entry, lang);
    if (w.empty() || rank.count(w)) continue;
    rank.emplace(w, ++place);
    if (common.size() < 10000) common.push_back(w);
  }
}

// The English gloss line of a Spanish or Portuguese word: English phrases
// from the bilingual dictionaries, without capitalised names and without any
// phrase holding a word of the English filter.
std::string EnglishLine(const std::vector<std::string>& phrases, const std::unordered_set<std::u16string>& englishFilter,
                        const std::string& lead) {
  std::vector<std::string> kept;
  for (const auto& p : phrases) {
    if (p.empty() || StartsUpper(p)) continue;
    bool bad = false;
    std::string word;
    for (std::size_t i = 0; i <= p.size() && !bad; ++i) {
      if (i == p.size() || p[i] == ' ' || p[i] == '-') {
        if (!word.empty() && englishFilter.count(FoldWord(word, LanguageFor("en")))) bad = true;
        word.clear();
      } else {
        word += p[i];
      }
    }
    if (!bad) kept.push_back(p);
  }
  if (kept.empty()) return "";
  return lead + JoinPhrases(kept, 6);
}

// "Sinónimos: a, b, c; d, e" from the senses of a thesaurus entry, leaving out
// vulgar senses, filtered synonyms and synonyms that are not spelled right
// (the thesaurus has a few words run together: "causarestranheza"); "" when
// nothing is left.
template <typename Fold, typename Spelled>
std::string SynonymLine(const std::vector<Thesaurus::Sense>& senses, const Lexicon& lex, const std::string& lead,
                        const std::u16string& self, Fold&& fold, Spelled&& spelled) {
  std::string out;
  std::size_t used = 0;
  std::set<std::string> seen;
  for (const auto& s : senses) {
    if (s.vulgar || used >= 2) continue;
    if (std::any_of(s.synonyms.begin(), s.synonyms.end(), [&](const auto& x) { return lex.IsOffensive(fold(x)); })) continue;
    std::string part;
    std::size_t n = 0;
    for (const auto& x : s.synonyms) {
      if (n >= 4 || !seen.insert(x).second || fold(x) == self || !spelled(x)) continue;
      if (!part.empty()) part += ", ";
      part += x;
      ++n;
    }
    if (part.empty()) continue;
    if (!out.empty()) out += "; ";
    out += part;
    ++used;
  }
  return out.empty() ? "" : lead + out;
}

}  // namespace

namespace {

// The filter of a language: our own list and the public lists, less the
// harmless words of the allow-list.
void LoadFilters(Lexicon& lex, const LexiconPaths& paths) {
  const Language& lang = *lex.lang;
  lex.publicOffensive = ReadPublicFilters(paths, lang);
  lex.allowed = ReadFilter(paths.allowed, lang);
  lex.offensive = ReadFilter(paths.offensive, lang);
  lex.offensive.insert(lex.publicOffensive.begin(), lex.publicOffensive.end());
  for (const auto& w : lex.allowed) lex.offensive.erase(w);
}

std::map<std::u16string, std::string> ReadOwnWords(const fs::path& path, const Language& lang) {
  std::map<std::u16string, std::string> own;
  for (const auto& line : ReadLines(path)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    auto w = FoldWord(Trim(line.substr(0, tab)), lang);
    if (!w.empty()) own[w] = Trim(line.substr(tab + 1));
  }
  return own;
}

void BuildEnglish(Lexicon& lex, const LexiconPaths& paths, std::set<std::u16string>& words) {
  const Language& lang = *lex.lang;
  // The word list: 2 to 7 letters, no proper nouns or abbreviations.
  const auto raw = ReadLines(paths.wordList);
  if (raw.empty()) throw std::runtime_error("word list missing or empty: " + paths.wordList.string());
  std::set<std::u16string> american;
  for (const auto& line : raw) {
    // "didn't" leaves the piece "didn" in the counts: not a word of its own.
    if (line.size() > 3 && line.compare(line.size() - 3, 3, "n't") == 0) {
      lex.setAside.insert(FoldWord(line.substr(0, line.size() - 2), lang));
    }
    if (StartsUpper(line)) continue;
    auto w = FoldWord(line, lang);
    if (w.size() < 2 || w.size() > 7) continue;
    american.insert(w);
    words.insert(std::move(w));
  }
  // British spellings ("colour") are accepted too; levels keep the American ones.
  for (const auto& line : ReadLines(paths.otherWordList)) {
    if (StartsUpper(line)) continue;
    auto w = FoldWord(line, lang);
    if (w.size() >= 2 && w.size() <= 7) words.insert(std::move(w));
  }
  const auto counts = ReadWordCounts(paths.wordCounts);
  std::vector<std::pair<std::int64_t, std::string>> byCount;
  for (const auto& [w, c] : counts) byCount.emplace_back(c, w);
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  std::vector<std::string> ranked;
  for (const auto& [c, w] : byCount) ranked.push_back(w);
  std::unordered_map<std::u16string, int> rank;
  RankWords(ranked, lang, rank, lex.common);
  auto count = [&](const std::string& english) -> double {
    auto it = counts.find(english);
    return it == counts.end() ? 0.0 : static_cast<double>(it->second);
  };

  WordNet wordnet;
  wordnet.Load(paths.wordnetDir);
  // The filter also catches the inflected forms of a filtered word.
  for (const auto& w : words) {
    if (lex.allowed.count(w)) continue;
    for (const auto& base : wordnet.BaseForms(Lower(w))) {
      if (lex.offensive.count(FoldWord(base, lang))) lex.offensive.insert(w);
    }
  }
  for (const auto& w : words) {
    const std::string lower = Lower(w);
    WordInfo wi;
    wi.score = count(lower);
    wi.mainSpelling = american.count(w) != 0;
    if (auto r = rank.find(w); r != rank.end()) wi.rank = r->second;
    auto decent = [&](const std::string& lemma) {
      auto senses = wordnet.Senses(lemma, 4);
      senses.erase(std::remove_if(senses.begin(), senses.end(), [](const auto& s) { return !DecentGloss(s.gloss); }), senses.end());
      if (senses.size() > 2) senses.resize(2);
      return senses;
    };
    auto senses = decent(lower);
    std::string prefix;
    if (senses.empty()) {
      for (const auto& base : wordnet.BaseForms(lower)) {
        senses = decent(base);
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
    wi.native = !wi.meaning.empty();
    lex.info.emplace(w, std::move(wi));
  }
}

// English phrases for the words of a language, from its bilingual
// dictionaries: the word's own entry first, else the English headwords whose
// translation it is (most used English word first).
std::unordered_map<std::u16string, std::vector<std::string>> EnglishGlosses(const LexiconPaths& paths, const Language& lang) {
  std::unordered_map<std::u16string, std::vector<std::string>> glosses;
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
  std::unordered_map<std::u16string, std::vector<std::string>> reverse;
  for (const auto& e : ReadDictd(paths.reverseIndex, paths.reverseData)) {
    if (StartsUpper(e.headword)) continue;
    for (const auto& t : e.translations) {
      for (const auto& p : Phrases(t)) {
        auto w = FoldWord(p, lang);
        if (w.empty()) continue;
        auto& r = reverse[w];
        if (std::find(r.begin(), r.end(), e.headword) == r.end()) r.push_back(e.headword);
      }
    }
  }
  for (auto& [w, r] : reverse) {
    if (!glosses.count(w)) glosses[w] = std::move(r);
  }
  return glosses;
}

// Writes the meanings of Spanish and Portuguese words. Each thread has one of
// its own: it keeps its own caches and spelling dictionaries; everything else
// it reads is shared and no longer changes.
class MeaningWriter {
 public:
  MeaningWriter(const Lexicon& lex, const SpellingDictionary& main, const SpellingDictionary& other,
                const Thesaurus& thesaurus, const Thesaurus& otherThesaurus,
                const std::unordered_map<std::u16string, std::vector<std::string>>& glosses,
                const std::unordered_set<std::u16string>& englishFilter)
      : lex_(lex), main_(main), other_(other), thesaurus_(thesaurus), otherThesaurus_(otherThesaurus),
        glosses_(glosses), englishFilter_(englishFilter), spanish_(lex.lang->code == "es") {}

  // Folded spellings, each folded once: the same words come back as bases
  // and synonyms of many others.
  const std::u16string& Fold(const std::string& spelling) {
    auto it = folded_.find(spelling);
    if (it == folded_.end()) it = folded_.emplace(spelling, FoldWord(spelling, *lex_.lang)).first;
    return it->second;
  }

  // Whether every word of a synonym ("sem dúvida", "bem-estar") is spelled
  // right, each synonym checked once.
  bool Spelled(const std::string& synonym) {
    auto it = spelled_.find(synonym);
    if (it != spelled_.end()) return it->second;
    bool ok = true;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= synonym.size() && ok; ++i) {
      if (i == synonym.size() || synonym[i] == ' ' || synonym[i] == '-') {
        const std::string piece = synonym.substr(start, i - start);
        if (!piece.empty()) ok = main_.Accepts(piece) || other_.Accepts(piece);
        start = i + 1;
      }
    }
    return spelled_.emplace(synonym, ok).first->second;
  }

  std::string Synonyms(const std::string& spelling) {
    const std::string lead = spanish_ ? "Sin\xC3\xB3nimos: " : "Sin\xC3\xB4nimos: ";
    const std::u16string self = Fold(spelling);
    auto fold = [this](const std::string& x) -> const std::u16string& { return Fold(x); };
    auto spelled = [this](const std::string& x) { return Spelled(x); };
    for (const Thesaurus* t : {&thesaurus_, &otherThesaurus_}) {
      if (const auto senses = t->Find(spelling); !senses.empty()) {
        auto line = SynonymLine(senses, lex_, lead, self, fold, spelled);
        if (!line.empty()) return line;
      }
    }
    return "";
  }

  std::string English(const std::u16string& w) const {
    auto g = glosses_.find(w);
    return g == glosses_.end() ? "" : EnglishLine(g->second, englishFilter_, lex_.englishLine);
  }

  // The meaning of a word from its spellings (most used first) and its base
  // words: synonyms first, then the English line; through the base word
  // ("Forma de TENER." and the base's meanings) for what the word lacks.
  // `nativeFound` tells whether synonyms in the language itself were found.
  std::string Meaning(const std::u16string& w, const std::vector<std::string>& spellings,
                      const std::vector<std::string>& bases, bool& nativeFound) {
    std::string native, formOf, englishText = English(w);
    for (const auto& s : spellings) {
      native = Synonyms(s);
      if (!native.empty()) break;
    }
    if (native.empty() || englishText.empty()) {
      for (const auto& b : bases) {
        const std::u16string fb = Fold(b);
        if (fb.empty() || fb == w || lex_.offensive.count(fb)) continue;
        const std::string n = native.empty() ? Synonyms(b) : native;
        const std::string e = englishText.empty() ? English(fb) : englishText;
        if (n.empty() && e.empty()) continue;
        if (native.empty() && !n.empty()) formOf = "Forma de " + gtwords::ToUtf8(fb) + ".\n";
        native = n;
        englishText = e;
        break;
      }
    }
    nativeFound = !native.empty();
    std::string meaning = formOf + native;
    if (!englishText.empty()) meaning += (meaning.empty() ? "" : "\n") + englishText;
    return meaning;
  }

 private:
  const Lexicon& lex_;
  const SpellingDictionary& main_;
  const SpellingDictionary& other_;
  const Thesaurus& thesaurus_;
  const Thesaurus& otherThesaurus_;
  const std::unordered_map<std::u16string, std::vector<std::string>>& glosses_;
  const std::unordered_set<std::u16string>& englishFilter_;
  const bool spanish_;
  std::unordered_map<std::string, std::u16string> folded_;
  std::unordered_map<std::string, bool> spelled_;
};

void BuildRomance(Lexicon& lex, const LexiconPaths& paths, std::set<std::u16string>& words) {
  const Language& lang = *lex.lang;
  const bool spanish = lang.code == "es";
  SpellingDictionary main, other;
  {
    auto otherOpened = std::async(std::launch::async, [&] {
      if (!paths.otherSpelling.empty()) other.Open(paths.otherSpelling);
    });
    main.Open(paths.spelling);
    otherOpened.get();
  }
  // Finding base words is the slowest step, so it is shared out among up to
  // three threads, each with dictionaries of its own (hunspell is not
  // thread-safe: some 43 MB a thread for Portuguese); these load meanwhile.
  // More threads gained nothing measurable beside the forms listing and the
  // other languages, and cost a set of dictionaries each.
  struct Spellers {
    SpellingDictionary main, other;
  };
  const std::size_t stemThreads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 3);
  std::vector<std::future<std::unique_ptr<Spellers>>> moreSpellers;
  for (std::size_t t = 1; t < stemThreads; ++t) {
    moreSpellers.push_back(std::async(std::launch::async, [&paths] {
      auto s = std::make_unique<Spellers>();
      s->main.Open(paths.spelling);
      if (!paths.otherSpelling.empty()) s->other.Open(paths.otherSpelling);
      return s;
    }));
  }

  // Files read meanwhile: the thesauri and the bilingual dictionaries.
  auto thesauri = std::async(std::launch::async, [&paths] {
    auto t = std::make_unique<std::pair<Thesaurus, Thesaurus>>();
    t->first.Load(paths.thesaurus);
    if (!paths.otherThesaurus.empty()) t->second.Load(paths.otherThesaurus);
    return t;
  });
  auto glossesRead = std::async(std::launch::async, [&paths, &lang] { return EnglishGlosses(paths, lang); });
  // The frequency list's words are checked against the dictionaries while
  // the forms are listed (listing reads only files, so the dictionaries are
  // free): which dictionary spells each entry, and whether one of the most
  // used knows it only with a capital ("Londres") or only in capitals
  // ("ONU"), which makes it a name or an abbreviation.
  const auto ranked = ReadRankedWords(paths.rankedWords);
  struct RankedCheck {
    bool inMain = false, inOther = false, capitalOnly = false;
  };
  auto rankedChecks = std::async(std::launch::async, [&] {
    std::vector<RankedCheck> checks(ranked.size());
    const icu::Locale locale(lang.locale.c_str());
    for (std::size_t k = 0; k < ranked.size(); ++k) {
      checks[k].inMain = main.Accepts(ranked[k]);
      checks[k].inOther = !checks[k].inMain && other.Accepts(ranked[k]);
      if (k >= 20000) continue;
      icu::UnicodeString title = icu::UnicodeString::fromUTF8(ranked[k]);
      icu::UnicodeString upper(title);
      upper.toUpper(locale);
      title.replace(0, 1, icu::UnicodeString(title, 0, 1).toUpper(locale));
      std::string capital, capitals;
      title.toUTF8String(capital);
      upper.toUTF8String(capitals);
      checks[k].capitalOnly = main.Accepts(capital) || other.Accepts(capital) || main.Accepts(capitals) || other.Accepts(capitals);
    }
    return checks;
  });

  // Every spelling (lower case, accents kept) of each folded word, and which
  // folded words the main dictionary spells.
  std::unordered_map<std::u16string, std::vector<std::string>> spellings;
  std::unordered_set<std::u16string> mainWords;
  // Folded spellings, each folded once: the same words come back as bases
  // and synonyms of many others.
  std::unordered_map<std::string, std::u16string> foldedCache;
  auto fold = [&](const std::string& spelling) -> const std::u16string& {
    auto it = foldedCache.find(spelling);
    if (it == foldedCache.end()) it = foldedCache.emplace(spelling, FoldWord(spelling, lang)).first;
    return it->second;
  };
  auto add = [&](const std::string& form, bool isMain) {
    if (StartsUpper(form)) return;
    auto w = FoldWord(form, lang);
    if (w.size() < 2 || w.size() > 7) return;
    auto& s = spellings[w];
    if (std::find(s.begin(), s.end(), form) == s.end()) s.push_back(form);
    if (isMain) mainWords.insert(w);
    words.insert(std::move(w));
  };
  // The second dictionary's forms are listed meanwhile on another thread.
  auto otherForms = std::async(std::launch::async, [&] { return other.IsOpen() ? other.Forms(7) : std::vector<std::string>{}; });
  for (const auto& f : main.Forms(7)) add(f, true);
  for (const auto& f : otherForms.get()) add(f, false);
  // Words of everyday speech that the dictionaries accept although no
  // dictionary entry lists them as a form ("pra", prefixed words).
  const auto checks = rankedChecks.get();
  if (words.empty() && ranked.empty()) throw std::runtime_error(lang.code + ": no spelling dictionary and no word list");
  std::unordered_map<std::u16string, int> rank;
  RankWords(ranked, lang, rank, lex.common);
  std::unordered_map<std::string, int> spellingRank;
  for (std::size_t k = 0; k < ranked.size(); ++k) spellingRank.emplace(ranked[k], static_cast<int>(k) + 1);
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    if (checks[k].inMain || checks[k].inOther) add(ranked[k], checks[k].inMain);
  }
  // Most used words that the dictionaries know only with a capital are
  // names of places and people ("Londres"), or only in capitals are
  // abbreviations ("ONU", "DVD"): the report sets them aside.
  for (std::size_t k = 0; k < ranked.size() && k < 20000; ++k) {
    const auto w = FoldWord(ranked[k], lang);
    if (!w.empty() && !words.count(w) && checks[k].capitalOnly) lex.setAside.insert(w);
  }
  // The most used spelling of a word first.
  for (auto& [w, s] : spellings) {
    std::stable_sort(s.begin(), s.end(), [&](const std::string& a, const std::string& b) {
      auto ra = spellingRank.find(a), rb = spellingRank.find(b);
      const int x = ra == spellingRank.end() ? 1 << 30 : ra->second, y = rb == spellingRank.end() ? 1 << 30 : rb->second;
      return x < y;
    });
  }

  // The base words of each form, through hunspell's own stemming.
  const std::vector<std::u16string> wordOrder(words.begin(), words.end());
  std::vector<std::vector<std::string>> baseOf(wordOrder.size());
  auto stemRange = [&](const SpellingDictionary& m, const SpellingDictionary& o, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      auto& out = baseOf[k];
      for (const auto& s : spellings.at(wordOrder[k])) {
        for (const auto* dict : {&m, &o}) {
          for (auto& b : dict->BaseWords(s)) {
            if (b != s && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(std::move(b));
          }
        }
      }
    }
  };
  std::vector<std::unique_ptr<Spellers>> spellers;
  for (auto& f : moreSpellers) spellers.push_back(f.get());
  const std::size_t share = (wordOrder.size() + stemThreads - 1) / stemThreads;
  auto from = [&](std::size_t t) { return std::min(wordOrder.size(), t * share); };
  {
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < stemThreads; ++t) {
      workers.emplace_back([&, t] { stemRange(spellers[t - 1]->main, spellers[t - 1]->other, from(t), from(t + 1)); });
    }
    stemRange(main, other, from(0), from(1));
    for (auto& w : workers) w.join();
  }
  // The most used base word first: "casas" is a form of "casa" before "casar".
  auto rankOf = [&](const std::string& spelling) {
    auto r = rank.find(fold(spelling));
    return r == rank.end() ? 1 << 30 : r->second;
  };
  for (auto& b : baseOf) {
    std::stable_sort(b.begin(), b.end(), [&](const auto& x, const auto& y) { return rankOf(x) < rankOf(y); });
  }
  // A form of filtered words only is filtered too ("culos"); a form that is
  // also a form of a harmless word is not ("mato" of "matar").
  for (std::size_t k = 0; k < wordOrder.size(); ++k) {
    const auto& w = wordOrder[k];
    const auto& b = baseOf[k];
    if (b.empty() || lex.allowed.count(w)) continue;
    if (std::all_of(b.begin(), b.end(), [&](const std::string& x) { return lex.offensive.count(fold(x)) != 0; })) {
      lex.offensive.insert(w);
    }
  }

  const auto thesauriRead = thesauri.get();
  const Thesaurus& thesaurus = thesauriRead->first;
  const Thesaurus& otherThesaurus = thesauriRead->second;
  const auto glosses = glossesRead.get();
  const auto englishFilter = ReadFilter(paths.englishOffensive, LanguageFor("en"));
  lex.englishLine = spanish ? "En ingl\xC3\xA9s: " : "Em ingl\xC3\xAAs: ";

  // Every word's rank and meaning, on the same threads as the base words;
  // each thread frees its own dictionaries when it is done.
  std::vector<WordInfo> infos(wordOrder.size());
  auto describeRange = [&](const SpellingDictionary& m, const SpellingDictionary& o, std::size_t first, std::size_t last) {
    MeaningWriter writer(lex, m, o, thesaurus, otherThesaurus, glosses, englishFilter);
    for (std::size_t k = first; k < last; ++k) {
      const auto& w = wordOrder[k];
      WordInfo& wi = infos[k];
      if (auto r = rank.find(w); r != rank.end()) {
        wi.rank = r->second;
        wi.score = 1e8 / r->second;
      }
      wi.mainSpelling = mainWords.count(w) != 0;
      wi.rareForm = spanish && FutureSubjunctive(w) && (wi.rank == 0 || wi.rank > 3000);
      wi.meaning = writer.Meaning(w, spellings.at(w), baseOf[k], wi.native);
    }
  };
  {
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < stemThreads; ++t) {
      workers.emplace_back([&, t] {
        describeRange(spellers[t - 1]->main, spellers[t - 1]->other, from(t), from(t + 1));
        spellers[t - 1].reset();
      });
    }
    describeRange(main, other, from(0), from(1));
    for (auto& w : workers) w.join();
  }
  for (std::size_t k = 0; k < wordOrder.size(); ++k) lex.info.emplace(wordOrder[k], std::move(infos[k]));
}


}  // namespace

Lexicon BuildLexicon(const Language& lang, const LexiconPaths& paths) {
  // The spoken-English counts (a large JSON file) are read meanwhile; the
  // report takes its names from them.
  auto countsRead = std::async(std::launch::async, [&paths] { return ReadWordCounts(paths.wordCounts); });
  Lexicon lex;
  lex.lang = &lang;
  LoadFilters(lex, paths);
  std::set<std::u16string> words;
  if (lang.code == "en") BuildEnglish(lex, paths, words);
  else BuildRomance(lex, paths, words);

  // Own words: short everyday words the dictionaries lack; their meaning is
  // ours and they count as everyday words.
  for (const auto& [w, meaning] : ReadOwnWords(paths.ownWords, lang)) {
    if (w.size() <= 7) words.insert(w);
    const bool known = lex.info.count(w) != 0;
    auto& wi = lex.info[w];
    lex.ownWords.insert(w);
    if (!meaning.empty()) {
      wi.meaning = meaning;
      wi.native = true;
    }
    wi.score = std::max(wi.score, 100000.0);
    if (wi.rank == 0) wi.rank = 1;
    // Spanish and Portuguese level words are words of the main spelling
    // dictionary: an own word that it lacks (colloquial "peli", "peraí") is
    // accepted when traced but never a level word.
    if (lang.code == "en") wi.mainSpelling = true;
    else if (!known) wi.mainSpelling = false;
    wi.rareForm = false;
  }
  // Names and English words among the most used words, for the report.
  for (const auto& [word, count] : countsRead.get()) {
    if (StartsUpper(word)) lex.setAside.insert(FoldWord(word, lang));
  }
  for (const auto& path : paths.nameLists) {
    for (const auto& name : ReadRankedWords(path)) lex.setAside.insert(FoldWord(name, lang));
  }
  if (lang.code != "en") {
    for (const auto& line : ReadLines(paths.englishWordList)) {
      // Lower-case entries are English words; the others English names
      // and abbreviations ("Nate", "CEO") that subtitles carry over.
      lex.setAside.insert(FoldWord(line, lang));
    }
  }
  // A word the language accepts is never set aside.
  for (const auto& w : words) lex.setAside.erase(w);
  lex.setAside.erase(std::u16string());

  // The longer the word, the further down the frequency list a level word may be.
  lex.maxRank = {{2, 10000}, {3, 10000}, {4, 10000}, {5, 12000}, {6, 15000}, {7, 18000}};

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
