// The level packs: the validator over the committed assets, the validator's
// own checks on broken input, the spelling rule, and the builder's promise
// that the same inputs give the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/ContentText.h"
#include "tools/content/Lexicon.h"
#include "tools/content/Pack.h"
#include "tools/content/PackCheck.h"
#include "tools/content/Sources.h"
#include "tools/content/Spelling.h"
#include "tools/content/Thesaurus.h"
#include "tools/words/WordText.h"

namespace fs = std::filesystem;
using namespace gtcontent;

namespace {

// Constants in one source file are initialised from top to bottom, so this one must stay above the
// two paths built from it.
const fs::path kSource = GT_SOURCE_DIR;
const fs::path kAssets = kSource / "assets";
const fs::path kData = kSource / "tools" / "content" / "data";

// Prints at most 25 problems, one to a line, and counts the rest: 30 problems give 25 lines and
// "... and 5 more". Without the cap one broken rule could flood the log with a line for each
// level.
std::string Report(const Problems& p) {
  std::string out;
  for (std::size_t i = 0; i < p.size() && i < 25; ++i) out += "  " + p[i] + "\n";
  if (p.size() > 25) out += "  ... and " + std::to_string(p.size() - 25) + " more\n";
  return out;
}

// Loads the three packs on first use and shares them between the tests of this process. A pack
// that fails to load is left out of the map, and its problems are reported once, in whichever test
// called first.
const std::map<std::string, LoadedPack>& Packs() {
  static const auto packs = [] {
    std::map<std::string, LoadedPack> m;
    for (const std::string code : {"en", "es", "pt"}) {
      Problems p;
      auto pack = LoadPack(kAssets, code, p);
      // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
      // stand in a lambda that returns the map.
      EXPECT_TRUE(pack.has_value()) << Report(p);
      if (pack) m.emplace(code, std::move(*pack));
    }
    return m;
  }();
  return packs;
}

// Builds a lexicon the first time its language is asked for. References into a std::map stay valid
// when further entries are added, so a test may hold the lexicons of several languages at once.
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
  // Binary mode keeps line endings untouched, which the byte comparison below depends on.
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
  // A build that wrote nothing would otherwise pass, since the loop below would have no file to
  // compare.
  ASSERT_FALSE(files.empty());
  for (const auto& rel : files) {
    ASSERT_TRUE(fs::exists(b / rel)) << rel;
    // The comparison is made inside EXPECT_TRUE so that a mismatch prints the file name and not
    // two whole packs.
    EXPECT_TRUE(ReadAll(a / rel) == ReadAll(b / rel)) << rel << " differs";
  }
}

// Gives an empty directory, clearing what an earlier run under the same process id may have left.
// The caller removes it at the end.
fs::path TempDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gt_content_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

// ---- the committed assets -------------------------------------------------

TEST(CommittedPacks, EveryLevelIsPlayable) {
  // The loops over Packs() pass silently for a language that did not load, so the number of packs
  // is pinned here.
  ASSERT_EQ(Packs().size(), 3u);
  for (const auto& [code, pack] : Packs()) {
    const Problems p = CheckLevelLines(LanguageFor(code), pack.levels);
    EXPECT_TRUE(p.empty()) << code << ":\n" << Report(p);
  }
}

TEST(CommittedPacks, DifficultyGrowsSmoothlyOverThirtyCities) {
  for (const auto& [code, pack] : Packs()) {
    // 1620 levels over thirty cities come to 54 levels a city.
    EXPECT_GE(pack.levels.size(), 1620u) << code;
    const Problems p = CheckDifficulty(pack.levels);
    EXPECT_TRUE(p.empty()) << code << ":\n" << Report(p);
  }
}

TEST(CommittedPacks, WordsAreCommonInoffensiveAndInTheDictionary) {
  // The smallest share of a pack's level words that must have a meaning, by language. A new
  // language needs an entry here, since at() throws for an unknown code.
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
  // Both lists are dereferenced below, so a failed read has to end the test here, while p still
  // holds the reading problems.
  ASSERT_TRUE(stems && colours) << Report(p);
  p = CheckCityLists(Packs(), *stems, *colours);
  EXPECT_TRUE(p.empty()) << Report(p);
  EXPECT_EQ(stems->front(), "london");
}

TEST(CommittedPacks, InterfaceTextsHoldEveryKeyInEveryLanguage) {
  // Texts are kept as a list of pairs, not a map, so the order of the file and any repeated key
  // reach the check.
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
  // Gathers keys from two places, the scene files and the string literals in the sources, and then
  // looks each one up in the three tables.
  std::set<std::string> used;
  // The lambda takes itself as its first argument because it cannot name itself while it is being
  // defined; that is how it recurses.
  auto walk = [&](auto&& self, const nlohmann::json& j) -> void {
    if (j.is_object()) {
      if (j.value("type", "") == "LocalizedText" && j.contains("key") && j["key"].is_string()) used.insert(j["key"].get<std::string>());
      // The walk goes on into the members of a matching object too, so texts nested inside one
      // another are all found.
      for (const auto& [k, v] : j.items()) self(self, v);
    } else if (j.is_array()) {
      for (const auto& v : j) self(self, v);
    }
  };
  if (fs::exists(kAssets / "Scenes")) {
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "Scenes")) {
      if (e.path().extension() != ".json") continue;
      // With exceptions turned off, text that is not JSON gives a discarded value, which is passed
      // over instead of ending the test.
      const auto doc = nlohmann::json::parse(ReadAll(e.path()), nullptr, false);
      if (!doc.is_discarded()) walk(walk, doc);
    }
  }
  // The opening quote is part of the search text, so a call counts only when its key is written as
  // a literal; keys held in variables are not seen.
  const std::string call = "GetLocalizedValue(\"";
  for (const auto& e : fs::recursive_directory_iterator(kSource / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string text = ReadAll(e.path());
    for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      const auto end = text.find('"', at + call.size());
      // The search text is 19 characters long. For a call at 100 with the key "play", the key
      // starts at 119, the closing quote is at 123, and the length is 123 - 100 - 19 = 4.
      if (end != std::string::npos) used.insert(text.substr(at + call.size(), end - at - call.size()));
    }
  }
  Problems p;
  for (const std::string code : {"en", "es", "pt"}) {
    auto items = ReadItems(kAssets / "Config" / "languages" / ("locdata_" + code + ".json"), p);
    ASSERT_TRUE(items) << Report(p);
    std::set<std::string> have;
    for (const auto& [k, v] : *items) have.insert(k);
    // A non-fatal check, so one run lists all the missing keys of a language.
    for (const auto& k : used) EXPECT_TRUE(have.count(k)) << code << ": the game asks for \"" << k << "\"";
  }
}

// The issue's examples: everyday Spanish forms are accepted wherever a level
// spells them at one of its lengths, and the old non-words are gone.
TEST(CommittedPacks, EverydayFormsAreAcceptedAndNonWordsGone) {
  const auto& es = Packs().at("es");
  std::size_t spelled = 0;
  for (const std::u16string word : {u"FUE", u"TENGO", u"SOY", u"A\u00D1OS", u"SEA", u"CREO"}) {
    for (const auto& line : es.levels) {
      const auto pieces = SplitLevelPieces(gtwords::ToUtf16(line));
      // A copy of the wheel loses each letter as it is used, so a letter counts no more often than
      // the wheel holds it.
      std::u16string left = pieces[0];
      bool spells = true;
      for (char16_t c : word) {
        const auto at = left.find(c);
        if (at == std::u16string::npos) spells = false;
        else left.erase(at, 1);
      }
      // The first piece is the wheel and is skipped; the others are the level's words. FUE is
      // expected only where the level has some word of 3 letters.
      const bool atLength = std::any_of(pieces.begin() + 1, pieces.end(), [&](const auto& w) { return w.size() == word.size(); });
      if (!spells || !atLength) continue;
      ++spelled;
      EXPECT_TRUE(es.dictionary.count(word)) << gtwords::ToUtf8(word) << " is spelled in \"" << line << "\" but not accepted";
    }
  }
  // If no level spelled any of these words, the loop above would have checked nothing.
  EXPECT_GT(spelled, 0u);
  for (const auto& line : es.levels) {
    for (const std::u16string gone : {u"CANCO", u"HEDO", u"ROMPIDA", u"PER", u"JOB"}) {
      const auto pieces = SplitLevelPieces(gtwords::ToUtf16(line));
      // The search starts after the wheel, because a wheel is just a set of letters and may happen
      // to read like one of these.
      EXPECT_EQ(std::find(pieces.begin() + 1, pieces.end(), gone), pieces.end()) << line;
    }
  }
}

