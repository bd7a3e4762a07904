// glyphtrek-content: builds the level packs of every language into assets/.
//
//   glyphtrek-content [--assets DIR] [--data DIR] [--share DIR]
//                     [--languages en,es,pt] [--levels N] [--texts-only]
//                     [--word-table LANG] [--measure]
//                     [--explain LANG [--sample N] [--seed N] [--words W,W]]
// --texts-only rewrites only the interface tables (Config/languages), which
// takes a moment instead of the whole level build. --word-table prints what
// the builder knows of every word of a language (word, rank, level word or
// not, filtered or not, meaning), one word a line, and builds nothing.
// --measure prints the validator's figures for the packs already under
// --assets, and builds nothing. --explain prints, for a sample of the level
// words of the pack under --assets (100 unless --sample says; always the same
// ones for the same --seed) or for the words given, the meaning the pack shows and how the
// builder chose it: the reading explained, the readings set aside, the
// thesaurus senses kept and left out, and the sources used.
#include <malloc.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "tools/content/Lexicon.h"
#include "tools/content/Pack.h"
#include "tools/content/PackCheck.h"
#include "tools/words/WordText.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
  // The languages and their helper threads allocate a great deal and free
  // most of it again: four malloc arenas instead of eight per core keep that
  // freed memory reusable across threads (some 40 MB less at the peak, for
  // no time measured; two arenas saved a little more but cost time).
  ::mallopt(M_ARENA_MAX, 4);
  gtcontent::PackOptions o;
  std::string wordTable, explain, explainWords;
  int sample = 100;
  unsigned long long seed = 0x5EEDC0DEull;
  bool measure = false;
  o.assets = GT_DEFAULT_ASSETS_DIR;
  o.contentData = std::filesystem::path(GT_DEFAULT_ASSETS_DIR).parent_path() / "tools" / "content" / "data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "glyphtrek-content: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--assets") o.assets = value();
    else if (arg == "--data") o.contentData = value();
    else if (arg == "--share") o.systemShare = value();
    else if (arg == "--texts-only") o.textsOnly = true;
    else if (arg == "--word-table") wordTable = value();
    else if (arg == "--measure") measure = true;
    else if (arg == "--explain") explain = value();
    else if (arg == "--words") explainWords = value();
    else if (arg == "--seed") {
      try {
        seed = std::stoull(value(), nullptr, 0);
      } catch (const std::exception&) {
        std::cerr << "glyphtrek-content: --seed needs a number\n";
        return 2;
      }
    }
    else if (arg == "--sample") {
      try {
        sample = std::stoi(value());
      } catch (const std::exception&) {
        std::cerr << "glyphtrek-content: --sample needs a number\n";
        return 2;
      }
    }
    else if (arg == "--levels") {
      try {
        o.levels = std::stoi(value());
      } catch (const std::exception&) {
        std::cerr << "glyphtrek-content: --levels needs a number\n";
        return 2;
      }
    } else if (arg == "--languages") {
      o.languages.clear();
      std::stringstream list(value());
      std::string code;
      while (std::getline(list, code, ',')) if (!code.empty()) o.languages.push_back(code);
    } else {
      std::cerr << "usage: glyphtrek-content [--assets DIR] [--data DIR] [--share DIR] [--languages en,es,pt] [--levels N] [--texts-only] [--word-table LANG] [--measure] [--explain LANG [--sample N] [--seed N] [--words W,W]]\n";
      return 2;
    }
  }
  try {
    if (!wordTable.empty()) {
      const auto& lang = gtcontent::LanguageFor(wordTable);
      const auto lex = gtcontent::BuildLexicon(lang, gtcontent::DefaultPaths(lang, o.contentData, o.systemShare));
      std::set<std::u16string> all(lex.list.begin(), lex.list.end());
      all.insert(lex.offensive.begin(), lex.offensive.end());
      for (const auto& w : all) {
        const auto* info = lex.Find(w);
        std::string meaning = info ? info->meaning : "";
        for (auto& c : meaning) if (c == '\n') c = '|';
        std::cout << gtwords::ToUtf8(w) << '\t' << (info ? info->rank : 0) << '\t'
                  << (lex.IsLevelWord(w) ? "level" : "-") << '\t' << (lex.IsOffensive(w) ? "filtered" : "-") << '\t'
                  << meaning << '\n';
      }
      return 0;
    }
    if (!explain.empty()) {
      gtcontent::Problems problems;
      const auto pack = gtcontent::LoadPack(o.assets, explain, problems);
      if (!pack) {
        for (const auto& p : problems) std::cerr << p << '\n';
        return 1;
      }
      const auto& lang = gtcontent::LanguageFor(explain);
      const auto lex = gtcontent::BuildLexicon(lang, gtcontent::DefaultPaths(lang, o.contentData, o.systemShare));
      std::vector<std::u16string> words;
      if (!explainWords.empty()) {
        std::stringstream list(explainWords);
        for (std::string w; std::getline(list, w, ',');) words.push_back(gtcontent::FoldWord(w, lang));
      } else {
        words = gtcontent::SampleLevelWords(pack->levels, static_cast<std::size_t>(std::max(sample, 0)), seed);
      }
      std::cout << gtcontent::ExplainWords(lex, pack->dictionary, words);
      return 0;
    }
    if (measure) {
      for (const auto& code : o.languages) {
        gtcontent::Problems problems;
        const auto pack = gtcontent::LoadPack(o.assets, code, problems);
        if (!pack) {
          for (const auto& p : problems) std::cerr << p << '\n';
          return 1;
        }
        const auto& lang = gtcontent::LanguageFor(code);
        const auto lex = gtcontent::BuildLexicon(lang, gtcontent::DefaultPaths(lang, o.contentData, o.systemShare));
        std::cout << gtcontent::FiguresReport(code, gtcontent::MeasurePack(lex, pack->levels, pack->dictionary));
      }
      return 0;
    }
    gtcontent::BuildPacks(o);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("glyphtrek-content: ") + e.what());
    return 1;
  }
  return 0;
}
