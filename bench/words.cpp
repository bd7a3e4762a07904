// FindWordsByLength: the plain scan against the anagram index, on the merged
// English word lists (the standard and the large American English lists,
// merged and cleaned by the word-list tools themselves).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"
#include "tools/words/WordTools.h"

namespace fs = std::filesystem;

namespace {

struct Lists {
  std::vector<std::u16string> merged;
  std::vector<std::u16string> bases;  // every 7-letter word of the merged list
};

const Lists& EnglishLists() {
  static const Lists lists = [] {
    const fs::path dir = fs::temp_directory_path() / "gt_bench_words";
    fs::create_directories(dir);
    fs::copy_file("/usr/share/dict/american-english", dir / "tr1.txt", fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/share/dict/american-english-large", dir / "tr2.txt", fs::copy_options::overwrite_existing);
    engine::Log::SetEchoInfo(false);
    gtwords::FileManager files(dir, 7);
    files.MergeTwoFile();
    files.DeleteKesmeisatertiolanlarWords();
    Lists l;
    l.merged = gtwords::SplitLines(gtwords::ToUtf16(files.readFileIntoString("MergedAndFilteredWordList.txt")));
    for (const auto& w : l.merged) {
      if (w.size() == 7) l.bases.push_back(w);
    }
    fs::remove_all(dir);
    return l;
  }();
  return lists;
}

// The search of every base word, with the finder (and so the index) made
// once, as the tool does.
void FindWordsByLength(benchmark::State& state, gtwords::SearchMode mode) {
  const Lists& l = EnglishLists();
  const gtwords::WordFinder finder(l.merged, mode);
  std::size_t lines = 0, matches = 0;
  for (auto _ : state) {
    auto found = finder.Find(l.bases);
    lines = found.size();
    matches = 0;
    for (const auto& line : found) matches += line.matches.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["merged_words"] = static_cast<double>(l.merged.size());
  state.counters["base_words"] = static_cast<double>(l.bases.size());
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["matches"] = static_cast<double>(matches);
}

void BM_FindWordsByLength_Scan(benchmark::State& state) { FindWordsByLength(state, gtwords::SearchMode::Scan); }
void BM_FindWordsByLength_Indexed(benchmark::State& state) { FindWordsByLength(state, gtwords::SearchMode::Indexed); }
// The same on a processor without the newer bit instructions.
void BM_FindWordsByLength_IndexedPlainBits(benchmark::State& state) {
  gtwords::AnagramIndex::AllowBitInstructions(false);
  FindWordsByLength(state, gtwords::SearchMode::Indexed);
  gtwords::AnagramIndex::AllowBitInstructions(true);
}

// The same with the per-word log lines made and handed over in batches.
void BM_FindWordsByLength_IndexedWithLog(benchmark::State& state) {
  const Lists& l = EnglishLists();
  const gtwords::WordFinder finder(l.merged, gtwords::SearchMode::Indexed);
  std::size_t logged = 0;
  for (auto _ : state) {
    auto found = finder.Find(l.bases, [&](const std::vector<std::string_view>& batch) { logged += batch.size(); });
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["log_lines"] = static_cast<double>(logged) / static_cast<double>(state.iterations());
}

// The text of the "LListof" file from the lines found.
void BM_FormatYieldLines(benchmark::State& state) {
  const Lists& l = EnglishLists();
  const gtwords::WordFinder finder(l.merged, gtwords::SearchMode::Indexed);
  const auto found = finder.Find(l.bases);
  for (auto _ : state) benchmark::DoNotOptimize(finder.Format(l.bases, found).size());
}

void BM_AnagramIndex_Build(benchmark::State& state) {
  const Lists& l = EnglishLists();
  for (auto _ : state) {
    gtwords::AnagramIndex index(l.merged);
    benchmark::DoNotOptimize(index.GroupCount());
  }
}

}  // namespace

BENCHMARK(BM_FindWordsByLength_Scan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindWordsByLength_Indexed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindWordsByLength_IndexedPlainBits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindWordsByLength_IndexedWithLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatYieldLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnagramIndex_Build)->Unit(benchmark::kMillisecond);