// Filtering by sense: blocking a word blocks its forms only when they are
// forms of filtered words alone; harmless words a list names stay by the
// allow-list; both Portuguese spellings and colloquial forms are accepted.
TEST(Lexicons, FilterBySenseAndAcceptEveryRealWord) {
  const Lexicon& es = LexiconFor("es");
  for (const std::u16string w : {u"MATA", u"MATO", u"CABO", u"FUE", u"TIENE", u"TENGO", u"ERES", u"HACE", u"A\u00D1OS", u"DIJO",
                                 u"VAS", u"OYE", u"HORAS", u"OJOS", u"MANOS", u"MAMI", u"POLI", u"PELI", u"ALO"}) {
    EXPECT_TRUE(es.InList(w)) << "es " << gtwords::ToUtf8(w);
  }
  for (const std::u16string w : {u"CULO", u"CULOS", u"COJONES"}) {
    // Two separate demands: the word is known as offensive, and it has also been kept out of the
    // accepted list.
    EXPECT_TRUE(es.IsOffensive(w) && !es.InList(w)) << "es " << gtwords::ToUtf8(w);
  }
  const Lexicon& pt = LexiconFor("pt");
  for (const std::u16string w : {u"PRA", u"TCHAU", u"UAU", u"MIDIA", u"SE\u00C7AO", u"SEC\u00C7AO", u"FATO", u"FACTO", u"ASAS", u"BESTA", u"PERAI"}) {
    EXPECT_TRUE(pt.InList(w)) << "pt " << gtwords::ToUtf8(w);
  }
  const Lexicon& en = LexiconFor("en");
  for (const std::u16string w : {u"KILLS", u"DAMNED", u"COLOUR"}) EXPECT_TRUE(en.InList(w)) << "en " << gtwords::ToUtf8(w);
  for (const std::u16string w : {u"ASSHOLE", u"GODDAMN", u"SCHMUCK", u"HOOTERS", u"SHAG"}) EXPECT_FALSE(en.InList(w)) << "en " << gtwords::ToUtf8(w);
  // Colour is accepted, but levels keep the American spelling; colloquial
  // own words the spelling dictionary lacks are accepted but not level words.
  EXPECT_FALSE(en.IsLevelWord(u"COLOUR"));
  EXPECT_FALSE(es.IsLevelWord(u"PELI"));
  EXPECT_FALSE(pt.IsLevelWord(u"PERAI"));
  // Accents are folded away in the lists, so DIA is the form under which the accented Spanish word
  // is found.
  EXPECT_TRUE(es.IsLevelWord(u"DIA"));
}

// Meanings in the player's language, base words found by hunspell's stemmer.
TEST(Lexicons, MeaningsInTheLanguageItselfThroughHunspellStems) {
  const Lexicon& es = LexiconFor("es");
  // rfind with position 0 can match at the very start only, so a result of 0 means "begins with".
  // The base word has to come first and the synonyms on the next line.
  EXPECT_EQ(es.Meaning(u"TENGO").rfind("Forma de TENER.\nSin\u00F3nimos: ", 0), 0u) << es.Meaning(u"TENGO");
  EXPECT_EQ(es.Meaning(u"PUESTA").find("Forma de PUESTO"), std::string::npos) << es.Meaning(u"PUESTA");
  EXPECT_EQ(es.Meaning(u"ARO").find("Forma de ARAR"), std::string::npos) << es.Meaning(u"ARO");
  const Lexicon& pt = LexiconFor("pt");
  // CARRO is a base word itself, so its meaning opens with the synonyms; the plural CASAS names
  // its base word first.
  EXPECT_EQ(pt.Meaning(u"CARRO").rfind("Sin\u00F4nimos: ", 0), 0u) << pt.Meaning(u"CARRO");
  EXPECT_EQ(pt.Meaning(u"CASAS").rfind("Forma de CASA.", 0), 0u) << pt.Meaning(u"CASAS");
}

