// Start-up: reading a language's dictionary (the largest asset read while the
// game starts, at its real size and at twice and four times it), and the
// whole headless game from its start to a playable first level, as a process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "words/DictionaryController.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The English dictionary with its items repeated `times` times under new keys.
std::string DictionaryText(int times) {
  const std::string text = ReadAll(fs::path(GT_DEFAULT_ASSETS_DIR) / "LevelData/en/Dictionary.json");
  if (times == 1) return text;
  const nlohmann::json doc = nlohmann::json::parse(text);
  nlohmann::json items = nlohmann::json::array();
  for (int t = 0; t < times; ++t) {
    for (const auto& item : doc["items"]) {
      nlohmann::json copy = item;
      copy["key"] = item["key"].get<std::string>() + std::string(static_cast<std::size_t>(t), 'Z');
      items.push_back(std::move(copy));
    }
  }
  return nlohmann::json{{"items", items}}.dump();
}

void BM_LoadDictionary(benchmark::State& state) {
  engine::Log::SetEchoInfo(false);
  const std::string text = DictionaryText(static_cast<int>(state.range(0)));
  std::size_t words = 0;
  for (auto _ : state) {
    words::DictionaryController dictionary;
    words = dictionary.LoadFromText(text, "bench");
    benchmark::DoNotOptimize(words);
  }
  state.counters["words"] = static_cast<double>(words);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadDictionary)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The real binary on a fresh data folder, until the first level is open and
// its dump printed.
void BM_HeadlessStartToFirstLevel(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("gt_bench_start_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << "wait 2\ndump\n";
  const std::string command = std::string(GT_BUILD_DIR) + "/glyphtrek --headless --data-dir '" + (dir / "data").string() +
                              "' --seed 1 --script '" + (dir / "script.txt").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "data");
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the headless game failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessStartToFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
