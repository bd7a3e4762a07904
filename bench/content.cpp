// Building the level packs of all three languages from their sources.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/Pack.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace {

void BM_BuildAllPacks(benchmark::State& state) {
  engine::Log::SetEchoInfo(false);
  const fs::path out = fs::temp_directory_path() / ("gt_bench_content_" + std::to_string(::getpid()));
  gtcontent::PackOptions o;
  o.assets = out;
  o.contentData = fs::path(GT_SOURCE_DIR) / "tools" / "content" / "data";
  for (auto _ : state) {
    gtcontent::BuildPacks(o);
  }
  fs::remove_all(out);
}

}  // namespace

BENCHMARK(BM_BuildAllPacks)->Unit(benchmark::kMillisecond)->Iterations(2);