// A small Spanish lexicon from fixture sources (a hunspell pair, a ranked
// list, a thesaurus, a bilingual dictionary, our filter and level lists),
// holding one case of each rule the meanings and the level words follow.
Lexicon FixtureLexicon(const fs::path& dir) {
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  write("fx.aff", "SET UTF-8\n\nSFX S Y 1\nSFX S 0 s .\n\nSFX F Y 1\nSFX F o a o\n\nSFX V Y 2\nSFX V ar a ar\nSFX V ar as ar\n\nSFX W Y 1\nSFX W ir \xC3\xAD" "a ir\n");
  // MIA: the possessive "mía" and a form of the rarer "miar"; ROMA: a city
  // and a form of "romo"; VADIAS: the plural of the filtered "vadia" and a
  // form of the harmless, rarer "vadiar".
  // LLEVA: a noun of its own ("a batch") and the form of the more used
  // LLEVAR; BLANCA: the feminine of BLANCO, whose English names a white man
  // too; ACCESO: headed thesaurus lines and a long loose list of slang.
  // MANDA: a noun of its own to the spelling dictionary ("a bequest") that
  // the analyser reads as MANDAR's form only; DIJE: an irregular form of
  // DECIR that the spelling dictionary cannot trace; HUELLAS: a noun the
  // bilingual dictionary lacks, whose rarer-worded sense fits its English.
  // DORMÍA: a verb's form, whose verb has a noun among its synonyms; CUARTA:
  // the ordinal's feminine, whose masculine is a room too; CIMA: a word of
  // its own far more used than CIMO, whose synonym CRISTA shares its letters
  // with the more used CRISTÃ; TREN: a synonym the reviewed list bars; VER:
  // "see", no cross-reference. CICLO: English only the other way, where
  // the more used BIKE lists BICICLETA first; LOBO: its own "wolf", and the
  // cognate "lobe" met only the other way. SACAR: QUITAR shares its "take
  // away", SALIR only the particles of "take out" and "go out".
  write("fx.dic", "40\nmía\nmiar/V\ncasa/S\nhogar\nvivienda\nmorada\nabrigo\nvadia/S\nvadiar/V\nRoma\nromo/F\ndejar\nchato\nobtuso\nmaullar\n"
                  "llevar/V\nlleva\ntanda\ngrupo\nblanco/F\nacceso\nentrada\npaso\naguardiente\nestirar\nplaneta\nboca\ncomienzo\npie\n"
                  "manda\nmandar/V\nherencia\nlegado\ndije\ndecir\nhuella/S\nimpresión\nsensación\nmarca\nrastro\n"
                  "dormir/W\ndescansar\nsosiego\nmentir\ncuarto/F\nhabitación\ncima\ncimo/F\ncrista\ncristã\ntren\nconvoy\nferrocarril\nver\n"
                  "busca\nexamen\ncarro\nvehículo\nmeta\nfin\nlíquido\ndisco\nvisitar\nhallar\nciclo\nbicicleta\nlobo/S\nsacar\nquitar\nsalir\n");
  write("ranked.json", "[\"casa\", \"boca\", \"comienzo\", \"pie\", \"m\xC3\xAD" "a\", \"hogar\", \"vivienda\", \"morada\", \"roma\", \"vadia\", \"dejar\", \"maullar\", \"chato\", \"obtuso\", "
                       "\"llevar\", \"grupo\", \"tanda\", \"lleva\", \"blanco\", \"blanca\", \"paso\", \"entrada\", \"acceso\", \"aguardiente\", \"estirar\", \"planeta\", "
                       "\"dije\", \"decir\", \"impresi\xC3\xB3n\", \"sensaci\xC3\xB3n\", \"herencia\", \"manda\", \"mandar\", \"legado\", \"huellas\", \"huella\", \"marca\", \"rastro\", "
                       "\"dormir\", \"descansar\", \"sosiego\", \"dorm\xC3\xAD" "a\", \"mentir\", \"cuarto\", \"cuarta\", \"habitaci\xC3\xB3n\", \"cima\", \"crist\xC3\xA3\", \"crista\", \"cimo\", "
                       "\"tren\", \"ferrocarril\", \"convoy\", \"ver\", \"busca\", \"examen\", \"carro\", \"veh\xC3\xAD" "culo\", \"meta\", \"fin\", \"l\xC3\xAD" "quido\", \"disco\", \"visitar\", \"hallar\", \"bicicleta\", \"lobo\", \"ciclo\", \"salir\", \"quitar\", \"sacar\"]");
  // The thesaurus lists a sense's synonyms alphabetically: the rare "abrigo" first.
  write("th.dat", "UTF-8\nmiar|1\n-|maullar|chato\ncasa|1\n-|abrigo|hogar|morada|vivienda\nhogar|1\n-|casa\n"
                  "vivienda|1\n-|casa\nmorada|1\n-|casa\nromo|1\n-|chato|obtuso\nchato|1\n-|romo\nobtuso|1\n-|romo\n"
                  "lleva|1\n-|tanda|grupo\ntanda|1\n-|lleva\ngrupo|1\n-|lleva\n"
                  // Lines headed by a word list that word's own synonyms (ENTRADA's "boca").
                  "acceso|3\n(Sin\xC3\xB3nimo)entrada|entrada|boca|comienzo|acceso\n(Sin\xC3\xB3nimo)paso|paso|acceso|pie\n"
                  "(Sin\xC3\xB3nimo)aguardiente|aguardiente|acceso|x0|x1|x2|x3|x4|x5|x6|x7|x8|x9|x10|x11|x12|x13|x14|x15|x16|x17|x18|x19|x20|x21|x22|x23|x24|x25|x26|x27|x28|x29\n"
                  "entrada|1\n(Sin\xC3\xB3nimo)acceso|acceso|entrada\npaso|1\n(Sin\xC3\xB3nimo)acceso|acceso|paso\n"
                  "aguardiente|1\n(Sin\xC3\xB3nimo)acceso|acceso|aguardiente\nboca|1\n-|entrada\ncomienzo|1\n-|entrada\n"
                  "manda|1\n-|herencia|legado\nherencia|1\n-|manda\nlegado|1\n-|manda\n"
                  "huella|2\n-|impresi\xC3\xB3n|sensaci\xC3\xB3n\n-|marca|rastro\nimpresi\xC3\xB3n|1\n-|huella\nsensaci\xC3\xB3n|1\n-|huella\n"
                  "marca|1\n-|huella\nrastro|1\n-|huella\n"
                  "dormir|1\n-|sosiego|descansar\ndescansar|1\n-|dormir\nsosiego|1\n-|dormir\ncuarto|1\n-|habitaci\xC3\xB3n\n"
                  "cimo|1\n-|crista\ncrista|1\n-|cimo\ncrist\xC3\xA3|1\n-|cat\xC3\xB3lica\ntren|1\n-|ferrocarril|convoy\n"
                  // BUSCA: a plain line whose lone synonym meets the English
                  // only through WordNet's neighbours; CARRO: a head that does;
                  // META: a head whose English meets only through the
                  // neighbour of a reverse translation (LÍQUIDO translates "net").
                  "busca|1\n-|examen\nexamen|1\n-|busca\ncarro|1\n(Sin\xC3\xB3nimo)veh\xC3\xAD" "culo|veh\xC3\xAD" "culo|carro\n"
                  "meta|2\n(Sin\xC3\xB3nimo)l\xC3\xAD" "quido|l\xC3\xAD" "quido|puro\n(Sin\xC3\xB3nimo)fin|fin|meta\n"
                  // VISITAR and HALLAR share only the everyday "see".
                  "visitar|1\n-|hallar\nhallar|1\n-|visitar\n"
                  "sacar|1\n-|quitar|salir\nquitar|1\n-|sacar\nsalir|1\n-|sacar\n");
  // dictd: "mía" is "mine"; "dejar" comes with its words run together.
  // ESTIRAR: a typo ("strech") and a word that is no English at all;
  // PLANETA: its cognate last and a translation hardly used.
  const std::string entries[][2] = {{"blanco", "blanco /blanko/\nwhite man, white\n"},
                                    {"planeta", "planeta /planeta/\norb, globe, planet\n"},
                                    {"estirar", "estirar /estirar/\nstrech, qzxvw\n"},
                                    {"llevar", "llevar /levar/\ntake, carry\n"},
                                    {"m\xC3\xAD" "a", "m\xC3\xAD" "a /mi.a/\nmine\n"},
                                    {"dejar", "dejar /dexar/\nleavebehind\n"},
                                    {"decir", "decir /deθir/\nsay, tell\n"},
                                    {"mandar", "mandar /mandar/\norder\n"},
                                    {"marca", "marca /marka/\nmark, footprint\n"},
                                    {"rastro", "rastro /rastro/\ntrail, footprint\n"},
                                    {"impresi\xC3\xB3n", "impresi\xC3\xB3n /impresjon/\nimpression\n"},
                                    {"sensaci\xC3\xB3n", "sensaci\xC3\xB3n /sensaθjon/\nfeeling\n"},
                                    {"dormir", "dormir /dormir/\nsleep, rest\n"},
                                    {"descansar", "descansar /deskansar/\nrest\n"},
                                    {"sosiego", "sosiego /sosjego/\nrest, calm\n"},
                                    {"mentir", "mentir /mentir/\ntellalie\n"},
                                    {"disco", "disco /disko/\ndisk, grammophone\n"},
                                    {"visitar", "visitar /bisitar/\nvisit, see\n"},
                                    {"hallar", "hallar /aLar/\nfind, see\n"},
                                    {"cuarto", "cuarto /kwarto/\nroom, fourth\n"},
                                    {"habitaci\xC3\xB3n", "habitaci\xC3\xB3n /abitaθjon/\nroom\n"},
                                    {"cimo", "cimo /θimo/\ntop, summit\n"},
                                    {"crista", "crista /krista/\ncrest, top\n"},
                                    {"tren", "tren /tren/\ntrain\n"},
                                    {"ferrocarril", "ferrocarril /ferokaril/\nrailway, train\n"},
                                    {"convoy", "convoy /kombOi/\nconvoy, train\n"},
                                    {"ver", "ver /ber/\nsee\n"},
                                    {"busca", "busca /buska/\nsearch\n"},
                                    {"examen", "examen /eksamen/\nexamination\n"},
                                    {"carro", "carro /karo/\ncar\n"},
                                    {"veh\xC3\xAD" "culo", "veh\xC3\xAD" "culo /beikulo/\nvehicle\n"},
                                    {"meta", "meta /meta/\ngoal\n"},
                                    {"fin", "fin /fin/\nend, goal\n"},
                                    {"l\xC3\xAD" "quido", "l\xC3\xAD" "quido /likido/\nliquid\n"},
                                    {"lobo", "lobo /lobo/\nwolf\n"},
                                    {"sacar", "sacar /sakar/\ntake out, take away\n"},
                                    {"quitar", "quitar /kitar/\nremove, take away\n"},
                                    {"salir", "salir /salir/\ngo out, go away\n"}};
  std::string data, index;
  auto base64 = [](std::size_t v) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    do {
      out.insert(out.begin(), digits[v % 64]);
      v /= 64;
    } while (v);
    return out;
  };
  for (const auto& [head, body] : entries) {
    index += head + "\t" + base64(data.size()) + "\t" + base64(body.size()) + "\n";
    data += body;
  }
  write("dict.index", index);
  write("dict.dict", data);
  // English -> Spanish: "net" is LÍQUIDO's (a net amount); BIKE lists
  // CICLO after BICICLETA, CYCLE first; LOBE and WOLF both list LOBO.
  const std::string reverseEntries[][2] = {{"bike", "bike /baik/\nbicicleta, ciclo\n"},
                                           {"cycle", "cycle /saikl/\nciclo\n"},
                                           {"lobe", "lobe /loub/\nlobo\n"},
                                           {"net", "net /net/\nl\xC3\xAD" "quido\n"},
                                           {"wolf", "wolf /wulf/\nlobo\n"}};
  std::string reverseData, reverseIndex;
  for (const auto& [head, body] : reverseEntries) {
    reverseIndex += head + "\t" + base64(reverseData.size()) + "\t" + base64(body.size()) + "\n";
    reverseData += body;
  }
  write("reverse.index", reverseIndex);
  write("reverse.dict", reverseData);
  // WordNet's nouns: a search is an examination, a car a vehicle, a net a goal.
  {
    std::string nouns, nounIndex;
    std::map<std::string, std::size_t> at;
    const std::vector<std::pair<std::string, std::string>> synsets = {{"examination", ""}, {"vehicle", ""}, {"goal", ""},
                                                                       {"search", "examination"}, {"car", "vehicle"}, {"net", "goal"}};
    for (const auto& [word, broader] : synsets) {
      char offset[16];
      std::snprintf(offset, sizeof offset, "%08zu", nouns.size());
      at[word] = nouns.size();
      char target[16];
      std::snprintf(target, sizeof target, "%08zu", broader.empty() ? std::size_t{0} : at.at(broader));
      nouns += std::string(offset) + " 04 n 01 " + word + " 0 " + (broader.empty() ? "000" : "001 @ " + std::string(target) + " n 0000") + " | a gloss\n";
      nounIndex += word + " n 1 " + (broader.empty() ? "0" : "1 @") + " 1 0 " + std::string(offset) + "\n";
    }
    fs::create_directories(dir / "wn");
    std::ofstream(dir / "wn" / "data.noun", std::ios::binary) << nouns;
    std::ofstream(dir / "wn" / "index.noun", std::ios::binary) << nounIndex;
  }
  write("english.txt", "leave\nbehind\nmine\ntake\ncarry\nwhite\nman\norb\nglobe\nplanet\nstretch\nstench\nsay\ntell\nsend\norder\n"
                       "mark\nfootprint\ntrail\nimpression\nfeeling\n"
                       "a\nsleep\nrest\ncalm\ntel\nla\ntell\nlie\nroom\nfourth\ntop\nsummit\ncrest\ntrain\nrailway\nconvoy\nsee\n"
                       "search\nexamination\ncar\nvehicle\ngoal\nend\nliquid\nnet\ndisk\ngram\nmop\nhone\nvisit\nfind\n"
                       "bike\ncycle\nlobe\nwolf\nremove\nout\naway\ngo\n");
  // The analyser and its bilingual dictionary, compiled from their source
  // form as the Debian packages ship theirs.
  write("morph.dix", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dictionary><alphabet>abcdefghijklmnopqrstuvwxyz</alphabet>\n"
                     "<sdefs><sdef n=\"vblex\"/><sdef n=\"n\"/><sdef n=\"f\"/><sdef n=\"pri\"/><sdef n=\"ifi\"/><sdef n=\"p1\"/>"
                     "<sdef n=\"p3\"/><sdef n=\"sg\"/><sdef n=\"pl\"/><sdef n=\"adj\"/><sdef n=\"ord\"/></sdefs>\n<section id=\"main\" type=\"standard\">\n"
                     "<e><p><l>manda</l><r>mandar<s n=\"vblex\"/><s n=\"pri\"/><s n=\"p3\"/><s n=\"sg\"/></r></p></e>\n"
                     "<e><p><l>dije</l><r>decir<s n=\"vblex\"/><s n=\"ifi\"/><s n=\"p1\"/><s n=\"sg\"/></r></p></e>\n"
                     "<e><p><l>huellas</l><r>huella<s n=\"n\"/><s n=\"f\"/><s n=\"pl\"/></r></p></e>\n"
                     "<e><p><l>huella</l><r>huella<s n=\"n\"/><s n=\"f\"/><s n=\"sg\"/></r></p></e>\n"
                     "<e><p><l>cuarta</l><r>cuarta<s n=\"n\"/><s n=\"f\"/><s n=\"sg\"/></r></p></e>\n"
                     "<e><p><l>cuarta</l><r>cuarto<s n=\"adj\"/><s n=\"ord\"/><s n=\"f\"/><s n=\"sg\"/></r></p></e>\n</section></dictionary>\n");
  write("bilingual.dix", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dictionary><alphabet/>\n"
                         "<sdefs><sdef n=\"vblex\"/><sdef n=\"n\"/><sdef n=\"f\"/></sdefs>\n<section id=\"main\" type=\"standard\">\n"
                         "<e><p><l>mandar<s n=\"vblex\"/></l><r>send<s n=\"vblex\"/></r></p></e>\n"
                         "<e><p><l>decir<s n=\"vblex\"/></l><r>say<s n=\"vblex\"/></r></p></e>\n"
                         "<e><p><l>huella<s n=\"n\"/><s n=\"f\"/></l><r>footprint<s n=\"n\"/></r></p></e>\n</section></dictionary>\n");
  for (const char* part : {"morph", "bilingual"}) {
    const std::string compile = "lt-comp lr '" + (dir / part).string() + ".dix' '" + (dir / part).string() + ".bin' > /dev/null";
    EXPECT_EQ(std::system(compile.c_str()), 0) << "lt-comp (Debian's lttoolbox-dev) must compile " << part << ".dix";
  }
  // Spoken-English counts: "orb" is hardly used; "Carry" mostly as a name.
  write("counts.json", "[{\"word\": \"leave\", \"count\": 500}, {\"word\": \"behind\", \"count\": 400}, {\"word\": \"mine\", \"count\": 600}, "
                       "{\"word\": \"take\", \"count\": 900}, {\"word\": \"carry\", \"count\": 3}, {\"word\": \"Carry\", \"count\": 300}, "
                       "{\"word\": \"white\", \"count\": 700}, {\"word\": \"man\", \"count\": 900}, {\"word\": \"orb\", \"count\": 2}, "
                       "{\"word\": \"globe\", \"count\": 50}, {\"word\": \"planet\", \"count\": 200}, {\"word\": \"stretch\", \"count\": 100}, "
                       "{\"word\": \"tel\", \"count\": 1}, {\"word\": \"la\", \"count\": 90}, {\"word\": \"tell\", \"count\": 800}, {\"word\": \"a\", \"count\": 9000}, "
                       "{\"word\": \"lie\", \"count\": 300}, "
                       "{\"word\": \"disk\", \"count\": 400}, {\"word\": \"gram\", \"count\": 130}, {\"word\": \"mop\", \"count\": 210}, {\"word\": \"hone\", \"count\": 37}, "
                       "{\"word\": \"bike\", \"count\": 400}, {\"word\": \"cycle\", \"count\": 60}, {\"word\": \"lobe\", \"count\": 10}, "
                       "{\"word\": \"wolf\", \"count\": 300}]");
  write("offensive.txt", "vadia\n");
  write("not_level.txt", "# names\nroma\n");
  write("not_synonym.txt", "# words of another country\nferrocarril\n");
  LexiconPaths p;
  p.spelling = dir / "fx";
  p.rankedWords = dir / "ranked.json";
  p.thesaurus = dir / "th.dat";
  p.dictIndex = dir / "dict.index";
  p.dictData = dir / "dict.dict";
  p.reverseIndex = dir / "reverse.index";
  p.reverseData = dir / "reverse.dict";
  p.wordnetDir = dir / "wn";
  p.englishWordList = dir / "english.txt";
  p.wordCounts = dir / "counts.json";
  p.offensive = dir / "offensive.txt";
  p.notLevelWords = dir / "not_level.txt";
  p.notSynonyms = dir / "not_synonym.txt";
  p.morphTool = "/usr/bin/lt-proc";
  p.morphAnalyser = dir / "morph.bin";
  p.morphBilingual = dir / "bilingual.bin";
  return BuildLexicon(LanguageFor("es"), p);
}

