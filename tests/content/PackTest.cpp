// The level packs: the validator over the committed assets, the validator's
// own checks on broken input, the spelling rule, and the builder's promise
// that the same inputs give the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/ContentText.h"
#include "content/Lexicon.h"
#include "content/Pack.h"
#include "content/PackCheck.h"
#include "words/WordText.h"

namespace fs = std::filesystem;
using namespace gtcontent;

namespace {

const fs::path kSource = GT_SOURCE_DIR;
const fs::path kAssets = kSource / "assets";
const fs::path kData = kSource / "tools" / "content" / "data";

std::string Report(const Problems& p) {
  std::string out;
  for (std::size_t i = 0; i < p.size() && i < 25; ++i) out += "  " + p[i] + "\n";
  if (p.size() > 25) out += "  ... and " + std::to_string(p.size() - 25) + " more\n";
  return out;
}

const std::map<std::string, LoadedPack>& Packs() {
  static const auto packs = [] {
    std::map<std::string, LoadedPack> m;
    for (const std::string code : {"en", "es", "pt"}) {
      Problems p;
      auto pack = LoadPack(kAssets, code, p);
      EXPECT_TRUE(pack.has_value()) << Report(p);
      if (pack) m.emplace(code, std::move(*pack));
    }
    return m;
  }();
  return packs;
}

const Lexicon& LexiconFor(const std::string& code) {
  static std::map<std::string, Lexicon> cache;
  auto it = cache.find(code);
  if (it == cache.end()) {
    const Language& lang = LanguageFor(code);
    it = cache.emplace(code, BuildLexicon(lang, DefaultPaths(lang, kData))).first;
  }
  return it->second;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under `a` has a byte-identical twin under `b`, and no more.
void ExpectSameTree(const fs::path& a, const fs::path& b) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(a)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), a));
  }
  ASSERT_FALSE(files.empty());
  for (const auto& rel : files) {
    ASSERT_TRUE(fs::exists(b / rel)) << rel;
    EXPECT_TRUE(ReadAll(a / rel) == ReadAll(b / rel)) << rel << " differs";
  }
}

fs::path TempDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gt_content_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

// ---- the committed assets -------------------------------------------------

TEST(CommittedPacks, EveryLevelIsPlayable) {
  ASSERT_EQ(Packs().size(), 3u);
  for (const auto& [code, pack] : Packs()) {
    const Problems p = CheckLevelLines(LanguageFor(code), pack.levels);
    EXPECT_TRUE(p.empty()) << code << ":\n" << Report(p);
  }
}

TEST(CommittedPacks, DifficultyGrowsSmoothlyOverThirtyCities) {
  for (const auto& [code, pack] : Packs()) {
    EXPECT_GE(pack.levels.size(), 1620u) << code;
    const Problems p = CheckDifficulty(pack.levels);
    EXPECT_TRUE(p.empty()) << code << ":\n" << Report(p);
  }
}

TEST(CommittedPacks, WordsAreCommonInoffensiveAndInTheDictionary) {
  const std::map<std::string, double> share = {{"en", 0.99}, {"es", 0.90}, {"pt", 0.90}};
  for (const auto& [code, pack] : Packs()) {
    const Problems p = CheckWords(LexiconFor(code), pack.levels, pack.dictionary, share.at(code));
    EXPECT_TRUE(p.empty()) << code << ":\n" << Report(p);
  }
}

TEST(CommittedPacks, CityListsAgree) {
  Problems p;
  const auto stems = ReadStringList(kAssets / "LevelData" / "CityNamesForCDN.json", "CityNamesForCDN", p);
  const auto colours = ReadStringList(kAssets / "LevelData" / "SectionColors.json", "SectionColors", p);
  ASSERT_TRUE(stems && colours) << Report(p);
  p = CheckCityLists(Packs(), *stems, *colours);
  EXPECT_TRUE(p.empty()) << Report(p);
  EXPECT_EQ(stems->front(), "london");
}

TEST(CommittedPacks, InterfaceTextsHoldEveryKeyInEveryLanguage) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> tables;
  Problems p;
  for (const std::string code : {"en", "es", "pt"}) {
    auto items = ReadItems(kAssets / "Config" / "languages" / ("locdata_" + code + ".json"), p);
    ASSERT_TRUE(items) << Report(p);
    tables[code] = *items;
  }
  p = CheckInterfaceTexts(tables);
  EXPECT_TRUE(p.empty()) << Report(p);
}

