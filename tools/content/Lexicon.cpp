#include "tools/content/Lexicon.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "tools/content/Morphology.h"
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
  p.informalWords = contentData / ("informal_" + lang.code + ".tsv");
  p.notLevelWords = contentData / ("not_level_" + lang.code + ".txt");
  p.notSynonyms = contentData / ("not_synonym_" + lang.code + ".txt");
  p.englishCorrections = contentData / ("english_" + lang.code + ".tsv");
  p.firstSenses = contentData / "first_senses_en.tsv";
  const fs::path lists = contentData / "offensive";
  p.wordCounts = contentData / "subtlex" / "index.json.gz";
  p.englishWordList = share / "dict" / "american-english";
  p.wordnetDir = share / "wordnet";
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
    p.morphTool = "/usr/bin/lt-proc";
    // The Spanish-Catalan pair's analyser knows far more Spanish nouns
    // (PELO, JUGADA) than the English pair's, which reads them as verb forms.
    p.morphAnalyser = share / "apertium" / "apertium-spa-cat" / "spa-cat.automorf.bin";
    p.morphBilingual = share / "apertium" / "apertium-eng-spa" / "spa-eng.autobil.bin";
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
  return i && word.size() >= 3 && InList(word) && !IsOffensive(word) && !notLevel.count(word) && !i->meaning.empty() && i->mainSpelling &&
         !i->rareForm && i->rank > 0 && i->rank <= kKeptMaxRank;
}

bool Lexicon::IsLevelWord(const std::u16string& word) const {
  if (word.size() < 3 || IsOffensive(word) || notLevel.count(word)) return false;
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

std::string TrimPhrase(const std::string& s) {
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
  out = TrimPhrase(out);
  if (out.find_first_of("\"{}[]:=") != std::string::npos) return "";
  // A cross-reference is "see also ..." or "see under ...": "see", "seem",
  // "seek" and "see off" are translations (VER is "see").
  if (out.rfind("Synonym", 0) == 0 || out.rfind("Note", 0) == 0 || out.rfind("see also", 0) == 0 || out.rfind("see under", 0) == 0) return "";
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
    auto w = FoldWord(TrimPhrase(line), lang);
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
      auto w = FoldWord(TrimPhrase(utf8), lang);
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
// A word of an English phrase that the dictionary ran together ("leavebehind",
// "givebirthto"): split into the fewest words of the English word list, or
// kept as it is when it is a word itself or cannot be split. Among splits
// into as few words, the one whose least used word is used most ("tell a
// lie", not "tel la lie"), by the spoken-English counts; a split with a word
// hardly used ("gram mop hone") is none, and the word is kept.
std::string SplitRunTogether(const std::string& word, const std::unordered_set<std::string>& english,
                             const std::unordered_map<std::string, std::int64_t>& counts) {
  if (english.empty() || word.size() < 5 || english.count(word)) return word;
  const std::size_t n = word.size();
  auto used = [&](const std::string& piece) {
    auto it = counts.find(piece);
    return it == counts.end() ? std::int64_t{0} : it->second;
  };
  std::vector<int> pieces(n + 1, 1 << 20), from(n + 1, -1);
  // The use of the least used word of the best split of each prefix.
  std::vector<std::int64_t> least(n + 1, -1);
  pieces[0] = 0;
  least[0] = std::numeric_limits<std::int64_t>::max();
  for (std::size_t end = 1; end <= n; ++end) {
    for (std::size_t start = 0; start < end; ++start) {
      const std::size_t len = end - start;
      if (pieces[start] >= (1 << 20) || (len < 2 && word[start] != 'a')) continue;
      const std::string piece = word.substr(start, len);
      if (!english.count(piece)) continue;
      const std::int64_t l = std::min(least[start], used(piece));
      if (pieces[start] + 1 < pieces[end] || (pieces[start] + 1 == pieces[end] && l > least[end])) {
        pieces[end] = pieces[start] + 1;
        least[end] = l;
        from[end] = static_cast<int>(start);
      }
    }
  }
  constexpr std::int64_t kSplitWordUse = 100;
  if (from[n] < 0 || (!counts.empty() && least[n] < kSplitWordUse)) return word;
  std::vector<std::string> parts;
  for (std::size_t end = n; end > 0; end = static_cast<std::size_t>(from[end])) parts.push_back(word.substr(static_cast<std::size_t>(from[end]), end - static_cast<std::size_t>(from[end])));
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : " ") + *it;
  return out;
}

std::string RepairPhrase(const std::string& phrase, const std::unordered_set<std::string>& english,
                         const std::unordered_map<std::string, std::int64_t>& counts) {
  std::string out, word;
  for (std::size_t i = 0; i <= phrase.size(); ++i) {
    if (i == phrase.size() || phrase[i] == ' ') {
      out += (out.empty() ? "" : " ") + SplitRunTogether(word, english, counts);
      word.clear();
    } else {
      word += phrase[i];
    }
  }
  return out;
}

// A dictionary's typo in an English phrase ("strech"): a word of plain
// letters that the English word lists lack becomes the most used English
// word one letter away ("stretch"); a phrase with a word that cannot be
// mended so is dropped (""). Words with other characters are kept.
std::string MendTypos(const std::string& phrase, const std::unordered_set<std::string>& english,
                      const std::unordered_map<std::string, std::int64_t>& counts) {
  if (english.empty()) return phrase;
  auto mend = [&](const std::string& word) -> std::string {
    if (word.size() < 3 || english.count(word) || word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) return word;
    std::string best;
    std::int64_t bestCount = -1;
    auto consider = [&](const std::string& c) {
      if (!english.count(c)) return;
      auto it = counts.find(c);
      const std::int64_t n = it == counts.end() ? 0 : it->second;
      if (n > bestCount || (n == bestCount && c < best)) {
        best = c;
        bestCount = n;
      }
    };
    for (std::size_t i = 0; i <= word.size(); ++i) {
      for (char c = 'a'; c <= 'z'; ++c) {
        consider(word.substr(0, i) + c + word.substr(i));                        // a letter left out
        if (i < word.size()) consider(word.substr(0, i) + c + word.substr(i + 1));  // a wrong letter
      }
      if (i < word.size()) consider(word.substr(0, i) + word.substr(i + 1));  // a letter too many
      if (i + 1 < word.size()) {
        std::string swapped = word;
        std::swap(swapped[i], swapped[i + 1]);
        consider(swapped);
      }
    }
    return best;
  };
  std::string out, word;
  for (std::size_t i = 0; i <= phrase.size(); ++i) {
    if (i == phrase.size() || phrase[i] == ' ' || phrase[i] == '-') {
      const std::string mended = mend(word);
      if (mended.empty()) return "";
      out += mended;
      if (i < phrase.size()) out += phrase[i];
      word.clear();
    } else {
      word += phrase[i];
    }
  }
  return out;
}

// Whether an English word is the cognate of a Spanish or Portuguese one
// (DESERTO "desert", ACESSO "access"): spelled within a third of its
// letters of it, accents and case aside. `loose`: within a third of the
// longer word's letters (PROMOÇÃO "promotion").
bool Cognate(const std::u16string& folded, const std::string& english, bool loose = false) {
  std::string w;
  for (char16_t c : folded) {
    if (c >= u'A' && c <= u'Z') w += static_cast<char>(c - u'A' + 'a');
    else if (c == u'\u00D1') w += 'n';
    else if (c == u'\u00C7') w += 'c';
    else return false;
  }
  if (w.size() < 4 || english.size() < 4 || english.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) return false;
  std::vector<std::size_t> row(english.size() + 1);
  for (std::size_t j = 0; j <= english.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= w.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= english.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (w[i - 1] == english[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[english.size()] <= std::max<std::size_t>(1, (loose ? std::max(w.size(), english.size()) : w.size()) / 3);
}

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
    auto w = FoldWord(TrimPhrase(line.substr(0, tab)), lang);
    if (!w.empty()) own[w] = TrimPhrase(line.substr(tab + 1));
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
  std::unordered_map<std::string, std::string> firstSense;
  for (const auto& line : ReadLines(paths.firstSenses)) {
    const auto tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    firstSense[TrimPhrase(line.substr(0, tab))] = TrimPhrase(line.substr(tab + 1));
  }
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
    // A verb form (PUTTING, FILED, and the irregular DID, TAUGHT) explained
    // through its base shows only the base's verb senses: "putting" is no
    // option to sell a stock, "did" no uproarious party.
    const bool verbForm = (lower.size() > 4 && lower.compare(lower.size() - 3, 3, "ing") == 0) ||
                          (lower.size() > 3 && lower.compare(lower.size() - 2, 2, "ed") == 0) || wordnet.IrregularVerbForm(lower);
    // `only`: the part of speech a form explained through its base keeps,
    // where the base has senses of it ("" for all); `noModifier`: a form
    // ending in -s (SEARS) is a plural or a verb's, no adjective or adverb,
    auto decent = [&](const std::string& lemma, const std::string& only, bool noModifier = false) {
      auto senses = wordnet.Senses(lemma, only.empty() && !noModifier ? 4 : 8);
      // Where the base has senses of another kind (OTHERS keeps OTHER's).
      auto modifier = [](const WordNet::Sense& s) { return s.pos == "adjective" || s.pos == "adverb"; };
      if (noModifier && !std::all_of(senses.begin(), senses.end(), modifier)) {
        senses.erase(std::remove_if(senses.begin(), senses.end(), modifier), senses.end());
      }
      if (!only.empty() && std::any_of(senses.begin(), senses.end(), [&](const auto& s) { return s.pos == only; })) {
        senses.erase(std::remove_if(senses.begin(), senses.end(), [&](const auto& s) { return s.pos != only; }), senses.end());
      }
      senses.erase(std::remove_if(senses.begin(), senses.end(), [](const auto& s) { return !DecentGloss(s.gloss); }), senses.end());
      // The sense a casual player means first, where WordNet's first is
      // another (WHALE "a very large person").
      if (auto f = firstSense.find(lemma); f != firstSense.end()) {
        auto all = wordnet.Senses(lemma, 12);
        auto hit = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.gloss.find(f->second) != std::string::npos && DecentGloss(s.gloss); });
        if (hit != all.end()) {
          const auto chosen = *hit;
          senses.erase(std::remove_if(senses.begin(), senses.end(), [&](const auto& s) { return s.gloss == chosen.gloss; }), senses.end());
          senses.insert(senses.begin(), chosen);
        }
      }
      if (senses.size() > 2) senses.resize(2);
      return senses;
    };
    auto senses = decent(lower, "");
    std::string prefix;
    // An inflected form whose own senses nobody tagged (NEEDS "in such a
    // manner as could not be otherwise") is explained through its base.
    const auto bases = wordnet.BaseForms(lower);
    if (!senses.empty() && !bases.empty() && wordnet.TaggedCount(lower) == 0 && wordnet.TaggedCount(bases.front()) > 0) senses.clear();
    // A verb's form whose own senses are no verb's, where the verb is far
    // more used (HANDLED "having a handle"): the verb's past it is.
    auto isVerb = [](const WordNet::Sense& s) { return s.pos == "verb"; };
    if (verbForm && !senses.empty() && !bases.empty() && std::none_of(senses.begin(), senses.end(), isVerb) &&
        wordnet.TaggedCount(bases.front()) > 4 * std::max(1, wordnet.TaggedCount(lower))) {
      const auto baseSenses = wordnet.Senses(bases.front(), 8);
      if (std::any_of(baseSenses.begin(), baseSenses.end(), isVerb)) senses.clear();
    }
    if (senses.empty()) {
      for (const auto& base : wordnet.BaseForms(lower)) {
        // A comparative or superlative (CLOSEST, BIGGER) is a form of the
        // adjective only: its base's adjective senses.
        const bool graded = ((lower.size() > 4 && lower.compare(lower.size() - 3, 3, "est") == 0) ||
                             (lower.size() > 3 && lower.compare(lower.size() - 2, 2, "er") == 0)) &&
                            base.size() >= 2 && lower.compare(0, base.size() - 1, base, 0, base.size() - 1) == 0;
        const bool plural = lower.size() > 3 && lower.back() == 's' && lower[lower.size() - 2] != 's' && base.size() < lower.size();
        senses = decent(base, verbForm ? "verb" : graded ? "adjective" : "", plural);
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
    if (wi.rank > 0) {
      wi.why = senses.empty() ? "WordNet knows neither the word nor a base of it. "
               : prefix.empty() ? "WordNet: the first decent senses of \"" + lower + "\"" + (firstSense.count(lower) ? ", the common one put first. " : ". ")
                                : "WordNet: through its base word (" + prefix.substr(10, prefix.size() - 12) + "). ";
    }
    if (!wi.meaning.empty()) wi.meaning = prefix + wi.meaning;
    wi.native = !wi.meaning.empty();
    lex.info.emplace(w, std::move(wi));
  }
}

// The base words hunspell finds for a word's spellings.
struct Stems {
  std::vector<std::string> all;      // of every spelling, the most used base first
  std::vector<std::string> reading;  // of the most used spelling only, the same order
  bool readingIsRoot = false;        // the most used spelling is a dictionary word of its own
};

// The words of English glosses, for comparing senses: lower case, without
// the little words every gloss has, the particles of phrasal verbs and the
// everyday verbs of many senses ("see" a friend is to visit, "see" a thing to
// find), a plural's "s" dropped.
std::unordered_set<std::string> GlossWords(const std::vector<std::string>& phrases) {
  static const std::unordered_set<std::string> little = {"a", "an", "the", "to", "of", "be", "in", "on", "at", "for",
                                                         "with", "by", "or", "and", "as", "up", "out", "off", "one",
                                                         "someone", "something", "oneself", "get", "make", "do", "have",
                                                         "give", "take", "put", "set", "go", "come", "turn", "cause", "see",
                                                         "thing", "person", "way", "state", "act", "not", "from", "into",
                                                         // The particles of phrasal verbs: "take away" and
                                                         // "go away" share no sense.
                                                         "away", "back", "down", "over", "around", "round", "about",
                                                         "through", "along", "across", "forth", "upon", "onto", "apart",
                                                         "aside"};
  std::unordered_set<std::string> out;
  for (const auto& p : phrases) {
    std::string word, whole;
    bool any = false;
    for (std::size_t i = 0; i <= p.size(); ++i) {
      const char c = i < p.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(p[i]))) : ' ';
      if (c >= 'a' && c <= 'z') {
        word += c;
        continue;
      }
      if (word.size() > 3 && word.back() == 's') word.pop_back();
      if (!word.empty() && !little.count(word)) {
        out.insert(word);
        any = true;
      }
      if (!word.empty()) whole += (whole.empty() ? "" : " ") + word;
      word.clear();
    }
    // A phrase of little words only ("take away", "go out") ties as a whole.
    if (!any && whole.find(' ') != std::string::npos) out.insert(whole);
  }
  return out;
}