// The rules the meanings and level words follow, one small case each.
TEST(Lexicons, ReadingsNamesSynonymOrderAndFilteredForms) {
  const fs::path dir = TempDir("fixture");
  const Lexicon lex = FixtureLexicon(dir);
  // A homograph: MIA explains the possessive the player reads, not "a form of MIAR".
  EXPECT_EQ(lex.Meaning(u"MIA"), "En ingl\u00E9s: mine");
  // A thesaurus group listed alphabetically: the most used synonyms first, the rare one left out.
  EXPECT_EQ(lex.Meaning(u"CASA"), "Sin\u00F3nimos: hogar, vivienda, morada");
  // A form of a filtered word is filtered although it is also a form of a rarer harmless word.
  EXPECT_TRUE(lex.IsOffensive(u"VADIAS"));
  EXPECT_FALSE(lex.InList(u"VADIAS"));
  EXPECT_TRUE(lex.InList(u"VADIAR"));
  // A name: accepted when traced, never a level word, though it has a meaning.
  EXPECT_TRUE(lex.InList(u"ROMA"));
  ASSERT_NE(lex.Find(u"ROMA"), nullptr);
  EXPECT_FALSE(lex.Meaning(u"ROMA").empty()) << lex.Find(u"ROMA")->why;
  EXPECT_FALSE(lex.IsLevelWord(u"ROMA"));
  EXPECT_TRUE(lex.IsLevelWord(u"CASA"));
  // Words the dictionary ran together get their spaces back.
  EXPECT_EQ(lex.Meaning(u"DEJAR"), "En ingl\u00E9s: leave behind");
  // A word of its own is read as the form of a more used base with English.
  EXPECT_EQ(lex.Meaning(u"LLEVA"), "Forma de LLEVAR.\nEn ingl\u00E9s: take, carry") << (lex.Find(u"LLEVA") ? lex.Find(u"LLEVA")->why : "not in the lexicon");
  // A feminine keeps the English of its base that names no man.
  EXPECT_EQ(lex.Meaning(u"BLANCA"), "Forma de BLANCO.\nEn ingl\u00E9s: white") << (lex.Find(u"BLANCA") ? lex.Find(u"BLANCA")->why : "not in the lexicon");
  // The heads of a headed thesaurus are the synonyms, not the heads' own
  // synonyms, and a head of a long loose list is left out.
  EXPECT_EQ(lex.Meaning(u"ACCESO"), "Sin\u00F3nimos: paso, entrada") << (lex.Find(u"ACCESO") ? lex.Find(u"ACCESO")->why : "not in the lexicon");
  // A typo of the dictionary mended, a phrase that is no English dropped.
  EXPECT_EQ(lex.Meaning(u"ESTIRAR"), "En ingl\u00E9s: stretch") << (lex.Find(u"ESTIRAR") ? lex.Find(u"ESTIRAR")->why : "not in the lexicon");
  // The cognate first, then the most used; a translation hardly used left out.
  ASSERT_NE(lex.Find(u"PLANETA"), nullptr);
  EXPECT_EQ(lex.Meaning(u"PLANETA"), "En ingl\u00E9s: planet, globe") << lex.Find(u"PLANETA")->why;
  // The analyser's readings: a verb form the spelling dictionary also lists
  // as a noun is the verb's form, with the reading's English first; an
  // irregular form finds its verb; the English of a lemma only the
  // analyser's dictionary translates picks the sense whose synonyms fit it.
  auto why = [&](const std::u16string& w) { return lex.Find(w) ? lex.Find(w)->why : std::string("not in the lexicon"); };
  EXPECT_EQ(lex.Meaning(u"MANDA"), "Forma de MANDAR.\nEn ingl\u00E9s: send, order") << why(u"MANDA");
  EXPECT_EQ(lex.Meaning(u"DIJE"), "Forma de DECIR.\nEn ingl\u00E9s: say, tell") << why(u"DIJE");
  EXPECT_EQ(lex.Meaning(u"HUELLAS"), "Forma de HUELLA.\nSin\u00F3nimos: marca, rastro\nEn ingl\u00E9s: footprint") << why(u"HUELLAS");
  // A verb's form takes only verbs as synonyms.
  EXPECT_EQ(lex.Meaning(u"DORMIA"), "Forma de DORMIR.\nSin\u00F3nimos: descansar\nEn ingl\u00E9s: sleep, rest") << why(u"DORMIA");
  // A run-together gloss split into the most used words.
  EXPECT_EQ(lex.Meaning(u"MENTIR"), "En ingl\u00E9s: tell a lie") << why(u"MENTIR");
  // A split into a word hardly used is none: the phrase, no English, goes.
  EXPECT_EQ(lex.Meaning(u"DISCO"), "En ingl\u00E9s: disk") << why(u"DISCO");
  // The ordinal's feminine: the ordinal's English, not the room's synonyms.
  EXPECT_EQ(lex.Meaning(u"CUARTA"), "Forma de CUARTO.\nEn ingl\u00E9s: fourth") << why(u"CUARTA");
  // A word far more used than its base is no form of it; a synonym keeps
  // its spelling where the more used spelling of its letters is another word.
  EXPECT_EQ(lex.Meaning(u"CIMA"), "Sin\u00F3nimos: crista\nEn ingl\u00E9s: top, summit") << why(u"CIMA");
  // A word the reviewed list bars is no synonym.
  EXPECT_EQ(lex.Meaning(u"TREN"), "Sin\u00F3nimos: convoy\nEn ingl\u00E9s: train") << why(u"TREN");
  // "see" is a translation, not a cross-reference, but too everyday a verb
  // to tie two words' senses.
  EXPECT_EQ(lex.Meaning(u"VER"), "En ingl\u00E9s: see") << why(u"VER");
  EXPECT_EQ(lex.Meaning(u"VISITAR"), "En ingl\u00E9s: visit, see") << why(u"VISITAR");
  // English met only through WordNet's neighbours: a lone synonym of a plain
  // line is left out, a head of the thesaurus is kept; a head whose English
  // meets only through the neighbour of a reverse translation is left out.
  EXPECT_EQ(lex.Meaning(u"BUSCA"), "En ingl\u00E9s: search") << why(u"BUSCA");
  EXPECT_EQ(lex.Meaning(u"CARRO"), "Sin\u00F3nimos: veh\u00EDculo\nEn ingl\u00E9s: car") << why(u"CARRO");
  EXPECT_EQ(lex.Meaning(u"META"), "Sin\u00F3nimos: fin\nEn ingl\u00E9s: goal") << why(u"META");
  // English met only the other way: first the English word that lists the
  // word first, though another is more used; a cognate met only the other
  // way after the word's own translation whose entry lists it first.
  EXPECT_EQ(lex.Meaning(u"CICLO"), "En ingl\u00E9s: cycle, bike") << why(u"CICLO");
  EXPECT_EQ(lex.Meaning(u"LOBO"), "En ingl\u00E9s: wolf, lobe") << why(u"LOBO");
  EXPECT_EQ(lex.Meaning(u"LOBOS"), "Forma de LOBO.\nEn ingl\u00E9s: wolf, lobe") << why(u"LOBOS");
  // A phrasal verb's particle ties no synonym; the whole phrase does.
  EXPECT_EQ(lex.Meaning(u"SACAR"), "Sin\u00F3nimos: quitar\nEn ingl\u00E9s: take out, take away") << why(u"SACAR");
  fs::remove_all(dir);
}

