// Start-up: reading a language's dictionary (the largest asset read while the
// game starts, at its real size and at twice and four times it), and the
// headless game as a process: from its start to the first playable frame,
// and the whole run of a start with a full dump and the quit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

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

// The real binary on a fresh data folder. GLYPHTREK_BENCH_BINARY names
// another build of the game to time instead (an older one, side by side).
std::string GameBinary() {
  if (const char* other = std::getenv("GLYPHTREK_BENCH_BINARY"); other && *other) return other;
  return std::string(GT_BUILD_DIR) + "/glyphtrek";
}

struct BenchFolder {
  fs::path dir = fs::temp_directory_path() / ("gt_bench_start_" + std::to_string(::getpid()));
  BenchFolder() { fs::create_directories(dir); }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Script(const std::string& text) const {
    std::ofstream(dir / "script.txt") << text;
    return dir / "script.txt";
  }
  fs::path FreshData() const {
    fs::remove_all(dir / "data");
    return dir / "data";
  }
};

// Starts the headless game with its standard output on a pipe and times it
// from the start of the process to the first line of that output which
// contains `marker` (kept in `found`); the rest of the run (its later lines,
// the quit and the process's end) is waited for untimed. Returns the seconds,
// or a negative number when the game ended without such a line or failed.
double SecondsToLine(const fs::path& data, const fs::path& script, const std::string& marker, std::string& found) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const std::string binary = GameBinary();
  const std::string dataArg = data.string();
  const std::string scriptArg = script.string();
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", dataArg.c_str(), "--seed", "1", "--script",
            scriptArg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return -1;
  }
  double seconds = -1;
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (seconds >= 0) continue;  // draining, untimed
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; seconds < 0 && (end = pending.find('\n')) != std::string::npos;) {
      if (std::string_view(pending).substr(0, end).find(marker) != std::string_view::npos) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        found = pending.substr(0, end);
      }
      pending.erase(0, end + 1);
    }
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds;
}

// From the start of the process to the first playable frame: the first
// level open on the level screen and its board ready. The script runs frames
// until the level screen says so, then prints the frame count on one line;
// the time is taken when that line arrives.
void BM_HeadlessStartToFirstPlayableFrame(benchmark::State& state) {
  const BenchFolder folder;
  const fs::path script = folder.Script("until levelScreen.boardReady true\ndump frame\n");
  long long frame = 0;
  for (auto _ : state) {
    const fs::path data = folder.FreshData();
    std::string line;
    const double seconds = SecondsToLine(data, script, "{\"frame\":", line);
    if (seconds < 0) {
      state.SkipWithError("the headless game failed or never showed a ready board");
      break;
    }
    frame = std::atoll(line.c_str() + std::string_view("{\"frame\":").size());
    state.SetIterationTime(seconds);
  }
  state.counters["frame"] = static_cast<double>(frame);
}
BENCHMARK(BM_HeadlessStartToFirstPlayableFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The whole run of a start on a fresh data folder: two seconds of play, the
// dump of the whole game (every label's text layout included) and the quit,
// to the process's end.
void BM_HeadlessStartDumpAndQuit(benchmark::State& state) {
  const BenchFolder folder;
  const fs::path script = folder.Script("wait 2\ndump\n");
  const std::string binary = GameBinary();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string command = "'" + binary + "' --headless --data-dir '" + folder.FreshData().string() +
                                "' --seed 1 --script '" + script.string() + "' >/dev/null 2>&1";
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the headless game failed");
  }
}
BENCHMARK(BM_HeadlessStartDumpAndQuit)->Unit(benchmark::kMillisecond)->Iterations(10);

// An assets folder like the game's own whose English dictionary is the real
// one `times` over (every other file linked from the real folder).
struct AssetsWithDictionary {
  fs::path dir;
  explicit AssetsWithDictionary(int times)
      : dir(fs::temp_directory_path() / ("gt_bench_assets_" + std::to_string(::getpid()) + "_" + std::to_string(times))) {
    const fs::path real = GT_DEFAULT_ASSETS_DIR;
    fs::remove_all(dir);
    LinkAllBut(real, dir, "LevelData");
    LinkAllBut(real / "LevelData", dir / "LevelData", "en");
    LinkAllBut(real / "LevelData" / "en", dir / "LevelData" / "en", "Dictionary.json");
    std::ofstream(dir / "LevelData" / "en" / "Dictionary.json") << DictionaryText(times);
  }
  ~AssetsWithDictionary() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static void LinkAllBut(const fs::path& from, const fs::path& to, const std::string& except) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.path().filename() != except) fs::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
};

// Bytes a finished child process read (rchar of /proc/PID/io), asked while
// it is still a zombie; -1 when they cannot be read.
double BytesReadByChild(pid_t child) {
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  std::string name;
  double value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// The whole process, from its start to its exit, of a start that quits as
// soon as the first level stands, with a dictionary of one, two, four and
// eight times the real size: the dictionary's read starts once the board
// stands and is still under way at the quit, which neither reads the rest
// of the file nor parses it. The time is the wall time; the counters the
// process's CPU time and the megabytes it read from files (all of them:
// libraries, scenes, the dictionary).
void BM_HeadlessStartToExitByDictionarySize(benchmark::State& state) {
  const BenchFolder folder;
  const AssetsWithDictionary assets(static_cast<int>(state.range(0)));
  // Two seconds of the game's clock: the first level stands and the
  // dictionary's read has started when the script ends and the game quits.
  const fs::path script = folder.Script("wait 2\n");
  const std::string binary = GameBinary();
  double cpu = 0, readMB = 0;
  int runs = 0;
  for (auto _ : state) {
    const std::string data = folder.FreshData().string();
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int devNull = ::open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
      }
      ::setenv("GLYPHTREK_ASSETS", assets.dir.c_str(), 1);
      ::execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", data.c_str(), "--seed", "1", "--script",
              script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    siginfo_t ended{};
    if (child > 0 && ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) == 0) {
      readMB += BytesReadByChild(child) / 1e6;
    }
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the headless game failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    ++runs;
  }
  state.counters["cpuMs"] = runs ? cpu / runs : 0;
  state.counters["readMB"] = runs ? readMB / runs : 0;
  state.counters["MB"] = static_cast<double>(fs::file_size(assets.dir / "LevelData" / "en" / "Dictionary.json")) / 1e6;
}
BENCHMARK(BM_HeadlessStartToExitByDictionarySize)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(15);

}  // namespace