// An English ordinal ("first", "fourth", "twentieth"), as a whole phrase.
bool EnglishOrdinal(const std::string& phrase) {
  static const std::unordered_set<std::string> ordinals = {"first",  "second",   "third",   "fourth",  "fifth",     "sixth",
                                                           "seventh", "eighth",  "ninth",   "tenth",   "eleventh",  "twelfth",
                                                           "hundredth", "thousandth", "millionth"};
  if (ordinals.count(phrase)) return true;
  auto ends = [&](const std::string& tail) { return phrase.size() > tail.size() && phrase.compare(phrase.size() - tail.size(), tail.size(), tail) == 0; };
  return ends("teenth") || ends("ieth");
}

// English glosses that name a man or a boy: the gloss of a masculine word,
// wrong for its feminine form (SEÑORA is not "gentleman").
bool MasculineGloss(const std::vector<std::string>& phrases) {
  static const std::unordered_set<std::string> male = {"man", "men", "gentleman", "mister", "sir", "boy", "brother", "son",
                                                       "father", "uncle", "husband", "king", "prince", "lord", "nephew",
                                                       "grandson", "grandfather", "male", "he", "monk", "waiter", "actor",
                                                       "godfather", "boyfriend", "fiance", "groom", "master"};
  for (const auto& w : GlossWords(phrases)) {
    if (male.count(w)) return true;
  }
  return false;
}

// English phrases for the words of a language, from its bilingual
// dictionaries: the word's own entry first, else the English headwords whose
// translation it is (most used English word first).
// Our own corrections (WORD<TAB>gloss, gloss, ...) come first and replace
// what the dictionaries say of the word; words the dictionary ran together
// are split again.
// A set of English words kept as a sorted list: the gloss sets are many and
// small, and a list costs a fraction of a hash set.
using WordSet = std::vector<std::string>;
WordSet Sorted(const std::unordered_set<std::string>& words) {
  WordSet out(words.begin(), words.end());
  std::sort(out.begin(), out.end());
  return out;
}
bool Has(const WordSet& set, const std::string& word) { return std::binary_search(set.begin(), set.end(), word); }