// The packs' meanings for the cases players reported: the number, the
// possessive and the throne, not forms of rarer verbs; no masculine gloss
// for a feminine; no base reached through a prefix; informal English words
// accepted but not level words; the common sense of an English word first.
TEST(CommittedPacks, MeaningsOfTheReportedWords) {
  const auto& es = Packs().at("es").dictionary;
  const auto& pt = Packs().at("pt").dictionary;
  for (const std::u16string w : {u"SEIS", u"CIEN", u"MIA", u"TRONO"}) {
    ASSERT_TRUE(es.count(w)) << gtwords::ToUtf8(w);
    EXPECT_EQ(es.at(w).rfind("Forma de", 0), std::string::npos) << gtwords::ToUtf8(w) << ": " << es.at(w);
  }
  ASSERT_TRUE(pt.count(u"DOIS"));
  EXPECT_EQ(pt.at(u"DOIS"), "Em ingl\u00EAs: two");
  EXPECT_EQ(es.at(u"SE\u00D1ORA").find("gentleman"), std::string::npos) << es.at(u"SE\u00D1ORA");
  EXPECT_EQ(es.at(u"APURO").find("pure"), std::string::npos) << es.at(u"APURO");
  std::size_t runTogether = 0;
  for (const auto* dict : {&es, &pt}) {
    for (const auto& [word, meaning] : *dict) {
      for (const char* joined : {"leavebehind", "givebirth", "getmarried"}) runTogether += meaning.find(joined) != std::string::npos;
    }
  }
  EXPECT_EQ(runTogether, 0u);
  const Lexicon& enLex = LexiconFor("en");
  for (const std::u16string w : {u"OOH", u"NAH", u"BRO", u"SHH", u"AAH", u"AUNTIE", u"BLOKE", u"PHEW", u"HIYA"}) {
    EXPECT_TRUE(enLex.InList(w) && !enLex.Meaning(w).empty() && !enLex.IsLevelWord(w)) << gtwords::ToUtf8(w);
  }
  // Forms of common verbs through the verb, the Brazilian thesaurus's heads
  // as synonyms (no slang names of spirits), a typo of the dictionary
  // mended, the cognate first; an English verb form with verb senses only.
  EXPECT_EQ(pt.at(u"LEVA").rfind("Forma de LEVAR.", 0), 0u) << pt.at(u"LEVA");
  EXPECT_EQ(pt.at(u"VIM").rfind("Forma de VIR.", 0), 0u) << pt.at(u"VIM");
  ASSERT_TRUE(pt.count(u"BRANCA"));
  EXPECT_EQ(pt.at(u"BRANCA"), "Forma de BRANCO.\nEm ingl\u00EAs: white");
  EXPECT_NE(pt.at(u"ESTICAR").find("stretch"), std::string::npos) << pt.at(u"ESTICAR");
  EXPECT_NE(pt.at(u"DESERTO").find("Em ingl\u00EAs: desert"), std::string::npos) << pt.at(u"DESERTO");
  EXPECT_NE(pt.at(u"ACESSO").find("Em ingl\u00EAs: access"), std::string::npos) << pt.at(u"ACESSO");
  EXPECT_NE(pt.at(u"ACESSO").find("entrada"), std::string::npos) << pt.at(u"ACESSO");
  EXPECT_EQ(pt.at(u"LEVANTE").find("LEVAR"), std::string::npos) << pt.at(u"LEVANTE");
  EXPECT_EQ(enLex.Meaning(u"PUTTING").find("(noun)"), std::string::npos) << enLex.Meaning(u"PUTTING");
  // Irregular past forms through their verb's verb senses (DID is no party).
  for (const std::u16string w : {u"DID", u"FLEW", u"STOLE"}) {
    EXPECT_EQ(enLex.Meaning(w).rfind("A form of ", 0), 0u) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
    EXPECT_EQ(enLex.Meaning(w).find("(noun)"), std::string::npos) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
  }
  // No word among the very most used as a synonym beside an English line.
  EXPECT_EQ(pt.at(u"QUANTAS"), "Forma de QUANTO.\nEm ingl\u00EAs: how much");
  EXPECT_EQ(pt.at(u"COMO").find("Sin\u00F4nimos: que"), std::string::npos) << pt.at(u"COMO");
  EXPECT_NE(enLex.Meaning(u"WHALE").find("cetacean"), std::string::npos);
  EXPECT_LT(enLex.Meaning(u"WHALE").find("cetacean"), enLex.Meaning(u"WHALE").find("large person"));
  // Spanish verb forms the dictionaries also list as nouns, an irregular
  // form, and lemmas only the analyser's dictionary translates; nouns the
  // analyser knows (PELO) and a plural-only noun stay themselves.
  EXPECT_EQ(es.at(u"MANDA").rfind("Forma de MANDAR.", 0), 0u) << es.at(u"MANDA");
  EXPECT_EQ(es.at(u"DIJE").rfind("Forma de DECIR.", 0), 0u) << es.at(u"DIJE");
  EXPECT_EQ(es.at(u"DATE").rfind("Forma de DAR.", 0), 0u) << es.at(u"DATE");
  EXPECT_NE(es.at(u"HUELLAS").find("footprint"), std::string::npos) << es.at(u"HUELLAS");
  EXPECT_NE(es.at(u"HUMANOS").find("human"), std::string::npos) << es.at(u"HUMANOS");
  EXPECT_NE(es.at(u"ANSIOSO").find("anxious"), std::string::npos) << es.at(u"ANSIOSO");
  EXPECT_NE(es.at(u"QUEDAR").find("stay"), std::string::npos) << es.at(u"QUEDAR");
  EXPECT_EQ(es.at(u"PELO").find("Forma de"), std::string::npos) << es.at(u"PELO");
  EXPECT_EQ(es.at(u"MODALES").find("Forma de"), std::string::npos) << es.at(u"MODALES");
  // Synonyms met only through loosely widened English, nouns for a verb's
  // forms, European words for Brazilian ones, a wrong gloss, a word called
  // a form of its rarer base; a gloss split into rare words, the ordinal's
  // feminine with the room's synonyms, weak lone synonyms; an English
  // adjective's rare noun sense first, a superlative with verb senses.
  const std::pair<std::u16string, const char*> notShown[] = {
      {u"ALVOS", "l\u00EDquido"}, {u"CRE", "aumento"}, {u"MORDEU", "queimar"}, {u"DORMIA", "sossego"},
      {u"TRENS", "comboio"},       {u"SUMIU", "recede"}, {u"CIMA", "Forma de"}, {u"CIMA", "crist\u00E3"}};
  for (const auto& [w, text] : notShown) {
    ASSERT_TRUE(pt.count(w)) << gtwords::ToUtf8(w);
    EXPECT_EQ(pt.at(w).find(text), std::string::npos) << gtwords::ToUtf8(w) << ": " << pt.at(w);
  }
  EXPECT_NE(pt.at(u"SUMIU").find("disappear"), std::string::npos) << pt.at(u"SUMIU");
  EXPECT_NE(es.at(u"MIENTE").find("tell a lie"), std::string::npos) << es.at(u"MIENTE");
  EXPECT_EQ(es.at(u"CUARTA"), "Forma de CUARTO.\nEn ingl\u00E9s: fourth");
  EXPECT_EQ(es.at(u"BUSCA").find("examen"), std::string::npos) << es.at(u"BUSCA");
  EXPECT_EQ(es.at(u"ABRO").find("aclarar"), std::string::npos) << es.at(u"ABRO");
  EXPECT_EQ(enLex.Meaning(u"EARNEST").rfind("(adjective)", 0), 0u) << enLex.Meaning(u"EARNEST");
  for (const std::u16string w : {u"CLOSEST", u"BIGGEST"}) {
    EXPECT_EQ(enLex.Meaning(w).rfind("A form of ", 0), 0u) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
    EXPECT_EQ(enLex.Meaning(w).find("(verb)"), std::string::npos) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
    EXPECT_EQ(enLex.Meaning(w).find("(adverb)"), std::string::npos) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
  }
  // English met only the other way: first the English word that lists the
  // word first (CICLO), a rarer cognate after the word's own translation
  // (LOBO); glosses of the dictionary plainly wrong or thin, mended by hand;
  // a European sense's synonym left out; no synonym tied by a particle.
  EXPECT_EQ(pt.at(u"CICLO").find("Em ingl\u00EAs: cycle"), 0u) << pt.at(u"CICLO");
  EXPECT_NE(pt.at(u"LOBOS").find("Em ingl\u00EAs: wolf"), std::string::npos) << pt.at(u"LOBOS");
  const std::tuple<const std::map<std::u16string, std::string>*, std::u16string, const char*, bool> glosses[] = {
      {&pt, u"COMI", "relish", false},    {&pt, u"DIRE\u00C7AO", "direction", true}, {&pt, u"RESSACA", "hangover", true},
      {&pt, u"DESSES", "that one's", false}, {&pt, u"FASE", "est\u00E1dio", false}, {&pt, u"SOU", "creature", false},
      {&es, u"HAS", "credit", false},       {&es, u"SACANDO", "salir", false}, {&es, u"SAQUEN", "salir", false},
      {&pt, u"SAIU", "leave", true}};
  for (const auto& [dict, w, text, shown] : glosses) {
    ASSERT_TRUE(dict->count(w)) << gtwords::ToUtf8(w);
    EXPECT_EQ(dict->at(w).find(text) != std::string::npos, shown) << gtwords::ToUtf8(w) << ": " << dict->at(w);
  }
  // A form explained through its base shows only senses the form can have:
  // a verb's past no "having a handle", a form in -s no adjective.
  for (const std::u16string w : {u"HANDLED", u"SEARS"}) {
    EXPECT_EQ(enLex.Meaning(w).rfind("A form of ", 0), 0u) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
    EXPECT_EQ(enLex.Meaning(w).find("(adjective)"), std::string::npos) << gtwords::ToUtf8(w) << ": " << enLex.Meaning(w);
  }
  // An ending gives a base only of a part of speech it can come from: -ed
  // and -ing a verb's (not RENTE, DOE or PASSE, nouns one letter longer),
  // -er an adjective's (a BAKER is no form of BAKE).
  const std::vector<std::pair<std::u16string, std::string>> bases = {
      {u"RENTED", "A form of RENT."}, {u"DOING", "A form of DO."}, {u"PASSED", "A form of PASS."},
      {u"FINEST", "A form of FINE."}, {u"BAKER", ""}, {u"DINER", ""}};
  for (const auto& [w, start] : bases) {
    const std::string meaning = enLex.Meaning(w);
    if (start.empty()) {
      EXPECT_TRUE(!meaning.empty() && meaning.rfind("A form of ", 0) == std::string::npos) << gtwords::ToUtf8(w) << ": " << meaning;
    } else {
      EXPECT_EQ(meaning.rfind(start + "\n", 0), 0u) << gtwords::ToUtf8(w) << ": " << meaning;
    }
  }
  // Vulgar words and their forms, and harmless words let back.
  const Lexicon& ptLex = LexiconFor("pt");
  for (const std::u16string w : {u"VADIAS", u"ESTUPRO", u"TREPAR", u"PETE"}) EXPECT_FALSE(ptLex.InList(w)) << gtwords::ToUtf8(w);
  for (const std::u16string w : {u"PAU", u"PAUS"}) EXPECT_TRUE(ptLex.InList(w)) << gtwords::ToUtf8(w);
  const Lexicon& esLex = LexiconFor("es");
  for (const std::u16string w : {u"COGER", u"COGE", u"COGI", u"DROGAS", u"PAJA"}) EXPECT_TRUE(esLex.InList(w)) << gtwords::ToUtf8(w);
  EXPECT_TRUE(enLex.InList(u"BRA"));
  // Names are not level words.
  for (const std::u16string w : {u"ROMA", u"ASIA", u"NASA", u"PARIS", u"RITA"}) EXPECT_FALSE(esLex.IsLevelWord(w)) << gtwords::ToUtf8(w);
  for (const std::u16string w : {u"ANTONIO", u"MARIO", u"CANADA", u"SIRIA", u"SUI\u00C7A", u"CHINA", u"ANITA", u"NICO", u"TOP", u"HAVE"}) {
    EXPECT_FALSE(ptLex.IsLevelWord(w)) << gtwords::ToUtf8(w);
  }
}