// Every key a scene's localized text or the game's code asks for is in the
// tables (the screens' own texts included).
TEST(CommittedPacks, InterfaceTextsCoverEveryKeyTheGameUses) {
  std::set<std::string> used;
  auto walk = [&](auto&& self, const nlohmann::json& j) -> void {
    if (j.is_object()) {
      if (j.value("type", "") == "LocalizedText" && j.contains("key") && j["key"].is_string()) used.insert(j["key"].get<std::string>());
      for (const auto& [k, v] : j.items()) self(self, v);
    } else if (j.is_array()) {
      for (const auto& v : j) self(self, v);
    }
  };
  if (fs::exists(kAssets / "Scenes")) {
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "Scenes")) {
      if (e.path().extension() != ".json") continue;
      const auto doc = nlohmann::json::parse(ReadAll(e.path()), nullptr, false);
      if (!doc.is_discarded()) walk(walk, doc);
    }
  }
  const std::string call = "GetLocalizedValue(\"";
  for (const auto& e : fs::recursive_directory_iterator(kSource / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string text = ReadAll(e.path());
    for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      const auto end = text.find('"', at + call.size());
      if (end != std::string::npos) used.insert(text.substr(at + call.size(), end - at - call.size()));
    }
  }
  Problems p;
  for (const std::string code : {"en", "es", "pt"}) {
    auto items = ReadItems(kAssets / "Config" / "languages" / ("locdata_" + code + ".json"), p);
    ASSERT_TRUE(items) << Report(p);
    std::set<std::string> have;
    for (const auto& [k, v] : *items) have.insert(k);
    for (const auto& k : used) EXPECT_TRUE(have.count(k)) << code << ": the game asks for \"" << k << "\"";
  }
}

// ---- the validator finds faults ---------------------------------------------

TEST(Validator, FindsBrokenLevelLines) {
  struct Case {
    int index;
    std::string line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {1, "TEA,TEE,EAT", "TEE cannot be spelled"},        // E used twice
      {1, "TEA,EAT,EAT", "EAT twice"},
      {1, "TEA,eat,ATE", "outside the language's alphabet"},
      {1, "TE,TE,ET", "wheel of 2 letters"},
      {1, "TEA,AT,EAT", "shorter than 3 letters"},
      {1, "TEA,EAT", "at least two words"},
      {1, "ABCDEFG,ABCDE,ABCDF,ABCDG,ABCEF,ABCEG,ABDEF,ABCDEFG", "cells wide"},  // 5 + 1 + 7
      {11, "CATS,CAT,ACT,SAT", "does not use the whole wheel"},
      {0, "HET,HE,THE", "do not follow the tutorial"},
      {0, "THE,HE,THE,ETH", "three letters and two words"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> levels(static_cast<std::size_t>(c.index) + 1, "THE,HE,THE");
    for (int i = 1; i < c.index; ++i) levels[static_cast<std::size_t>(i)] = "TEA,EAT,ATE";
    levels.back() = c.line;
    const Problems p = CheckLevelLines(LanguageFor("en"), levels);
    bool found = false;
    for (const auto& s : p) found = found || s.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.line << " should give \"" << c.problem << "\", got:\n" << Report(p);
  }
  // A sound first level and a sound bonus level pass.
  std::vector<std::string> good(12, "TEA,EAT,ATE");
  good[0] = "THE,HE,THE";
  good[11] = "CATS,CAT,ACT,CAST";
  EXPECT_TRUE(CheckLevelLines(LanguageFor("en"), good).empty()) << Report(CheckLevelLines(LanguageFor("en"), good));
}

TEST(Validator, FindsPoorDifficultyCurves) {
  std::vector<std::string> flat(1620, "TEA,EAT,ATE");
  const Problems p = CheckDifficulty(flat);
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("already a wheel"));
  EXPECT_TRUE(has("last city averages fewer"));
  EXPECT_TRUE(has("the last city's wheels are 7 letters"));
}