// For English nouns, the words WordNet puts beside them: the words of their
// first synsets and of those synsets' broader terms ("house": building,
// dwelling, home, abode). Only the asked-for words are looked up; each synset
// line is read from the data file at its offset.
std::unordered_map<std::string, std::unordered_set<std::string>> EnglishNeighbours(const fs::path& wordnetDir,
                                                                                 const std::unordered_set<std::string>& words) {
  std::unordered_map<std::string, std::unordered_set<std::string>> out;
  if (wordnetDir.empty() || words.empty()) return out;
  // Nouns only: a verb's or an adjective's synsets ("strike": hit, affect,
  // come to) tie it to far too many words.
  for (const char* pos : {"noun"}) {
    std::ifstream index(wordnetDir / (std::string("index.") + pos));
    std::ifstream data(wordnetDir / (std::string("data.") + pos));
    if (!index || !data) continue;
    // The words of a synset, and the offsets of its broader synsets ('@').
    auto readSynset = [&](long offset, std::vector<std::string>& synsetWords, std::vector<long>* broader) {
      data.clear();
      data.seekg(offset);
      std::string line;
      if (!std::getline(data, line)) return;
      std::istringstream in(line);
      std::string off, lexFile, type, countHex;
      in >> off >> lexFile >> type >> countHex;
      int count = 0;
      try {
        count = std::stoi(countHex, nullptr, 16);
      } catch (const std::exception&) {
        return;
      }
      for (int k = 0; k < count; ++k) {
        std::string word, lexId;
        in >> word >> lexId;
        if (const auto paren = word.find('('); paren != std::string::npos) word.resize(paren);
        for (auto& c : word) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        synsetWords.push_back(word);
      }
      int pointers = 0;
      in >> pointers;
      for (int k = 0; k < pointers && broader; ++k) {
        std::string symbol, target, targetPos, sourceTarget;
        in >> symbol >> target >> targetPos >> sourceTarget;
        if ((symbol == "@" || symbol == "@i") && targetPos == std::string(1, line[type.empty() ? 0 : line.find(type)])) {
          try {
            broader->push_back(std::stol(target));
          } catch (const std::exception&) {
          }
        }
      }
    };
    std::string line;
    while (std::getline(index, line)) {
      if (line.empty() || line[0] == ' ') continue;
      const auto space = line.find(' ');
      std::string lemma = line.substr(0, space);
      for (auto& c : lemma) c = c == '_' ? ' ' : c;
      if (!words.count(lemma)) continue;
      // lemma pos synset_cnt p_cnt [ptr...] sense_cnt tagsense_cnt offsets...
      std::istringstream in(line);
      std::string l, p;
      int synsets = 0, ptrs = 0;
      in >> l >> p >> synsets >> ptrs;
      for (int k = 0; k < ptrs; ++k) in >> p;
      int senseCount = 0, tagged = 0;
      in >> senseCount >> tagged;
      auto& near = out[lemma];
      for (int k = 0; k < synsets && k < 4; ++k) {
        long offset = 0;
        if (!(in >> offset)) break;
        std::vector<std::string> synsetWords;
        std::vector<long> broader;
        readSynset(offset, synsetWords, &broader);
        for (long b : broader) readSynset(b, synsetWords, nullptr);
        for (auto& w : synsetWords) {
          for (auto& piece : GlossWords({w})) near.insert(piece);
        }
      }
    }
  }
  return out;
}

struct EnglishOf {
  // What the English line shows: the word's own entry, else the English
  // headwords whose translation it is.
  std::unordered_map<std::u16string, std::vector<std::string>> shown;
  // The words of what is shown, for comparing a synonym with a word.
  std::unordered_map<std::u16string, WordSet> related;
  // The same and the words WordNet puts beside them: what a synonym's
  // English must meet to fit the word.
  std::unordered_map<std::u16string, WordSet> widened;
  // The analyser's English of one reading ("cuarto<det": fourth, where the
  // dictionaries' CUARTO is a room first), and its words widened the same way.
  std::map<std::string, std::vector<std::string>> ofReading;
  std::map<std::string, WordSet> ofReadingWidened;
  std::map<std::string, WordSet> ofReadingRelated;  // the same words, not widened
  // The words WordNet puts beside each English word of a shown gloss.
  std::unordered_map<std::string, WordSet> neighbours;
};
EnglishOf EnglishGlosses(const LexiconPaths& paths, const Language& lang, const Morphology& morph) {
  EnglishOf out;
  auto& glosses = out.shown;
  std::unordered_set<std::string> english;
  for (const auto& list : {paths.englishWordList, paths.englishWordList.parent_path() / "british-english"}) {
    for (const auto& line : ReadLines(list)) {
      if (!line.empty() && !StartsUpper(line) && line.find('\'') == std::string::npos) english.insert(line);
    }
  }
  const auto counts = ReadWordCounts(paths.wordCounts);
  std::unordered_set<std::u16string> corrected;
  for (const auto& line : ReadLines(paths.englishCorrections)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const auto w = FoldWord(TrimPhrase(line.substr(0, tab)), lang);
    if (w.empty()) continue;
    glosses[w] = Phrases(line.substr(tab + 1));
    corrected.insert(w);
  }
  for (const auto& e : ReadDictd(paths.dictIndex, paths.dictData)) {
    for (const auto& head : Phrases(e.headword)) {
      if (StartsUpper(head)) continue;
      auto w = FoldWord(head, lang);
      if (w.empty() || corrected.count(w)) continue;
      auto& g = glosses[w];
      for (const auto& t : e.translations) {
        for (auto& p : Phrases(t)) {
          p = MendTypos(RepairPhrase(p, english, counts), english, counts);
          if (!p.empty() && std::find(g.begin(), g.end(), p) == g.end()) g.push_back(p);
        }
      }
    }
  }
  std::unordered_map<std::u16string, std::vector<std::string>> reverse;
  // What each English headword translates to, in the dictionary's order
  // (every entry of the headword, one list).
  std::unordered_map<std::string, std::vector<std::u16string>> translatesTo;
  for (const auto& e : ReadDictd(paths.reverseIndex, paths.reverseData)) {
    if (StartsUpper(e.headword)) continue;
    const std::string head = MendTypos(e.headword, english, counts);
    if (head.empty()) continue;
    auto& to = translatesTo[head];
    for (const auto& t : e.translations) {
      for (const auto& p : Phrases(t)) {
        auto w = FoldWord(p, lang);
        if (w.empty()) continue;
        to.push_back(w);
        if (corrected.count(w)) continue;
        auto& r = reverse[w];
        if (std::find(r.begin(), r.end(), head) == r.end()) r.push_back(head);
      }
    }
  }
  // How firmly an English translation of a word is its meaning, from the
  // English word's own entry (lower is firmer): the place of the word among
  // what the English word translates to (CYCLE lists CICLO first, BIKE only
  // after BICICLETA); not at all when the English word does not list it, or
  // lists another word that is its own cognate (PROMOTION lists PROMOÇÃO:
  // it is not what ACESSO means first), unless of the word's own family.
  constexpr std::size_t kNotListed = std::numeric_limits<std::size_t>::max();
  auto listedAt = [&](const std::u16string& w, const std::string& phrase) {
    const auto to = translatesTo.find(phrase);
    if (to == translatesTo.end()) return kNotListed;
    const auto at = std::find(to->second.begin(), to->second.end(), w);
    if (at == to->second.end()) return kNotListed;
    // A word of the same family (ACESSAR beside ACESSO) is no other word.
    auto family = [&](const std::u16string& other) {
      std::size_t same = 0;
      while (same < other.size() && same < w.size() && other[same] == w[same]) ++same;
      return same >= 4;
    };
    for (const auto& other : to->second) {
      if (other != w && !family(other) && Cognate(other, phrase, true)) return kNotListed;
    }
    return static_cast<std::size_t>(at - to->second.begin());
  };
  // Every English word either direction ties to the word, widened below.
  std::unordered_map<std::u16string, std::unordered_set<std::string>> both;
  for (const auto& [w, g] : glosses) {
    auto words = GlossWords(g);
    both[w].insert(words.begin(), words.end());
  }
  // Words whose English is only met the other way (no entry of their own).
  std::unordered_set<std::u16string> reverseOnly;
  for (auto& [w, r] : reverse) {
    auto words = GlossWords(r);
    both[w].insert(words.begin(), words.end());
    if (!glosses.count(w)) {
      glosses[w] = std::move(r);
      reverseOnly.insert(w);
    }
  }
  // A lemma neither dictionary knows takes the English of the analyser's
  // bilingual dictionary (ansioso "anxious", huella "footprint"), of each
  // of its parts of speech in turn.
  std::unordered_set<std::u16string> fromAnalyser;
  // A lemma's feminine readings only where it has no other (HUELLA; not
  // the ABUELO whose feminine is "grandmother").
  std::unordered_set<std::string> notFeminineOnly;
  for (const auto& [key, english] : morph.english) {
    if (key.size() < 2 || key.compare(key.size() - 2, 2, "<f") != 0) notFeminineOnly.insert(key.substr(0, key.find('<')));
  }
  for (const auto& [key, english] : morph.english) {
    const bool feminine = key.size() >= 2 && key.compare(key.size() - 2, 2, "<f") == 0;
    if (feminine && notFeminineOnly.count(key.substr(0, key.find('<')))) continue;
    const auto w = FoldWord(key.substr(0, key.find('<')), lang);
    if (w.empty() || corrected.count(w) || (glosses.count(w) && !fromAnalyser.count(w))) continue;
    fromAnalyser.insert(w);
    auto& g = glosses[w];
    for (const auto& p : english) {
      if (std::find(g.begin(), g.end(), p) == g.end()) g.push_back(p);
    }
    auto words = GlossWords(english);
    both[w].insert(words.begin(), words.end());
  }
  // A lemma the dictionaries do translate also takes the analyser's
  // translations of the word as itself (QUEDAR "stay", where FreeDict has
  // only "meet, be situated"; VASO "glass" beside "vase"); the most used
  // English comes first below. Spellings in order, for the same bytes.
  std::vector<const std::pair<const std::string, std::vector<Reading>>*> analysed;
  for (const auto& entry : morph.readings) analysed.push_back(&entry);
  std::sort(analysed.begin(), analysed.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : analysed) {
    const auto w = FoldWord(entry->first, lang);
    if (w.empty() || corrected.count(w) || fromAnalyser.count(w)) continue;
    auto g = glosses.find(w);
    if (g == glosses.end()) continue;
    for (const auto& r : entry->second) {
      if (r.lemma != entry->first) continue;
      const auto* english = morph.English(r);
      if (!english) continue;
      for (const auto& p : *english) {
        if (std::find(g->second.begin(), g->second.end(), p) == g->second.end()) g->second.push_back(p);
      }
      auto words = GlossWords(*english);
      both[w].insert(words.begin(), words.end());
    }
  }
  // The English a player would name first: the most used translations
  // first (PORTA "door" before "exit"), measured by the least used word of
  // each phrase; and first of all the cognate, where the word has one among
  // its translations either way (DESERTO "dreary, gaunt, desert" is a desert
  // first; ACESSO "promotion" is access first).
  constexpr std::int64_t kUsedEnglish = 5;
  // `withNames`: a word's count is also that of its capitalised spelling
  // ("ray" and "mark" are mostly counted as the names Ray and Mark), which
  // keeps such words from being dropped but does not put them first ("jack"
  // before "cat").
  auto use = [&](const std::string& phrase, bool withNames) {
    std::int64_t least = -1;
    std::string word;
    for (std::size_t i = 0; i <= phrase.size(); ++i) {
      if (i == phrase.size() || phrase[i] == ' ' || phrase[i] == '-') {
        if (!word.empty()) {
          std::string capital = word;
          capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
          std::int64_t n = 0;
          for (const auto* spelling : {&word, &capital}) {
            if (spelling == &capital && !withNames) break;
            if (auto it = counts.find(*spelling); it != counts.end()) n = std::max(n, it->second);
          }
          least = least < 0 ? n : std::min(least, n);
        }
        word.clear();
      } else {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(phrase[i])));
      }
    }
    return least;
  };
  for (auto& [w, g] : glosses) {
    if (corrected.count(w)) continue;
    // A translation whose words film subtitles hardly use ("attitudinize",
    // "untroubled") is left out where a more used one is left.
    std::vector<std::pair<std::int64_t, std::string>> byUse;
    const bool anyUsed = std::any_of(g.begin(), g.end(), [&](const std::string& p) { return use(p, true) >= kUsedEnglish; });
    for (auto& p : g) {
      if (!anyUsed || use(p, true) >= kUsedEnglish || counts.empty()) byUse.emplace_back(-use(p, false), std::move(p));
    }
    g.resize(byUse.size());
    // A single word before a phrase ("door" before "way out").
    for (auto& [n, p] : byUse) {
      if (p.find(' ') == std::string::npos) n -= std::int64_t{1} << 40;
    }
    std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < g.size(); ++k) g[k] = std::move(byUse[k].second);
    auto own = std::find_if(g.begin(), g.end(), [&](const std::string& p) { return Cognate(w, p); });
    std::string fromReverse;
    if (own != g.end()) {
      std::rotate(g.begin(), own, own + 1);
    } else if (auto r = reverse.find(w); r != reverse.end()) {
      auto back = std::find_if(r->second.begin(), r->second.end(), [&](const std::string& p) { return Cognate(w, p); });
      if (back != r->second.end()) {
        fromReverse = *back;
        g.insert(g.begin(), *back);
      }
    }
    // The cognate met only the other way goes after the word's own first
    // translation where that one's entry lists the word first (LOBO: WOLF
    // lists LOBO, and LOBE is the rarer sense; ACESSO: PROMOTION lists
    // PROMOÇÃO beside it, so ACCESS stays first).
    if (!fromReverse.empty() && g.size() > 1 && listedAt(w, g[1]) == 0) std::swap(g[0], g[1]);
    // A word with no entry of its own: the translations whose entries list
    // it first come first (CICLO: CYCLE lists it first, BIKE after
    // BICICLETA), then those listing it after another word, then the rest.
    if (!reverseOnly.count(w) || g.size() < 2) continue;
    std::vector<std::pair<std::size_t, std::size_t>> keyed;
    for (std::size_t k = 0; k < g.size(); ++k) {
      const std::size_t at = listedAt(w, g[k]);
      keyed.emplace_back(at == 0 ? 0 : at == kNotListed ? 2 : 1, k);
    }
    std::stable_sort(keyed.begin(), keyed.end());
    std::vector<std::string> ordered;
    for (const auto& [step, k] : keyed) ordered.push_back(std::move(g[k]));
    g = std::move(ordered);
  }
  for (const auto& [w, g] : glosses) out.related[w] = Sorted(GlossWords(g));
  std::unordered_set<std::string> englishWords;
  for (const auto& [w, e] : both) englishWords.insert(e.begin(), e.end());
  for (const auto& [key, english] : morph.english) {
    for (auto& word : GlossWords(english)) englishWords.insert(std::move(word));
  }
  const auto neighbours = EnglishNeighbours(paths.wordnetDir, englishWords);
  auto widen = [&](const std::unordered_set<std::string>& e) {
    std::unordered_set<std::string> wide(e.begin(), e.end());
    for (const auto& word : e) {
      if (auto n = neighbours.find(word); n != neighbours.end()) wide.insert(n->second.begin(), n->second.end());
    }
    return Sorted(wide);
  };
  for (auto& [w, e] : both) {
    out.widened[w] = widen(e);
    e.clear();
  }
  for (const auto& [w, words] : out.related) {
    for (const auto& e : words) {
      if (out.neighbours.count(e)) continue;
      if (auto n = neighbours.find(e); n != neighbours.end()) out.neighbours.emplace(e, Sorted(n->second));
    }
  }
  for (const auto& [key, english] : morph.english) {
    out.ofReading[key] = english;
    out.ofReadingWidened[key] = widen(GlossWords(english));
    out.ofReadingRelated[key] = Sorted(GlossWords(english));
  }
  return out;
}