// Every word of every synonym a pack shows is spelled right: the thesauri
// hold a few words run together ("causarestranheza", "abonadoyautorizado").
TEST(CommittedPacks, SynonymsAreSpelledRight) {
  // Portuguese is checked against two dictionaries, because the packs accept both spellings; a
  // synonym is right if either of them knows it.
  for (const auto& [code, stem, other] : {std::tuple{"es", "es_ES", ""}, std::tuple{"pt", "pt_BR", "pt_PT"}}) {
    SpellingDictionary main, second;
    // The dictionaries come from the system's hunspell directory. On a machine without them the
    // test fails here and is not skipped.
    ASSERT_TRUE(main.Open(std::string("/usr/share/hunspell/") + stem));
    if (*other) {
      ASSERT_TRUE(second.Open(std::string("/usr/share/hunspell/") + other));
    }
    std::size_t checked = 0;
    for (const auto& [word, meaning] : Packs().at(code).dictionary) {
      std::istringstream lines(meaning);
      for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        // The prefix stops before the accented letter, which differs between the Spanish and the
        // Portuguese heading, so one test finds both. Other lines, such as the one naming the base
        // word, are ignored.
        if (line.rfind("Sin", 0) != 0 || colon == std::string::npos) continue;
        std::string piece;
        // Runs one step past the end, where a comma is supplied, so the last word is flushed like
        // the others. After the heading, "casa, hogar" gives "casa", an empty piece between comma
        // and space, and "hogar".
        for (std::size_t i = colon + 2; i <= line.size(); ++i) {
          const char c = i < line.size() ? line[i] : ',';
          // Splitting byte by byte is sound in UTF-8, since these ASCII separators never occur
          // inside a multi-byte letter.
          if (c == ',' || c == ';' || c == ' ' || c == '-') {
            if (!piece.empty()) {
              ++checked;
              EXPECT_TRUE(main.Accepts(piece) || second.Accepts(piece)) << code << " " << gtwords::ToUtf8(word) << ": " << line;
            }
            piece.clear();
          } else {
            piece += c;
          }
        }
      }
    }
    // Guards against a changed heading or layout, with which hardly any line would match and the
    // test would pass on nothing.
    EXPECT_GT(checked, 10000u) << code;
  }
}