TEST(Validator, FindsMissingKeysAndPlaceholders) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> tables;
  for (const auto& k : RequiredTextKeys()) {
    tables["en"].emplace_back(k, k == "multihint_reach" || k == "pickuphint_reach" ? "{0} {1}" : "x {0}");
    tables["es"].emplace_back(k, k == "multihint_reach" || k == "pickuphint_reach" ? "{0} {1}" : "x {0}");
  }
  tables["es"].pop_back();                                   // mail_modify missing
  tables["es"][0].second = "sin marcador";                   // watch_video without {0}
  const Problems p = CheckInterfaceTexts(tables);
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("es: text key mail_modify is missing"));
  EXPECT_TRUE(has("es: text watch_video has other placeholders"));
  EXPECT_TRUE(has("a piece of noti_type_1 lacks ***"));
}

TEST(Validator, FindsRareOffensiveAndMissingDictionaryWords) {
  Lexicon lex;
  lex.lang = &LanguageFor("en");
  lex.list = {u"ACT", u"CAT", u"CATS", u"SAT", u"TAC"};  // sorted
  lex.minScore = 10;
  lex.info[u"CAT"] = {"(noun) a small cat", 100};
  lex.info[u"ACT"] = {"(noun) a deed", 100};
  lex.info[u"SAT"] = {"", 100};    // no meaning
  lex.info[u"CATS"] = {"A form of CAT.", 5};  // too rare
  lex.offensive = {u"TAC"};
  const std::vector<std::string> levels = {"THE,HE,THE", "CATS,CAT,ACT,SAT,CATS"};
  const std::map<std::u16string, std::string> dictionary = {
      {u"CAT", "x"}, {u"ACT", "x"}, {u"SAT", ""}, {u"CATS", "x"}, {u"THE", "x"}, {u"HE", "x"}, {u"TAC", ""}};
  const Problems p = CheckWords(lex, levels, dictionary, 0.99);
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("SAT is not a common word with a meaning"));
  EXPECT_TRUE(has("CATS is not a common word with a meaning"));
  EXPECT_TRUE(has("only 5 of 6 level words have a meaning"));
  EXPECT_TRUE(has("dictionary key TAC is on the filter list"));
  EXPECT_FALSE(has("CAT is not a common"));

  auto missing = dictionary;
  missing.erase(u"TAC");
  lex.offensive.clear();
  const Problems q = CheckWords(lex, levels, missing, 0.5);
  EXPECT_TRUE(std::any_of(q.begin(), q.end(), [](const std::string& x) {
    return x.find("valid extra word TAC is not in the dictionary") != std::string::npos;
  })) << Report(q);
}

// ---- spelling ---------------------------------------------------------------

TEST(Spelling, UpperCaseAndTheAccentRuleOfEachLanguage) {
  struct Case {
    const char* code;
    const char* word;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"en", "caf\xC3\xA9", u"CAFE"},
      {"en", "don't", u""},
      {"en", "e-mail", u""},
      {"es", "ni\xC3\xB1o", u"NI\xD1O"},
      {"es", "canci\xC3\xB3n", u"CANCION"},
      {"es", "ping\xC3\xBCino", u"PINGUINO"},
      {"es", "coraz\xC3\xB3n", u"CORAZON"},
      {"pt", "cora\xC3\xA7\xC3\xA3o", u"CORA\xC7" u"AO"},
      {"pt", "m\xC3\xA3" "e", u"MAE"},
      {"pt", "ni\xC3\xB1o", u"NINO"},
      {"es", "a\xC3\xA7" "ucar", u"ACUCAR"},
      {"pt", "P\xC3\x83O", u"PAO"},  // already upper case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldWord(c.word, LanguageFor(c.code)), std::u16string(c.expected)) << c.code << " " << c.word;
  }
}

// ---- the builder --------------------------------------------------------------

TEST(Builder, SameInputsGiveTheSameBytes) {
  const fs::path a = TempDir("a"), b = TempDir("b");
  PackOptions o;
  o.contentData = kData;
  o.languages = {"en"};
  o.levels = 108;
  o.assets = a;
  BuildPacks(o);
  o.assets = b;
  BuildPacks(o);
  ExpectSameTree(a, b);
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(Builder, CommittedAssetsMatchAFreshBuild) {
  const fs::path out = TempDir("fresh");
  PackOptions o;
  o.contentData = kData;
  o.assets = out;
  BuildPacks(o);
  ExpectSameTree(out / "LevelData", kAssets / "LevelData");
  ExpectSameTree(out / "Config" / "languages", kAssets / "Config" / "languages");
  fs::remove_all(out);
}
