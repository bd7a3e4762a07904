// glyphtrek-words: runs one word-list step by name on a data folder.
//
//   glyphtrek-words [--data-dir DIR] [--len N] [--indexed] [--log FILE] STEP [ARGS]
//
// Steps: MergeTwoFile, DeleteKesmeisatertiolanlarWords, Find4Words,
// FindWordsByLength FROM TO, CreateNewFile, MergeTwoFileAndFind37Words,
// readFileIntoString NAME (prints the text on standard output).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "tools/words/WordTools.h"

namespace {

// The answer 2 becomes the exit status, which tells a wrong command line from a step that failed
// (1). An empty problem, as for --help, prints the usage alone.
int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "glyphtrek-words: " << problem << "\n";
  std::cerr << "usage: glyphtrek-words [--data-dir DIR] [--len N] [--indexed] [--log FILE] STEP [ARGS]\n"
               "steps: MergeTwoFile | DeleteKesmeisatertiolanlarWords | Find4Words |\n"
               "       FindWordsByLength FROM TO | CreateNewFile | MergeTwoFileAndFind37Words |\n"
               "       readFileIntoString NAME\n";
  return 2;
}

bool ParseLength(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Refuses text without digits and text with a tail such as "4x". The range test comes before the
  // narrowing to int and also catches numbers too large for long, which strtol clamps to its
  // limits. On failure out keeps its old value.
  if (end == text.c_str() || *end != '\0' || v < 1 || v > 1000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = ".";
  int len = 4;
  bool indexed = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Checked before the branches below, since each of them steps i onto the value without looking
    // at argc.
    if ((arg == "--data-dir" || arg == "--len" || arg == "--log") && i + 1 >= argc) {
      return Usage(arg + " needs a value");
    }
    if (arg == "--data-dir") {
      dataDir = argv[++i];
    } else if (arg == "--len") {
      if (!ParseLength(argv[++i], len)) return Usage("--len needs a whole number from 1 to 1000");
    } else if (arg == "--log") {
      engine::Log::SetFile(argv[++i]);
    } else if (arg == "--indexed") {
      indexed = true;
    } else if (arg == "-h" || arg == "--help") {
      return Usage("");
    } else {
      // Options may stand before or after the step name. An unknown option also lands here and is
      // then taken for the step or one of its arguments.
      rest.push_back(arg);
    }
  }
  if (rest.empty()) return Usage("no step named");

  gtwords::FileManager files(dataDir, len);
  files.mode = indexed ? gtwords::SearchMode::Indexed : gtwords::SearchMode::Scan;
  const std::string& step = rest[0];
  const std::size_t args = rest.size() - 1;
  // The count must match exactly, so a known step with too few or too many arguments falls through
  // to the last branch and its usage message.
  auto want = [&](std::size_t n) { return args == n; };

  // Stays true for the comparison report and readFileIntoString, which give no success flag.
  // Naming a file that does not exist for the latter therefore prints nothing and exits with 0.
  bool ok = true;
  if (step == "MergeTwoFile" && want(0)) {
    ok = files.MergeTwoFile();
  } else if (step == "DeleteKesmeisatertiolanlarWords" && want(0)) {
    ok = files.DeleteKesmeisatertiolanlarWords();
  } else if (step == "Find4Words" && want(0)) {
    ok = files.Find4Words();
  } else if (step == "FindWordsByLength" && want(2)) {
    ok = files.FindWordsByLength(rest[1], rest[2]);
  } else if (step == "CreateNewFile" && want(0)) {
    ok = files.CreateNewFile();
  } else if (step == "MergeTwoFileAndFind37Words" && want(0)) {
    files.MergeTwoFileAndFind37Words();
  } else if (step == "readFileIntoString" && want(1)) {
    std::cout << files.readFileIntoString(rest[1]);
  } else {
    return Usage("unknown step or wrong number of arguments: " + step);
  }
  return ok ? 0 : 1;
}
