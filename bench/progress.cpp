// Costs of the progress store's building blocks: one progress value through
// the stored-value codec, loading a large level pack, and building a puzzle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "progress/LevelData.h"
#include "progress/anticheat/SafeInt.h"
#include "progress/codec/SerializationHelper.h"
#include "puzzle/LevelLine.h"

namespace {

namespace fs = std::filesystem;
using progress::anticheat::SafeInt;
namespace SerializationExtensions = progress::codec::SerializationExtensions;

void BM_EncodeValue(benchmark::State& state) {
  int v = 0;
  for (auto _ : state) {
    // The counter grows on every pass, so no two passes of a run encode the same number.
    benchmark::DoNotOptimize(SerializationExtensions::Serialize(SafeInt(++v)));
  }
}
BENCHMARK(BM_EncodeValue);

void BM_EncodeKey(benchmark::State& state) {
  const std::string key = "HighestPuzzleIndexNew";
  for (auto _ : state) benchmark::DoNotOptimize(SerializationExtensions::Serialize(key));
}
BENCHMARK(BM_EncodeKey);

void BM_DecodeValue(benchmark::State& state) {
  // Encoded once before the loop, so only the decoding is timed. The result is dereferenced
  // unchecked, so this relies on the encoding having succeeded.
  const std::string encoded = *SerializationExtensions::Serialize(SafeInt(123456));
  for (auto _ : state) benchmark::DoNotOptimize(SerializationExtensions::Deserialize<SafeInt>(encoded));
}
BENCHMARK(BM_DecodeValue);

// A level pack of 10,000 lines of seven to nine words, written once and
// removed when the program ends.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    // The error-code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path LargePackRoot() {
  // The static runs the lambda on the first call only. Later calls, such as the benchmark
  // library's repeated runs, reuse the same folder.
  static const TempFolder root{[] {
    fs::path dir = fs::temp_directory_path() / ("gt_bench_pack_" + std::to_string(::getpid()));
    fs::create_directories(dir / "LevelData/en");
    nlohmann::json lines = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) {
      std::string line = "ÁRBOLES";
      // The cut counts bytes, not letters: "ÁRBOL" is six bytes in UTF-8, as Á takes two. Lengths
      // run from 3 to 6, so w = 0 gives "ÁR" and w = 3 the whole word. A cut after one byte would
      // split Á, and dump() throws on invalid UTF-8.
      for (int w = 0; w < 7 + i % 3; ++w) line += (w % 2 ? "," : "\n") + std::string("ÁRBOL").substr(0, 3 + w % 4);
      lines.push_back(line);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // folder is returned.
    std::ofstream(dir / "LevelData/en/PuzzleWords.json") << nlohmann::json{{"PuzzleWords", lines}}.dump();
    return dir;
  }()};
  return root.path;
}

void BM_LoadLevelPack10000(benchmark::State& state) {
  engine::Log::SetEcho(false);
  // Writing the pack happens here, outside the timed loop.
  engine::Resources::SetRoot(LargePackRoot());
  std::size_t levels = 0;
  for (auto _ : state) {
    auto list = progress::LoadStringList(progress::PuzzleWordsPath("en"), "PuzzleWords");
    levels = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_LoadLevelPack10000)->Unit(benchmark::kMillisecond);

void BM_MakePuzzle(benchmark::State& state) {
  // Argument 0 is four short ASCII words; argument 1 is nine entries with accented letters and
  // ÁRBOLES twice.
  const std::string line = state.range(0) == 0 ? "ABCD,ABC,BAD,CAB" : "ÁRBOLES,SOL,ÁRBOL,BOLA,ROBLE,SOLAR,BOLAS,ÁRBOLES,ORBE";
  for (auto _ : state) benchmark::DoNotOptimize(wordplay::BuildPuzzle(std::string_view(line), 11));
}
BENCHMARK(BM_MakePuzzle)->Arg(0)->Arg(1);

}  // namespace
