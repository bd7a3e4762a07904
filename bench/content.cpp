// Building the level packs: all three languages from their sources, and the
// builder's two steps one language at a time (reading the word sources into
// a lexicon, and choosing the 1,620 levels from a lexicon read beforehand).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tools/content/LevelBuilder.h"
#include "tools/content/Lexicon.h"
#include "tools/content/Pack.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(GT_SOURCE_DIR) / "tools" / "content" / "data";
const char* const kCodes[] = {"en", "es", "pt"};

void BM_BuildAllPacks(benchmark::State& state) {
  engine::Log::SetEchoInfo(false);
  const fs::path out = fs::temp_directory_path() / ("gt_bench_content_" + std::to_string(::getpid()));
  gtcontent::PackOptions o;
  o.assets = out;
  o.contentData = kData;
  for (auto _ : state) {
    gtcontent::BuildPacks(o);
  }
  fs::remove_all(out);
}

// The lexicon of a language, read once for the level benchmarks.
const gtcontent::Lexicon& LexiconOf(const std::string& code) {
  static std::map<std::string, gtcontent::Lexicon> lexicons;
  auto it = lexicons.find(code);
  if (it == lexicons.end()) {
    const auto& lang = gtcontent::LanguageFor(code);
    it = lexicons.emplace(code, gtcontent::BuildLexicon(lang, gtcontent::DefaultPaths(lang, kData))).first;
  }
  return it->second;
}

void BM_BuildLexicon(benchmark::State& state) {
  engine::Log::SetEchoInfo(false);
  const auto& lang = gtcontent::LanguageFor(kCodes[state.range(0)]);
  for (auto _ : state) {
    auto lex = gtcontent::BuildLexicon(lang, gtcontent::DefaultPaths(lang, kData));
    benchmark::DoNotOptimize(lex.list.size());
  }
  state.SetLabel(lang.code);
}

// The hot step of choosing levels: every candidate wheel's words found,
// ranked and fitted to the board, 1,620 levels.
void BM_BuildLevels(benchmark::State& state) {
  engine::Log::SetEchoInfo(false);
  const auto& lex = LexiconOf(kCodes[state.range(0)]);
  for (auto _ : state) {
    auto levels = gtcontent::BuildLevels(lex, 1620);
    benchmark::DoNotOptimize(levels.data());
  }
  state.SetLabel(kCodes[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_BuildAllPacks)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildLexicon)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildLevels)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
