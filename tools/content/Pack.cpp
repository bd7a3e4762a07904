#include "tools/content/Pack.h"

#include <malloc.h>

#include <algorithm>
#include <exception>
#include <future>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

#include "tools/content/LevelBuilder.h"
#include "tools/content/Lexicon.h"
#include "tools/content/PackCheck.h"
#include "tools/content/PackWriter.h"
#include "tools/content/Sources.h"
#include "platform/engine/Log.h"
#include "tools/words/WordText.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

std::vector<TextRow> ReadAllInterfaceTexts(const fs::path& contentData) {
  std::vector<fs::path> files{contentData / "interface.tsv"};
  std::vector<fs::path> more;
  if (fs::is_directory(contentData / "interface")) {
    for (const auto& e : fs::directory_iterator(contentData / "interface")) {
      if (e.is_regular_file() && e.path().extension() == ".tsv") more.push_back(e.path());
    }
  }
  // A directory is listed in no particular order, so the paths are sorted to give the same row
  // order, and so the same tables, on every machine. The main table stays in front.
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());

  std::vector<TextRow> rows;
  std::map<std::string, std::string> seenIn;
  for (const auto& file : files) {
    for (auto& row : ReadInterfaceTexts(file)) {
      // The map copies the key and file name before the row is moved away below; on a repeated key
      // it keeps the first file, which the error then names.
      const auto [it, fresh] = seenIn.emplace(row.key, file.filename().string());
      if (!fresh) throw std::runtime_error("interface text \"" + row.key + "\" is given in both " + it->second + " and " + file.filename().string());
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

static void WriteInterfaceTables(const PackOptions& o, const std::vector<TextRow>& texts) {
  for (const auto& code : o.languages) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& t : texts) items.emplace_back(t.key, t.value.at(code));
    WriteText(o.assets / "Config" / "languages" / ("locdata_" + code + ".json"), ItemsJson(items));
  }
}

void BuildPacks(const PackOptions& o) {
  if (o.levels <= 0 || o.levels % 54 != 0) throw std::runtime_error("the level count must be a positive multiple of 54");
  const auto texts = ReadAllInterfaceTexts(o.contentData);
  if (o.textsOnly) {
    WriteInterfaceTables(o, texts);
    return;
  }
  const auto cities = ReadCities(o.contentData / "cities.tsv");
  const std::size_t complete = static_cast<std::size_t>(o.levels / 54);
  if (cities.size() < complete + 2) {
    throw std::runtime_error("cities.tsv lists " + std::to_string(cities.size()) + " cities; " +
                             std::to_string(complete) + " complete ones need " + std::to_string(complete + 2));
  }

  std::vector<std::string> stems;
  for (const auto& c : cities) stems.push_back(c.stem);
  WriteText(o.assets / "LevelData" / "CityNamesForCDN.json", ListJson("CityNamesForCDN", stems));
  WriteText(o.assets / "LevelData" / "SectionColors.json", ListJson("SectionColors", SectionColours(cities.size())));

  WriteInterfaceTables(o, texts);
  // Each language is built on a thread of its own: they share nothing but
  // the city list, and each writes only its own folder.
  auto buildLanguage = [&](const std::string& code) -> std::string {
    const Language& lang = LanguageFor(code);
    const fs::path dir = o.assets / "LevelData" / code;

    std::vector<std::string> cityNames, sectionNames;
    for (const auto& c : cities) {
      cityNames.push_back(c.name.at(code));
      for (const auto& s : c.sections) sectionNames.push_back(s.at(code));
    }
    WriteText(dir / "CityNames.json", ListJson("CityNames", cityNames));
    WriteText(dir / "SectionNames.json", ListJson("SectionNames", sectionNames));

    const Lexicon lexicon = BuildLexicon(lang, DefaultPaths(lang, o.contentData, o.systemShare));
    // The sources the lexicon was read from are freed by now; give their
    // memory back, so that it does not add to the other languages' peak.
    ::malloc_trim(0);
    std::vector<std::string> kept;
    for (const auto& line : ReadLines(o.contentData / ("first_cities_" + code + ".txt"))) {
      if (!line.empty() && line[0] != '#') kept.push_back(line);
    }
    const auto levels = BuildLevels(lexicon, o.levels, kept);
    std::vector<std::string> lines;
    for (const auto& l : levels) lines.push_back(LevelLine(l));
    const auto dictionary = PackDictionary(lexicon, levels);
    // The validator's figures for the pack; a filtered word in a level or
    // among the accepted words fails the build before anything is written.
    const PackFigures figures = MeasurePack(lexicon, lines, dictionary);
    if (figures.offensiveLevelWords + figures.offensiveExtraWords > 0) {
      throw std::runtime_error(code + ": a filtered word is in a level or among the accepted words\n" + FiguresReport(code, figures));
    }
    WriteText(dir / "PuzzleWords.json", ListJson("PuzzleWords", lines));
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [word, meaning] : dictionary) entries.emplace_back(gtwords::ToUtf8(word), meaning);
    WriteText(dir / "Dictionary.json", ItemsJson(entries));
    Log::Info(code + ": " + std::to_string(levels.size()) + " levels, " + std::to_string(entries.size()) + " dictionary words");
    return FiguresReport(code, figures);
  };
  // The languages are built on two lanes: the one with the largest spelling
  // dictionaries (Portuguese, with two) on a lane of its own, the others one
  // after another beside it, largest first (English, whose words need no
  // stemming, last). Together they take about as long as the first, so the
  // build takes as long as with a thread a language, while only two
  // languages' sources are held at once.
  auto weight = [&](const std::string& code) {
    const auto paths = DefaultPaths(LanguageFor(code), o.contentData, o.systemShare);
    std::uintmax_t bytes = 0;
    for (const auto& f : {fs::path(paths.spelling.string() + ".dic"), fs::path(paths.otherSpelling.string() + ".dic")}) {
      std::error_code ec;
      if (!f.empty() && fs::is_regular_file(f, ec)) bytes += fs::file_size(f, ec);
    }
    return bytes;
  };
  std::vector<std::size_t> heaviestFirst(o.languages.size());
  for (std::size_t k = 0; k < heaviestFirst.size(); ++k) heaviestFirst[k] = k;
  std::vector<std::uintmax_t> weights;
  for (const auto& code : o.languages) weights.push_back(weight(code));
  std::stable_sort(heaviestFirst.begin(), heaviestFirst.end(), [&](auto a, auto b) { return weights[a] > weights[b]; });
  std::vector<std::string> reports(o.languages.size());
  std::vector<std::exception_ptr> failures(o.languages.size());
  auto lane = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t at = heaviestFirst[k];
      try {
        reports[at] = buildLanguage(o.languages[at]);
      } catch (...) {
        failures[at] = std::current_exception();
      }
    }
  };
  {
    std::thread heaviest(lane, 0, std::min<std::size_t>(1, heaviestFirst.size()));
    lane(std::min<std::size_t>(1, heaviestFirst.size()), heaviestFirst.size());
    heaviest.join();
  }
  // Every language finishes before the first failure (in the order the
  // languages were given) is passed on; the figures come out in that order.
  std::exception_ptr failure;
  for (const auto& f : failures) {
    if (f && !failure) failure = f;
  }
  if (failure) std::rethrow_exception(failure);
  for (const auto& report : reports) std::cout << report;
  std::cout << std::flush;
}

}  // namespace gtcontent