// ---- the validator finds faults ---------------------------------------------

TEST(Validator, FindsBrokenLevelLines) {
  // The index matters because rules depend on the position: 0 is the tutorial level and 11 a bonus
  // level, which has to use the whole wheel. The other cases sit at 1, an ordinary level.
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
    // Builds a list that ends with the broken line. For index 11 that is the tutorial at 0, sound
    // levels at 1 to 10 and the case at 11; for index 0 the case takes the tutorial's own place.
    std::vector<std::string> levels(static_cast<std::size_t>(c.index) + 1, "THE,HE,THE");
    for (int i = 1; i < c.index; ++i) levels[static_cast<std::size_t>(i)] = "TEA,EAT,ATE";
    levels.back() = c.line;
    const Problems p = CheckLevelLines(LanguageFor("en"), levels);
    bool found = false;
    // One broken line may raise several problems, so it is enough that the expected one is among
    // them.
    for (const auto& s : p) found = found || s.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.line << " should give \"" << c.problem << "\", got:\n" << Report(p);
  }
  // A sound first level and a sound bonus level pass.
  std::vector<std::string> good(12, "TEA,EAT,ATE");
  good[0] = "THE,HE,THE";
  // CAST uses all four letters of the wheel, which is what the failing bonus line in the table
  // lacks.
  good[11] = "CATS,CAT,ACT,CAST";
  EXPECT_TRUE(CheckLevelLines(LanguageFor("en"), good).empty()) << Report(CheckLevelLines(LanguageFor("en"), good));
}

// Two curves of 1620 levels each: one that never grows, and one that jumps to six-letter wheels
// whose words are all long.
TEST(Validator, FindsPoorDifficultyCurves) {
  std::vector<std::string> flat(1620, "TEA,EAT,ATE");
  const Problems p = CheckDifficulty(flat);
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("already a wheel"));
  EXPECT_TRUE(has("last city averages fewer"));
  EXPECT_TRUE(has("the last city's wheels are mostly 7 letters"));
  // Big wheels without a 3-letter word.
  std::vector<std::string> big(1620);
  // The first 108 levels, two cities' worth, stay easy. After them come six-letter wheels with two
  // six-letter words and nothing shorter.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = i < 108 ? "TEA,EAT,ATE" : "STREAM,MASTER,TAMERS";
  const Problems q = CheckDifficulty(big);
  EXPECT_TRUE(std::any_of(q.begin(), q.end(), [](const std::string& x) { return x.find("lack a 3-letter word") != std::string::npos; })) << Report(q);
}

TEST(Validator, FindsMissingKeysAndPlaceholders) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> tables;
  // Starting from the required keys keeps the tables complete when a key is added, so the faults
  // planted below stay the ones looked for.
  for (const auto& k : RequiredTextKeys()) {
    // These two texts take two values and the others get one placeholder, so both tables agree
    // before they are damaged.
    tables["en"].emplace_back(k, k == "multihint_reach" || k == "pickuphint_reach" ? "{0} {1}" : "x {0}");
    tables["es"].emplace_back(k, k == "multihint_reach" || k == "pickuphint_reach" ? "{0} {1}" : "x {0}");
  }
  // Relies on the order of RequiredTextKeys: mail_modify has to be the last key and watch_video
  // the first.
  tables["es"].pop_back();                                   // mail_modify missing
  tables["es"][0].second = "sin marcador";                   // watch_video without {0}
  const Problems p = CheckInterfaceTexts(tables);
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("es: text key mail_modify is missing"));
  EXPECT_TRUE(has("es: text watch_video has other placeholders"));
  // No extra damage is needed for this one, because the filler text put in for that key contains
  // no ***.
  EXPECT_TRUE(has("a piece of noti_type_1 lacks ***"));
}

// A small English lexicon: CAT and ACT common, SAT without a meaning, CATS
// too rare for a level, TAC filtered by our list, SCAT on a public list.
Lexicon SmallLexicon() {
  Lexicon lex;
  // The lexicon keeps a pointer, so it refers to the language object that LanguageFor returns by
  // reference and not to a copy.
  lex.lang = &LanguageFor("en");
  lex.list = {u"ACT", u"CAT", u"CATS", u"SAT", u"SCAT", u"TAC"};  // sorted
  // The highest rank a level word may have, by word length. CAT at rank 5 is well inside 100,
  // while CATS at 50000 is far outside.
  lex.maxRank = {{3, 100}, {4, 100}};
  lex.info[u"CAT"] = {"(noun) a small cat", 1000, 5};
  lex.info[u"ACT"] = {"(noun) a deed", 900, 7};
  lex.info[u"SAT"] = {"", 800, 9};                // no meaning
  lex.info[u"CATS"] = {"A form of CAT.", 5, 50000};  // too rare
  // The two filter lists are kept apart because the allow-list can excuse a word of the public
  // one, as a test below shows with SCAT.
  lex.offensive = {u"TAC"};
  lex.publicOffensive = {u"SCAT"};
  lex.common = {u"CAT", u"ACT", u"SAT", u"TAC"};
  return lex;
}

TEST(Validator, FindsRareOffensiveAndMissingDictionaryWords) {
  Lexicon lex = SmallLexicon();
  const std::vector<std::string> levels = {"THE,HE,THE", "CATS,CAT,ACT,SAT,CATS"};
  const std::map<std::u16string, std::string> dictionary = {
      {u"CAT", "x"}, {u"ACT", "x"}, {u"SAT", ""}, {u"CATS", "x"}, {u"THE", "x"}, {u"HE", "x"}, {u"TAC", ""}, {u"SCAT", ""}};
  // The two levels hold six words: HE, THE, CAT, ACT, SAT and CATS. SAT's entry is empty, so 5 of
  // 6 have a meaning, about 83%, which is short of the 99% asked for.
  const Problems p = CheckWords(lex, levels, dictionary, 0.99);
  auto has = [&](const Problems& list, const std::string& s) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  // SAT fails for its missing meaning and CATS for its rank; the validator words both problems
  // alike.
  EXPECT_TRUE(has(p, "SAT is not a common word with a meaning"));
  EXPECT_TRUE(has(p, "CATS is not a common word with a meaning"));
  EXPECT_TRUE(has(p, "only 5 of 6 level words have a meaning"));
  EXPECT_TRUE(has(p, "dictionary key TAC is on the filter list"));
  EXPECT_TRUE(has(p, "dictionary key SCAT is on the filter list"));
  // The " is" after CAT keeps the problem reported for CATS from matching here.
  EXPECT_FALSE(has(p, "CAT is not a common"));

  // A word of a public list that the allow-list names is no fault.
  lex.allowed = {u"SCAT"};
  EXPECT_FALSE(has(CheckWords(lex, levels, dictionary, 0.5), "SCAT is on the filter list"));

  auto missing = dictionary;
  missing.erase(u"TAC");
  // With the filter list empty, TAC becomes a valid extra word: the wheel CATS spells it and the
  // level has words of 3 letters. It must then be a dictionary key, and it was just removed.
  lex.offensive.clear();
  EXPECT_TRUE(has(CheckWords(lex, levels, missing, 0.5), "valid extra word TAC is not in the dictionary"));
}

// From the third city on, a level needs a word of each length its wheel spells.
TEST(Validator, FindsAMissingWordLength) {
  Lexicon lex = SmallLexicon();
  lex.info[u"CATS"].rank = 50;  // now a level word of 4 letters
  // Indices 0 to 108 keep a line with words of both 3 and 4 letters, so the last line is the only
  // one that can break the rule.
  std::vector<std::string> levels(110, "CATS,CAT,ACT,CATS");
  levels[109] = "CATS,CATS,SCAT";  // spells CAT and ACT, shows no 3-letter word
  const std::map<std::u16string, std::string> dictionary = {
      {u"CAT", "x"}, {u"ACT", "x"}, {u"SAT", ""}, {u"CATS", "x"}, {u"TAC", ""}, {u"SCAT", ""}};
  const Problems p = CheckWords(lex, levels, dictionary, 0.5);
  // Other problems are expected too, for instance about the words used, so only the messages on
  // word length are counted.
  std::size_t lengthProblems = 0;
  for (const auto& x : p) {
    if (x.find("no word of 3 letters") != std::string::npos) {
      ++lengthProblems;
      EXPECT_NE(x.find("index 109"), std::string::npos) << x;
    }
  }
  EXPECT_EQ(lengthProblems, 1u) << Report(p);
}

