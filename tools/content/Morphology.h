#pragma once
// A morphological analyser and a bilingual dictionary in lttoolbox's
// compiled form (Debian's apertium-eng-spa: spa-eng.automorf.bin and
// spa-eng.autobil.bin), run through lttoolbox's lt-proc on one batch file
// each. For every word asked it gives each reading the analyser knows: the
// lemma, its part of speech and tags (MANDA: mandar, a verb, present third
// person; DIJE: decir), and for each lemma and part of speech the English
// the bilingual dictionary translates it by (huella, a noun: "footprint").
//
// lt-proc runs with a fixed argument list and no shell, reading and writing
// files of a private temporary folder; a missing tool or file, a failed run
// or damaged output is logged and gives no readings, never an exception.
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace gtcontent {

struct MorphologyPaths {
  std::filesystem::path tool;       // lt-proc
  std::filesystem::path analyser;   // .automorf.bin
  std::filesystem::path bilingual;  // .autobil.bin (may be empty: no English)
};

struct Reading {
  std::string lemma;  // as the analyser writes it ("decir")
  std::string pos;    // the first tag: "vblex", "n", "adj", "det", ...
  std::string tags;   // every tag of the reading: "<vblex><ifi><p1><sg>"
};

struct Morphology {
  // Word asked (lower case, as written) -> its readings in the analyser's
  // order; proper-noun readings left out; words it does not know are absent.
  std::unordered_map<std::string, std::vector<Reading>> readings;
  // Key(reading) -> English translations, in the dictionary's order,
  // without repeats.
  std::map<std::string, std::vector<std::string>> english;

  // "lemma<pos", and "<f" after it for a feminine reading: a lemma of both
  // genders has an English for each (NOVIO "boyfriend", NOVIA "girlfriend").
  static std::string Key(const Reading& r) {
    return r.lemma + "<" + r.pos + (r.tags.find("<f>") != std::string::npos ? "<f" : "");
  }

  const std::vector<Reading>* Find(const std::string& word) const {
    auto it = readings.find(word);
    return it == readings.end() ? nullptr : &it->second;
  }
  const std::vector<std::string>* English(const Reading& r) const {
    auto it = english.find(Key(r));
    return it == english.end() ? nullptr : &it->second;
  }
};

// Whether a part of speech of the analyser is a verb's.
bool VerbPos(const std::string& pos);

// Analyses the given words (lower-case single words; others are skipped).
Morphology Analyse(const MorphologyPaths& paths, const std::vector<std::string>& words);

}  // namespace gtcontent