// Writes the meanings of Spanish and Portuguese words. Each thread has one of
// its own: it keeps its own caches and spelling dictionaries; everything else
// it reads is shared and no longer changes.
class MeaningWriter {
 public:
  MeaningWriter(const Lexicon& lex, const SpellingDictionary& main, const SpellingDictionary& other,
                const Thesaurus& thesaurus, const Thesaurus& otherThesaurus,
                const EnglishOf& glosses, const Morphology& morph,
                const std::unordered_set<std::u16string>& englishFilter,
                const std::unordered_map<std::u16string, int>& rank,
                const std::unordered_map<std::u16string, std::vector<std::string>>& spellings)
      : lex_(lex), main_(main), other_(other), thesaurus_(thesaurus), otherThesaurus_(otherThesaurus),
        glosses_(glosses), morph_(morph), englishFilter_(englishFilter), rank_(rank), spellings_(spellings), spanish_(lex.lang->code == "es") {}

  // A synonym counts when every word of it is among this many most used words.
  static constexpr int kCommonSynonymRank = 20000;
  static constexpr int kMostUsedWords = 30;
  static constexpr std::size_t kSynonymsPerSense = 3, kSenses = 2;

  // Folded spellings, each folded once: the same words come back as bases
  // and synonyms of many others.
  const std::u16string& Fold(const std::string& spelling) {
    auto it = folded_.find(spelling);
    if (it == folded_.end()) it = folded_.emplace(spelling, FoldWord(spelling, *lex_.lang)).first;
    return it->second;
  }

  int Rank(const std::u16string& w) const {
    auto r = rank_.find(w);
    return r == rank_.end() ? 0 : r->second;
  }