TEST(Validator, MeasuresThePackFigures) {
  Lexicon lex = SmallLexicon();
  // A meaning that begins with this text counts as English, which is why ACT's is not among the
  // native ones.
  lex.englishLine = "In English: ";
  lex.setAside = {u"SAT"};  // say SAT were a name
  // Wheel CATS at lengths 3 and 4 spells the common CAT, ACT and SAT (TAC is filtered).
  const std::vector<std::string> levels = {"CATS,CAT,CATS", "STACK,ACT,CAT,TACKS"};
  const std::map<std::u16string, std::string> dictionary = {
      {u"CAT", "a pet"}, {u"ACT", "In English: deed"}, {u"CATS", ""}, {u"TACKS", "x"}, {u"SCAT", ""}};
  const PackFigures f = MeasurePack(lex, levels, dictionary);
  EXPECT_EQ(f.commonSpellable, 6u);  // CAT, ACT, SAT in each level
  EXPECT_EQ(f.commonAccepted, 4u);   // SAT is not a key
  // SAT is set aside, so it drops out of this figure while still counting as common above: CAT and
  // ACT on two wheels make 4.
  EXPECT_EQ(f.wordsSpellable, 4u);
  EXPECT_EQ(f.wordsAccepted, 4u);
  // Words are counted once for the pack, although CAT appears in both levels.
  EXPECT_EQ(f.levelWords, 4u);          // CAT, CATS, ACT, TACKS
  EXPECT_EQ(f.levelWordsUncommon, 2u);  // CATS, TACKS
  EXPECT_EQ(f.offensiveLevelWords, 0u);
  // SCAT is a dictionary key but not a word of either level, so it counts as an extra word and not
  // as a level word.
  EXPECT_EQ(f.offensiveExtraWords, 1u);  // SCAT
  EXPECT_EQ(f.nativeMeanings, 2u);       // CAT and TACKS; ACT's is English, CATS has none
  // The wheels here have 4 and 5 letters, and neither counts as big.
  EXPECT_EQ(f.bigWheels, 0u);
  const std::string report = FiguresReport("en", f);
  // 4 / 6 is 66.67%, shown with one decimal.
  EXPECT_NE(report.find("accepted: 66.7% (4 of 6)"), std::string::npos) << report;
  EXPECT_NE(report.find("outside the 10,000 most used: 50.0% (2 of 4)"), std::string::npos) << report;
}

// ---- sources ----

TEST(Sources, PublicListsKeepTheirSureEntries) {
  const fs::path dir = TempDir("lists");
  {
    // The inner block closes both streams before the files are read; until then the text could
    // still sit in their buffers.
    std::ofstream js(dir / "list.js");
    js << "/**\n * A map.\n */\nexport const cuss = {\n  abc: 2,\n  'two words': 2,\n  harmless: 0,\n  maybe: 1,\n  last: 2\n}\n";
    std::ofstream json(dir / "list.json");
    json << "[\"Uno\", \"dos tres\"]";
  }
  // With a lowest score of 2, the entries scored 0 and 1 are dropped. The quoted key with a space
  // and the last entry without a comma must both be read.
  EXPECT_EQ(ReadOffensiveList(dir / "list.js", 2), (std::vector<std::string>{"abc", "two words", "last"}));
  // Lowering the limit to 1 adds "maybe"; "harmless" with 0 stays out.
  EXPECT_EQ(ReadOffensiveList(dir / "list.js", 1).size(), 4u);
  EXPECT_EQ(ReadOffensiveList(dir / "list.json"), (std::vector<std::string>{"Uno", "dos tres"}));
  // A missing file gives an empty list and does not throw.
  EXPECT_TRUE(ReadOffensiveList(dir / "missing.json").empty());
  fs::remove_all(dir);
}

TEST(Sources, ThesaurusReadsLatin1AndMarksVulgarSenses) {
  const fs::path dir = TempDir("thesaurus");
  {
    std::ofstream dat(dir / "th.dat", std::ios::binary);
    dat << "ISO8859-1\n"
        << "ca\xF1" "a|2\n(Nombre)|junco|ca\xF1" "a|tallo (fig.)|ca\xF1" "uto (p. us.)\n(Nombre)|vaso|otra (vulg.)\n"
        << "broken line\n"
        << "dos palabras|1\n-|algo\n"
        // Synonyms separated by commas; a line headed by a word.
        << "vaso|2\n-|copa, taza,\n(Sin\xF3nimo)recipiente|recipiente|jarra\n";
  }
  Thesaurus t;
  ASSERT_TRUE(t.Load(dir / "th.dat"));
  const auto senses = t.Find("ca\xC3\xB1" "a");
  ASSERT_EQ(senses.size(), 2u);
  EXPECT_EQ(senses[0].synonyms, (std::vector<std::string>{"junco", "tallo"}));  // itself, marks and rare ones left out
  EXPECT_FALSE(senses[0].vulgar);
  EXPECT_TRUE(senses[1].vulgar);
  EXPECT_TRUE(t.Find("dos palabras").empty());
  EXPECT_TRUE(t.Find("broken line").empty());
  const auto vaso = t.Find("vaso");
  ASSERT_EQ(vaso.size(), 2u);
  EXPECT_EQ(vaso[0].synonyms, (std::vector<std::string>{"copa", "taza"}));
  EXPECT_EQ(vaso[0].head, "");
  EXPECT_EQ(vaso[1].head, "recipiente");
  EXPECT_EQ(vaso[1].synonyms, (std::vector<std::string>{"recipiente", "jarra"}));
  fs::remove_all(dir);
}

TEST(Sources, HunspellAcceptsFormsAndFindsTheirBaseWords) {
  SpellingDictionary es;
  ASSERT_TRUE(es.Open("/usr/share/hunspell/es_ES"));
  EXPECT_TRUE(es.Accepts("tengo"));
  EXPECT_FALSE(es.Accepts("canco"));
  const auto bases = es.BaseWords("tengo");
  EXPECT_NE(std::find(bases.begin(), bases.end(), "tener"), bases.end());
  // The result must be sorted, since binary_search below depends on it. The limit of 7 is in
  // letters and not bytes, which is why the lengths are measured after conversion to UTF-16.
  const auto forms = es.Forms(7);
  for (const char* w : {"horas", "a\xC3\xB1os", "tienes", "ojos"}) {
    EXPECT_TRUE(std::binary_search(forms.begin(), forms.end(), std::string(w))) << w;
  }
  // Fatal, so that a wrong limit stops at the first long form instead of printing thousands.
  for (const auto& f : forms) ASSERT_LE(gtwords::ToUtf16(f).size(), 7u) << f;
  SpellingDictionary br, eu;
  ASSERT_TRUE(br.Open("/usr/share/hunspell/pt_BR") && eu.Open("/usr/share/hunspell/pt_PT"));
  // The same word in its Brazilian and its European spelling, each accepted by its own dictionary.
  EXPECT_TRUE(br.Accepts("se\xC3\xA7\xC3\xA3o"));
  EXPECT_TRUE(eu.Accepts("sec\xC3\xA7\xC3\xA3o"));
}

// ---- spelling ---------------------------------------------------------------

TEST(Spelling, UpperCaseAndTheAccentRuleOfEachLanguage) {
  // The language decides which marks survive. Spanish keeps its N with tilde and folds a cedilla
  // to C; Portuguese does the reverse, keeping the cedilla and folding that N. Other accents fall
  // away in the cases below.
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
  // One language and 108 levels are built here; the test below covers a build with the default
  // languages and level count.
  o.levels = 108;
  o.assets = a;
  BuildPacks(o);
  o.assets = b;
  BuildPacks(o);
  ExpectSameTree(a, b);
  // A fatal failure inside ExpectSameTree returns from that helper alone, so the directories are
  // still removed.
  fs::remove_all(a);
  fs::remove_all(b);
}

// After a change to the builder or its data, the assets have to be rebuilt and committed together
// with it, or this test fails.
TEST(Builder, CommittedAssetsMatchAFreshBuild) {
  const fs::path out = TempDir("fresh");
  PackOptions o;
  o.contentData = kData;
  o.assets = out;
  BuildPacks(o);
  // The fresh tree is the first argument, so each file the builder writes must be found among the
  // committed assets with the same bytes.
  ExpectSameTree(out / "LevelData", kAssets / "LevelData");
  ExpectSameTree(out / "Config" / "languages", kAssets / "Config" / "languages");
  fs::remove_all(out);
}