  // The rank of a synonym: of its least used word ("café da manhã"); 0 when
  // a word of it is not ranked.
  int SynonymRank(const std::string& synonym) {
    int worst = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= synonym.size(); ++i) {
      if (i == synonym.size() || synonym[i] == ' ' || synonym[i] == '-') {
        const std::string piece = synonym.substr(start, i - start);
        start = i + 1;
        if (piece.empty()) continue;
        const int r = Rank(Fold(piece));
        if (r == 0) return 0;
        worst = std::max(worst, r);
      }
    }
    return worst;
  }

  // Whether every word of a synonym ("sem dúvida", "bem-estar") is spelled
  // right in the main spelling, each synonym checked once.
  bool Spelled(const std::string& synonym) {
    auto it = spelled_.find(synonym);
    if (it != spelled_.end()) return it->second;
    bool ok = true;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= synonym.size() && ok; ++i) {
      if (i == synonym.size() || synonym[i] == ' ' || synonym[i] == '-') {
        const std::string piece = synonym.substr(start, i - start);
        if (!piece.empty()) ok = main_.Accepts(piece);
        start = i + 1;
      }
    }
    return spelled_.emplace(synonym, ok).first->second;
  }

  const std::vector<std::string>* Glosses(const std::u16string& w) const {
    auto g = glosses_.shown.find(w);
    return g == glosses_.shown.end() ? nullptr : &g->second;
  }
  const WordSet* Related(const std::u16string& w) const {
    auto g = glosses_.related.find(w);
    return g == glosses_.related.end() ? nullptr : &g->second;
  }
  const WordSet* Widened(const std::u16string& w) const {
    auto g = glosses_.widened.find(w);
    return g == glosses_.widened.end() ? nullptr : &g->second;
  }

  // "Sinónimos: a, b, c; d, e" for a spelling, "" when no sense is worth
  // showing. The thesauri list a sense's synonyms in no useful order (the
  // Brazilian one alphabetically) and often put a rare sense first, so each
  // synonym is weighed: rare ones are left out, and where the word has an
  // English gloss, a synonym whose own gloss shares a word with it fits, one
  // whose gloss shares none is left out. A sense is shown when a synonym
  // fits, or when two common synonyms are left and its glossed ones do not
  // all miss; fitting senses first, fitting synonyms first, then the most
  // used. `wordEnglish` holds the words of the word's English gloss.
  // `wordOwn` holds the words of the gloss alone, unwidened. `verbsOnly`:
  // the word is a verb's form, and only verbs are its synonyms (DORMIA is
  // no "sossego").
  std::string Synonyms(const std::string& spelling, const WordSet& wordEnglish, const WordSet& wordOwn, bool verbsOnly, std::string& why) {
    // The forms of one base ask for its synonyms again and again, against
    // the same English: each answer is worked out once.
    std::string key = spelling;
    key += '\0';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(&wordEnglish));
    key += '\0';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(&wordOwn));
    key += verbsOnly ? "v" : "";
    auto hit = synonymCache_.find(key);
    if (hit == synonymCache_.end()) {
      Weighed weighed;
      weighed.line = WeighSynonyms(spelling, wordEnglish, wordOwn, verbsOnly, weighed);
      hit = synonymCache_.emplace(std::move(key), std::move(weighed)).first;
    }
    const Weighed& w = hit->second;
    if (w.senses > 0) {
      why += "thesaurus: " + std::to_string(w.senses) + " senses of \"" + spelling + "\", " + std::to_string(w.used) + " shown, " +
             std::to_string(w.dropped) + " left out; " + std::to_string(w.misfits) + " synonyms left out whose English misses. ";
    }
    return w.line;
  }

  // A thesaurus that heads each sense line by a word (the Brazilian one:
  // "(Sinônimo)entrada|entrada|abertura|boca|começo|...") lists under it the
  // head's own synonyms, which are often far from the word looked up (ACESSO
  // is not "boca, começo"): the heads are the word's synonyms. They are
  // gathered as one sense, in file order, leaving out a head whose line is
  // vulgar and, unless the word's English can confirm it, a head whose line
  // is a long loose list where the word is one of dozens of slang names
  // (BRANCA among the names of "aguardente"). Lines without a head are kept
  // as they are.
  static constexpr std::size_t kLooseList = 25, kHeadsShown = 4;
  static inline const std::string kHeads = "\x01heads";
  static std::vector<Thesaurus::Sense> HeadsAsOneSense(std::vector<Thesaurus::Sense> senses, bool englishConfirms) {
    Thesaurus::Sense heads;
    heads.head = kHeads;
    std::vector<Thesaurus::Sense> out;
    for (auto& sense : senses) {
      if (sense.head.empty()) {
        out.push_back(std::move(sense));
        continue;
      }
      if (sense.vulgar || (!englishConfirms && sense.synonyms.size() > kLooseList)) continue;
      if (std::find(heads.synonyms.begin(), heads.synonyms.end(), sense.head) == heads.synonyms.end()) heads.synonyms.push_back(sense.head);
    }
    if (!heads.synonyms.empty()) out.insert(out.begin(), std::move(heads));
    return out;
  }

  // Whether a thesaurus lists `spelling` among the synonyms of `x`, or as
  // the head of one of its lines.
  bool ListsBack(const std::string& x, const std::string& spelling) const {
    for (const Thesaurus* u : {&thesaurus_, &otherThesaurus_}) {
      for (const auto& back : u->Find(x)) {
        if (back.head == spelling || std::find(back.synonyms.begin(), back.synonyms.end(), spelling) != back.synonyms.end()) return true;
      }
    }
    return false;
  }

  // What weighing a spelling's synonyms gave: the line and its counts.
  struct Weighed {
    std::string line;
    std::uint16_t senses = 0, used = 0, dropped = 0, misfits = 0;
  };

  // Whether a synonym is a verb: its first word an infinitive (Spanish
  // "marcharse" and Portuguese "queixar-se" with their pronoun).
  static bool Infinitive(const std::string& synonym) {
    std::string first = synonym.substr(0, synonym.find_first_of(" -"));
    if (first.size() > 4 && first.compare(first.size() - 2, 2, "se") == 0) first.resize(first.size() - 2);
    return first.size() > 2 && first.back() == 'r';
  }

  // Whether a synonym's English meets the word's: the synonym's own gloss
  // words among the word's widened ones; for a head of the thesaurus, also
  // the words WordNet puts beside the synonym's own gloss words among the
  // word's own (ENTRADA's "entrance" is beside ACESSO's "access"). Not the
  // neighbours of the English whose translation the synonym is: those meet
  // far too easily (LÍQUIDO translates "net", and a net is beside ALVO's
  // "goal").
  bool EnglishMeets(const std::string& x, bool heads, const WordSet& wordEnglish, const WordSet& wordOwn) {
    const WordSet* own = Related(Fold(x));
    if (!own) return false;
    for (const auto& e : *own) {
      if (Has(wordEnglish, e)) return true;
      if (!heads) continue;
      if (const auto n = glosses_.neighbours.find(e); n != glosses_.neighbours.end()) {
        if (std::any_of(n->second.begin(), n->second.end(), [&](const std::string& near) { return Has(wordOwn, near); })) return true;
      }
    }
    return false;
  }

  std::string WeighSynonyms(const std::string& spelling, const WordSet& wordEnglish, const WordSet& wordOwn, bool verbsOnly, Weighed& counts) {
    const std::string lead = spanish_ ? "Sin\xC3\xB3nimos: " : "Sin\xC3\xB4nimos: ";
    const std::u16string self = Fold(spelling);
    struct Candidate {
      std::vector<std::string> shown;
      std::size_t fits = 0, direct = 0;
    };
    std::vector<Candidate> kept;
    std::size_t senses = 0, dropped = 0, misfits = 0;
    bool headed = false;
    for (const Thesaurus* t : {&thesaurus_, &otherThesaurus_}) {
      // The heads of the main thesaurus are the synonyms of the main
      // spelling; the other thesaurus adds groups only where it has none.
      if (headed) break;
      for (const auto& sense : HeadsAsOneSense(t->Find(spelling), !wordEnglish.empty())) {
        // A head is a synonym the thesaurus confirms: its English and the
        // words WordNet puts beside it may meet the word's ("entrada":
        // entrance, entryway, access).
        const bool heads = sense.head == kHeads;
        headed = headed || heads;
        ++senses;
        if (sense.vulgar) continue;
        if (std::any_of(sense.synonyms.begin(), sense.synonyms.end(), [&](const auto& x) { return lex_.IsOffensive(Fold(x)); })) continue;
        // (fits, rank, synonym); a synonym of the main spelling only (no
        // European form in a Brazilian meaning).
        std::vector<std::tuple<int, int, std::string>> ranked;
        std::size_t missed = 0, glossed = 0;
        for (const auto& x : sense.synonyms) {
          if (Fold(x) == self || !Spelled(x) || (verbsOnly && !Infinitive(x)) || lex_.notSynonym.count(Fold(x))) continue;
          const int r = SynonymRank(x);
          // The very most used words ("que", "ser", "ter") say nothing of a
          // word they are listed beside; they are left out where an English
          // line explains the word.
          if (r <= 0 || r > kCommonSynonymRank || (r <= kMostUsedWords && !wordEnglish.empty())) continue;
          int fit = 0;
          if (!wordEnglish.empty()) {
            if (Related(Fold(x))) {
              ++glossed;
              // 2: a word of the synonym's gloss is one of the word's own
              // (ALVO's "aim" and FIM's); 1: met only through neighbours.
              const WordSet* own = Related(Fold(x));
              const bool direct = own && std::any_of(own->begin(), own->end(), [&](const std::string& e) { return Has(wordOwn, e); });
              fit = direct ? 2 : EnglishMeets(x, heads, wordEnglish, wordOwn) ? 1 : -1;
            }
          }
          if (fit < 0) {
            ++missed;
            continue;
          }
          // A synonym the thesaurus writes without its accent ("animo" for
          // "ânimo") is shown in the most used spelling of its letters, when
          // that spelling lists the word back: CRISTA (a crest) is a word
          // of its own beside CRISTÃ (Christian), not CIMO's synonym.
          std::string shown = x;
          if (x.find(' ') == std::string::npos) {
            if (const auto sp = spellings_.find(Fold(x)); sp != spellings_.end() && sp->second.front() != x && Spelled(sp->second.front()) &&
                                                          ListsBack(sp->second.front(), spelling)) {
              shown = sp->second.front();
            }
          }
          ranked.emplace_back(-fit, r, shown);
        }
        misfits += missed;
        std::stable_sort(ranked.begin(), ranked.end());
        Candidate c;
        const std::size_t most = sense.head == kHeads ? kHeadsShown : kSynonymsPerSense;
        for (const auto& [fit, r, x] : ranked) {
          if (c.shown.size() >= most) break;
          c.shown.push_back(x);
          if (fit < 0) ++c.fits;
          if (fit == -2) ++c.direct;
        }
        // Where the word has an English gloss, only synonyms that fit it; a
        // plain group line (no heads, which the thesaurus names one by one)
        // whose synonyms meet the English only through WordNet's neighbours
        // needs two of them (BUSCA, a search, is no "examen" alone, though an
        // examination is beside a search; CARRO's head VEÍCULO stays).
        if (!wordEnglish.empty() && (c.fits == 0 || (!heads && c.direct == 0 && c.fits < 2))) {
          ++dropped;
          continue;
        }
        if (!wordEnglish.empty()) {
          c.shown.erase(std::remove_if(c.shown.begin(), c.shown.end(), [&](const std::string& x) { return !EnglishMeets(x, heads, wordEnglish, wordOwn); }),
                        c.shown.end());
        }
        const bool allMiss = glossed > 0 && missed == glossed;
        // A sense no gloss confirms is shown only when a synonym of it
        // lists the word back among its own synonyms.
        // lists the word back among its own synonyms; only such synonyms are
        // shown then.
        auto listsBack = [&](const std::string& x) { return ListsBack(x, spelling); };
        if (c.fits == 0) c.shown.erase(std::remove_if(c.shown.begin(), c.shown.end(), [&](const std::string& x) { return !listsBack(x); }), c.shown.end());
        const bool mutual = c.fits > 0 || !c.shown.empty();
        if (c.fits == 0 && (c.shown.size() < 2 || allMiss || !mutual)) {
          ++dropped;
          continue;
        }
        kept.push_back(std::move(c));
      }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.fits > b.fits; });
    std::string out;
    std::set<std::string> seen;
    std::size_t used = 0;
    for (const auto& c : kept) {
      if (used >= kSenses) break;
      std::string part;
      for (const auto& x : c.shown) {
        if (!seen.insert(x).second) continue;
        part += (part.empty() ? "" : ", ") + x;
      }
      if (part.empty()) continue;
      out += (out.empty() ? "" : "; ") + part;
      ++used;
    }
    auto clamp16 = [](std::size_t v) { return static_cast<std::uint16_t>(std::min<std::size_t>(v, 65535)); };
    counts.senses = clamp16(senses);
    counts.used = clamp16(used);
    counts.dropped = clamp16(dropped);
    counts.misfits = clamp16(misfits);
    return out.empty() ? "" : lead + out;
  }

  std::string English(const std::u16string& w) const {
    const auto* g = Glosses(w);
    return g ? EnglishLine(*g, englishFilter_, lex_.englishLine) : "";
  }

  static bool Feminine(const std::u16string& w) {
    return (!w.empty() && w.back() == u'A') || (w.size() > 2 && w.compare(w.size() - 2, 2, u"AS") == 0);
  }

  // Whether a base explains the word it was found for: not a base reached by
  // a prefix ("apuro" is not a form of "puro"), which starts the word later
  // on; a word and its base of a different first letter (irregular forms:
  // "fue" of "ir") are fine when the word holds no piece of the base.
  static bool ExplainsForm(const std::u16string& word, const std::u16string& base) {
    // A word made from its base with a suffix of its own (VOTAÇAO of VOTAR,
    // RAPIDAMENTE of RAPIDO) is a word of its own, not a form.
    static const std::u16string derived[] = {u"ÇAO", u"ÇOES", u"CION", u"CIONES", u"MENTO", u"MENTOS", u"MIENTO",
                                             u"MIENTOS", u"DADE", u"DADES", u"DAD", u"MENTE", u"DOR", u"DORA", u"DORES"};
    for (const auto& d : derived) {
      const bool wordHas = word.size() > d.size() && word.compare(word.size() - d.size(), d.size(), d) == 0;
      const bool baseHas = base.size() >= d.size() && base.compare(base.size() - d.size(), d.size(), d) == 0;
      if (wordHas && !baseHas) return false;
    }
    if (base.size() < 3 || word.compare(0, 2, base, 0, 2) == 0) return true;
    return word.find(base.substr(0, 3)) == std::u16string::npos;
  }

  // The meaning of a word, explaining the reading a player means: the most
  // used spelling (SEÍS is rarer than SEIS; MÍA than MIA). When that
  // spelling is a word of its own it is explained as itself (a number is a
  // number, not "a form of SER"), unless it has neither a gloss nor synonyms
  // and a base of it has a gloss; otherwise through its own base words, most
  // used first ("Forma de TENER."). `nativeFound` tells whether synonyms in the
  // language itself were found; `why` says what was chosen and set aside.
  std::string Meaning(const std::u16string& w, const std::vector<std::string>& spellings, const Stems& stems,
                      bool& nativeFound, std::string& why) {
    // The caches are kept small: words come in alphabetical order, so the
    // forms that share a base mostly come close together. No reference into
    // them is held from one word to the next.
    if (folded_.size() > 20000) folded_.clear();
    if (spelled_.size() > 20000) spelled_.clear();
    if (synonymCache_.size() > 5000) synonymCache_.clear();
    const std::string& reading = spellings.front();
    // The dictionaries' English is kept by letters, so where the letters
    // have more than one spelling it may be another spelling's: TENIA's
    // "taenia" is not the TENÍA a player reads. A reading the analyser
    // knows only as a verb's form takes no English of its letters.
    bool lettersGlossReading = true;
    if (const auto* rs = morph_.Find(reading); rs && spellings.size() > 1) {
      lettersGlossReading = std::any_of(rs->begin(), rs->end(), [&](const Reading& r) { return r.lemma == reading || Fold(r.lemma) == w || !VerbPos(r.pos); }) ||
                            std::none_of(rs->begin(), rs->end(), [&](const Reading& r) { return Glosses(Fold(r.lemma)) != nullptr; });
    }
    const auto* ownGloss = lettersGlossReading ? Glosses(w) : nullptr;
    static const WordSet none;
    const auto* ownRelated = lettersGlossReading ? Widened(w) : nullptr;
    const WordSet& ownEnglish = ownRelated ? *ownRelated : none;
    const auto* ownGlossWords = lettersGlossReading ? Related(w) : nullptr;
    const WordSet& ownWords = ownGlossWords ? *ownGlossWords : none;
    std::string englishText = lettersGlossReading ? English(w) : std::string();
    why += "reading \"" + reading + "\"";
    if (spellings.size() > 1) {
      why += " (set aside:";
      for (std::size_t i = 1; i < spellings.size(); ++i) why += " \"" + spellings[i] + "\"";
      why += ")";
    }
    why += stems.readingIsRoot ? ", a word of its own" : ", a form";
    why += englishText.empty() ? ". " : "; English from the bilingual dictionary. ";

    // The analyser's readings of the spelling read: when none of them is
    // the word itself, the word is only a form (MANDA of MANDAR, DIJE of
    // DECIR, DATE of DAR), whatever the spelling dictionary lists, and the
    // lemmas of its readings are its first bases, most used first; the
    // spelling dictionary's bases follow.
    bool readingIsRoot = stems.readingIsRoot;
    std::vector<std::u16string> bases;
    std::vector<const Reading*> baseReading;  // the analyser's reading of bases[k], if any
    // Where the analyser reads the word as itself and as another lemma's
    // form too (CUARTA: a noun, and the feminine of the ordinal CUARTO),
    // those readings: a base the spelling dictionary names takes its reading
    // from them (CUARTA is the fourth, not CUARTO's room).
    std::vector<std::pair<std::u16string, const Reading*>> otherLemmas;
    if (const auto* readings = morph_.Find(reading)) {
      bool self = false;
      std::vector<std::pair<std::u16string, const Reading*>> lemmas;
      why += "analyser:";
      for (const auto& r : *readings) {
        why += " " + r.lemma + "<" + r.pos + ">";
        const std::u16string fl = Fold(r.lemma);
        if (r.lemma == reading || fl == w) self = true;
        if (fl.empty() || fl == w || lex_.offensive.count(fl)) continue;
        if (std::none_of(lemmas.begin(), lemmas.end(), [&](const auto& l) { return l.first == fl; })) lemmas.emplace_back(fl, &r);
      }
      why += self ? " (the word itself). " : " (a form only). ";
      if (self) otherLemmas = lemmas;
      // A word with synonyms of its own stays itself where the analyser
      // reads it only as a form of an adjective or the like: the analyser
      // lacks some plural-only nouns (MODALES, manners, is no plural of the
      // adjective MODAL; DICHA, happiness, is more than a participle). A
      // form of a noun, or of verbs only, is that form (PUERTAS are doors,
      // whatever the thesaurus lists under "puertas").
      const bool formOfNoun = std::any_of(lemmas.begin(), lemmas.end(), [](const auto& l) { return l.second->pos == "n"; });
      const bool verbsOnly = std::all_of(lemmas.begin(), lemmas.end(), [](const auto& l) { return VerbPos(l.second->pos); });
      if (!self && !lemmas.empty() && !formOfNoun && !verbsOnly && !Synonyms(reading, ownEnglish, ownWords, false, why).empty()) {
        why += "kept as a word of its own: it has synonyms and the analyser reads it as no noun's form nor only a verb's. ";
        lemmas.clear();
        readingIsRoot = true;
      }
      if (!self && !lemmas.empty()) {
        readingIsRoot = false;
        // The most used lemma first; a plural's own singular before a
        // participle (MIRADAS, looks, before a form of MIRAR), not before
        // a verb's other forms (TOMAS, you take).
        std::stable_sort(lemmas.begin(), lemmas.end(), [&](const auto& a, const auto& b) {
          const int x = Rank(a.first), y = Rank(b.first);
          return (x == 0 ? 1 << 30 : x) < (y == 0 ? 1 << 30 : y);
        });
        const bool finiteVerb = std::any_of(lemmas.begin(), lemmas.end(), [](const auto& l) {
          return VerbPos(l.second->pos) && l.second->tags.find("<pp>") == std::string::npos;
        });
        if (!finiteVerb) {
          std::stable_partition(lemmas.begin(), lemmas.end(), [&](const auto& l) {
            return w.size() > l.first.size() && w.back() == u'S' && w.size() - l.first.size() <= 2 && w.compare(0, l.first.size(), l.first) == 0;
          });
        }
        for (const auto& [fl, r] : lemmas) {
          bases.push_back(fl);
          baseReading.push_back(r);
        }
      }
    }
    const bool analysed = !bases.empty();
    for (const auto& b : stems.reading.empty() && !stems.readingIsRoot ? stems.all : stems.reading) {
      const std::u16string fb = Fold(b);
      if (fb.empty() || fb == w || lex_.offensive.count(fb)) continue;
      if (!ExplainsForm(w, fb)) {
        why += "base " + gtwords::ToUtf8(fb) + " set aside (a prefix). ";
        continue;
      }
      if (std::find(bases.begin(), bases.end(), fb) == bases.end()) bases.push_back(fb);
    }
    // A word of its own without an English gloss whose base has one is
    // read as the form (MORA of MORAR before "delay").
    // The base the word is a plain inflection of (CASAS of CASA, ATAQUES
    // of ATAQUE) before the other bases, however used they are.
    // A plural whose singular is a word is that singular's form even where
    // hunspell names another base (IRMAS of IRMA, not of IRMAO).
    if (!analysed && !readingIsRoot && w.size() > 3 && w.back() == u'S') {
      for (const std::size_t cut : {std::size_t{1}, std::size_t{2}}) {
        const std::u16string singular = w.substr(0, w.size() - cut);
        if (cut == 2 && singular.back() == u'E') continue;
        if (spellings_.count(singular) && ExplainsForm(w, singular)) {
          if (auto at = std::find(bases.begin(), bases.end(), singular); at != bases.end()) bases.erase(at);
          bases.insert(bases.begin(), singular);
          break;
        }
      }
    }
    if (!analysed) std::stable_partition(bases.begin(), bases.end(), [&](const std::u16string& b) { return w.compare(0, b.size(), b) == 0; });
    baseReading.resize(bases.size(), nullptr);
    const bool ownReading = readingIsRoot || ownGloss;
    bool useBase = !ownReading;
    std::string ownSynonyms;
    if (ownReading) ownSynonyms = Synonyms(reading, ownEnglish, ownWords, false, why);
    // A word of its own without an English gloss is read as the form of a
    // base with one when it has no synonyms either, or when that base
    // is a verb used more than the word: LEVA is "he takes" (LEVAR) before
    // "a batch".
    const int ownRank = Rank(w);
    // Only a verb the word is a plain inflection of, as long as it give or
    // take a letter (LEVANTE is no form of LEVAR, whatever the stemmer says;
    // PUESTA is a word beside PUESTO).
    auto verb = [](const std::u16string& b) {
      return b.size() > 2 && b.back() == u'R' && (b[b.size() - 2] == u'A' || b[b.size() - 2] == u'E' || b[b.size() - 2] == u'I');
    };
    auto moreUsed = [&](const std::u16string& b) {
      return verb(b) && Rank(b) > 0 && (ownRank == 0 || Rank(b) < ownRank) && w.size() + 2 > b.size() && w.size() <= b.size() + 1 &&
             b.size() >= 3 && w.compare(0, b.size() - 2, b, 0, b.size() - 2) == 0;
    };
    if (ownReading && !ownGloss &&
        std::any_of(bases.begin(), bases.end(), [&](const auto& b) { return Glosses(b) != nullptr && (ownSynonyms.empty() || moreUsed(b)); })) {
      useBase = true;
      why += ownSynonyms.empty() ? "read as a form: its base has an English gloss and it has neither a gloss nor synonyms. "
                                 : "read as a form: a base with an English gloss is used more than the word itself. ";
      // The base used more goes first.
      std::stable_partition(bases.begin(), bases.end(), [&](const auto& b) { return Glosses(b) != nullptr && moreUsed(b); });
    }
    std::string native;
    if (!useBase) {
      native = ownSynonyms;
      // Spellings the frequency list does not rank give no reading of their
      // own: any of them may explain the word.
      for (std::size_t i = 1; native.empty() && i < spellings.size() && Rank(w) == 0; ++i) native = Synonyms(spellings[i], ownEnglish, ownWords, false, why);
      if (!native.empty() || !englishText.empty()) {
        nativeFound = !native.empty();
        std::string meaning = native;
        if (!englishText.empty()) meaning += (meaning.empty() ? "" : "\n") + englishText;
        return meaning;
      }
    }
    std::string formOf;
    bool explained = false;
    for (std::size_t k = 0; k < bases.size(); ++k) {
      const std::u16string& fb = bases[k];
      const Reading* r = baseReading[k];
      if (const auto l = std::find_if(otherLemmas.begin(), otherLemmas.end(), [&](const auto& o) { return o.first == fb; }); !r && l != otherLemmas.end()) r = l->second;
      const auto* baseGloss = Glosses(fb);
      const auto* baseRelated = Widened(fb);
      const WordSet* baseWords = Related(fb);
      // A form the analyser reads takes the English of that reading too,
      // and its synonyms must fit that reading's English: HUMANOS is
      // "human", DATE is DAR's "give", not its "hit".
      std::vector<std::string> readingGloss;
      if (r) {
        const std::string key = Morphology::Key(*r);
        if (const auto g = glosses_.ofReading.find(key); g != glosses_.ofReading.end()) {
          // A verb keeps the dictionaries' other translations after the
          // reading's (the verb is the lemma they translate); a form of
          // another part of speech has the reading's only, which leaves out
          // the dictionaries' other words of the same letters (ACTIVA is not
          // "transitive", BARCOS not "baroque").
          readingGloss = g->second;
          if (VerbPos(r->pos) && baseGloss) {
            for (const auto& p : *baseGloss) {
              if (std::find(readingGloss.begin(), readingGloss.end(), p) == readingGloss.end()) readingGloss.push_back(p);
            }
          }
          baseGloss = &readingGloss;
          // English of little words only ("give", "have") says nothing of
          // which synonyms fit: the lemma's whole English decides then.
          if (const auto& wide = glosses_.ofReadingWidened.at(key); !wide.empty()) {
            baseRelated = &wide;
            baseWords = &glosses_.ofReadingRelated.at(key);
          }
          why += "English of its reading " + key + ". ";
        }
      }
      const WordSet& baseEnglish = baseRelated ? *baseRelated : none;
      const WordSet& englishFit = ownEnglish.empty() ? baseEnglish : ownEnglish;
      const WordSet& wordsFit = ownEnglish.empty() ? (baseWords ? *baseWords : none) : ownWords;
      // A verb's form (DORMIA, PRENDA, MORDEU) takes only verbs as synonyms:
      // the analyser's verb reading, else a base of a verb's ending the word
      // is no plural of.
      const bool plural = w.size() > fb.size() && w.compare(0, fb.size(), fb) == 0 && (w.size() - fb.size() == 1 ? w.back() == u'S' : w.compare(fb.size(), std::u16string::npos, u"ES") == 0);
      const bool verbForm = w != fb && (r ? VerbPos(r->pos) : (verb(fb) && !plural));
      std::string n;
      const auto spelledBase = std::find_if(stems.all.begin(), stems.all.end(), [&](const std::string& b) { return Fold(b) == fb; });
      // An ordinal or a number has no synonyms (the thesaurus's CUARTO is a
      // room), nor has a form of a verb whose English is one of the
      // everyday verbs ("give", "go", "have"): the thesaurus's senses of
      // DAR and IR are mostly far from the one meant (DALES is not
      // "golpear", IBAS not "venir").
      const bool ordinal = r && r->tags.find("<ord>") != std::string::npos;
      // An ordinal the analyser's dictionary does not translate keeps only
      // the ordinals of its base's English (CUARTA is "fourth", not CUARTO's
      // "room").
      std::vector<std::string> ordinals;
      if (ordinal && readingGloss.empty() && baseGloss) {
        std::copy_if(baseGloss->begin(), baseGloss->end(), std::back_inserter(ordinals), [](const std::string& p) { return EnglishOrdinal(p); });
        if (!ordinals.empty()) {
          baseGloss = &ordinals;
          why += "English of its ordinal reading only. ";
        }
      }
      if (r && (ordinal || r->pos == "det" || r->pos == "num" || (VerbPos(r->pos) && !readingGloss.empty() && GlossWords(readingGloss).empty()))) n.clear();
      else if (r) n = Synonyms(r->lemma, englishFit, wordsFit, verbForm, why);
      else if (spelledBase != stems.all.end()) n = Synonyms(*spelledBase, englishFit, wordsFit, verbForm, why);
      else if (const auto sp = spellings_.find(fb); sp != spellings_.end()) n = Synonyms(sp->second.front(), englishFit, wordsFit, verbForm, why);
      std::string e = englishText;
      if (e.empty() && baseGloss) {
        // A feminine form takes no gloss that names a man.
        // (BRANCA is "white", not "white man"; SEÑORA is no "gentleman").
        if (Feminine(w)) {
          std::vector<std::string> kept;
          for (const auto& p : *baseGloss) {
            if (!MasculineGloss({p})) kept.push_back(p);
          }
          if (kept.size() < baseGloss->size()) why += "English of " + gtwords::ToUtf8(fb) + " that names a man left out. ";
          e = kept.empty() ? "" : EnglishLine(kept, englishFilter_, lex_.englishLine);
        } else {
          e = EnglishLine(*baseGloss, englishFilter_, lex_.englishLine);
        }
      }
      if (n.empty() && e.empty()) continue;
      // A word of its own used more than its base, which no verb is, is
      // explained by the base's meaning but called no form of it: CIMA (em
      // cima) is far more used than CIMO.
      if (ownReading && ownRank > 0 && (Rank(fb) == 0 || Rank(fb) > ownRank) && !verb(fb)) {
        why += "explained by its rarer base " + gtwords::ToUtf8(fb) + " and called no form of it. ";
      } else {
        formOf = "Forma de " + gtwords::ToUtf8(fb) + ".\n";
        why += "explained through its base " + gtwords::ToUtf8(fb) + ". ";
      }
      explained = true;
      native = n;
      englishText = e;
      break;
    }
    if (!explained) {
      // No base explains it: the word's own synonyms, if any.
      native = Synonyms(reading, ownEnglish, ownWords, false, why);
    }
    nativeFound = !native.empty();
    std::string meaning = formOf + native;
    if (!englishText.empty()) meaning += (meaning.empty() || meaning.back() == '\n' ? "" : "\n") + englishText;
    while (!meaning.empty() && meaning.back() == '\n') meaning.pop_back();
    return meaning;
  }

 private:
  const Lexicon& lex_;
  const SpellingDictionary& main_;
  const SpellingDictionary& other_;
  const Thesaurus& thesaurus_;
  const Thesaurus& otherThesaurus_;
  const EnglishOf& glosses_;
  const Morphology& morph_;
  const std::unordered_set<std::u16string>& englishFilter_;
  const std::unordered_map<std::u16string, int>& rank_;
  const std::unordered_map<std::u16string, std::vector<std::string>>& spellings_;  // most used first
  const bool spanish_;
  std::unordered_map<std::string, std::u16string> folded_;
  std::unordered_map<std::string, bool> spelled_;
  std::unordered_map<std::string, Weighed> synonymCache_;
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
  const auto ranked = ReadRankedWords(paths.rankedWords);
  // The analyser reads the words the frequency list ranks (the readings a
  // player means), before the English glosses, which take its translations.
  struct Glossed {
    Morphology morph;
    EnglishOf glosses;
  };
  auto glossesRead = std::async(std::launch::async, [&paths, &lang, &ranked] {
    auto g = std::make_unique<Glossed>();
    if (!paths.morphAnalyser.empty()) {
      std::vector<std::string> asked;
      for (const auto& r : ranked) {
        const std::size_t n = FoldWord(r, lang).size();
        if (n >= 2 && n <= 7 && !StartsUpper(r)) asked.push_back(r);
      }
      g->morph = Analyse({paths.morphTool, paths.morphAnalyser, paths.morphBilingual}, asked);
    }
    g->glosses = EnglishGlosses(paths, lang, g->morph);
    return g;
  });
  // The frequency list's words are checked against the dictionaries while
  // the forms are listed (listing reads only files, so the dictionaries are
  // free): which dictionary spells each entry, and whether one of the most
  // used knows it only with a capital ("Londres") or only in capitals
  // ("ONU"), which makes it a name or an abbreviation.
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
  std::vector<Stems> stemsOf(wordOrder.size());
  auto stemRange = [&](const SpellingDictionary& m, const SpellingDictionary& o, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      Stems& out = stemsOf[k];
      const auto& forms = spellings.at(wordOrder[k]);
      for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::string& s = forms[i];
        for (const auto* dict : {&m, &o}) {
          for (auto& b : dict->BaseWords(s)) {
            if (b == s) {
              if (i == 0) out.readingIsRoot = true;
              continue;
            }
            if (i == 0 && std::find(out.reading.begin(), out.reading.end(), b) == out.reading.end()) out.reading.push_back(b);
            if (std::find(out.all.begin(), out.all.end(), b) == out.all.end()) out.all.push_back(std::move(b));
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
  for (auto& st : stemsOf) {
    for (auto* b : {&st.all, &st.reading}) {
      std::stable_sort(b->begin(), b->end(), [&](const auto& x, const auto& y) { return rankOf(x) < rankOf(y); });
    }
  }
  // A form of filtered words only is filtered too ("culos"); a form that is
  // also a form of a harmless word is not ("mato" of "matar").
  // A form of a filtered word is filtered too when no harmless base of it is
  // used more than the filtered one: VADIAS is the plural of VADIA before it
  // is a form of VADIAR; MATO of MATAR stays.
  for (std::size_t k = 0; k < wordOrder.size(); ++k) {
    const auto& w = wordOrder[k];
    const auto& b = stemsOf[k].all;  // most used first
    if (b.empty() || lex.allowed.count(w)) continue;
    for (const auto& x : b) {
      const bool filtered = lex.offensive.count(fold(x)) != 0;
      if (filtered) lex.offensive.insert(w);
      if (filtered || lex.allowed.count(fold(x)) || rankOf(x) < (1 << 30)) break;
    }
  }

  const auto thesauriRead = thesauri.get();
  const Thesaurus& thesaurus = thesauriRead->first;
  const Thesaurus& otherThesaurus = thesauriRead->second;
  const auto glossed = glossesRead.get();
  const EnglishOf& glosses = glossed->glosses;
  const auto englishFilter = ReadFilter(paths.englishOffensive, LanguageFor("en"));
  lex.englishLine = spanish ? "En ingl\xC3\xA9s: " : "Em ingl\xC3\xAAs: ";

  // Every word's rank and meaning, on the same threads as the base words;
  // each thread frees its own dictionaries when it is done.
  std::vector<WordInfo> infos(wordOrder.size());
  auto describeRange = [&](const SpellingDictionary& m, const SpellingDictionary& o, std::size_t first, std::size_t last) {
    MeaningWriter writer(lex, m, o, thesaurus, otherThesaurus, glosses, glossed->morph, englishFilter, rank, spellings);
    for (std::size_t k = first; k < last; ++k) {
      const auto& w = wordOrder[k];
      WordInfo& wi = infos[k];
      if (auto r = rank.find(w); r != rank.end()) {
        wi.rank = r->second;
        wi.score = 1e8 / r->second;
      }
      wi.mainSpelling = mainWords.count(w) != 0;
      wi.rareForm = spanish && FutureSubjunctive(w) && (wi.rank == 0 || wi.rank > 3000);
      std::string why;
      wi.meaning = writer.Meaning(w, spellings.at(w), stemsOf[k], wi.native, why);
      if (wi.rank > 0) wi.why = std::move(why);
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
  lex.notSynonym = ReadFilter(paths.notSynonyms, lang);
  if (lang.code == "en") BuildEnglish(lex, paths, words);
  else BuildRomance(lex, paths, words);

  // Own words: short everyday words the dictionaries lack; their meaning is
  // ours and they count as everyday words.
  // Words never used in levels, and the informal words (accepted, with our
  // meaning, never level words).
  lex.notLevel = ReadFilter(paths.notLevelWords, lang);
  auto own = ReadOwnWords(paths.ownWords, lang);
  for (auto& [w, meaning] : ReadOwnWords(paths.informalWords, lang)) {
    lex.notLevel.insert(w);
    own.emplace(w, std::move(meaning));
  }
  for (const auto& [w, meaning] : own) {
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
