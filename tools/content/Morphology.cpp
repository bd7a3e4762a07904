#include "tools/content/Morphology.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/Log.h"

extern char** environ;

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

bool VerbPos(const std::string& pos) { return pos == "vblex" || pos == "vbser" || pos == "vbhaver" || pos == "vbmod" || pos == "vaux"; }

namespace {

// A private temporary folder, removed with everything in it when done.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "glyphtrek-morph-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs lt-proc with `mode` ("-a" or "-b") over `input`, writing `output`;
// true when it ran and exited cleanly. No shell: the arguments are passed
// as they are.
bool RunTool(const fs::path& tool, const char* mode, const fs::path& fst, const fs::path& input, const fs::path& output) {
  std::vector<std::string> args = {tool.string(), mode, fst.string(), input.string(), output.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (const int err = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); err != 0) {
    Log::Warning("morphology: cannot run " + tool.string() + ": " + std::strerror(err));
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Warning("morphology: " + tool.string() + " " + mode + " " + fst.string() + " failed");
    return false;
  }
  return true;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A word lt-proc reads as one plain token: letters only (no characters of
// its stream format, no spaces, digits or punctuation).
bool PlainWord(const std::string& w) {
  if (w.empty()) return false;
  for (unsigned char c : w) {
    if (c < 0x80 && !(c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

// The units of lt-proc's stream format: "^a/b/c$", returned as {a, b, c};
// text between units is skipped, a backslash escapes the next character.
std::vector<std::vector<std::string>> Units(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  bool inside = false;
  std::vector<std::string> unit;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      if (inside) unit.back() += text[++i];
      else ++i;
    } else if (!inside && c == '^') {
      inside = true;
      unit.assign(1, std::string());
    } else if (inside && c == '/') {
      unit.emplace_back();
    } else if (inside && c == '$') {
      inside = false;
      out.push_back(std::move(unit));
      unit.clear();
    } else if (inside) {
      unit.back() += c;
    }
  }
  return out;
}

// "decir<vblex><ifi><p1><sg>" -> a reading; the first word of a joined
// reading ("dar<vblex><imp><p2><sg>+te<prn>...") only.
bool ParseReading(const std::string& analysis, Reading& r) {
  const std::string first = analysis.substr(0, analysis.find('+'));
  const auto lt = first.find('<');
  if (lt == std::string::npos || lt == 0) return false;
  r.lemma = first.substr(0, lt);
  r.tags = first.substr(lt);
  const auto gt = first.find('>', lt);
  if (gt == std::string::npos) return false;
  r.pos = first.substr(lt + 1, gt - lt - 1);
  return true;
}

}  // namespace

Morphology Analyse(const MorphologyPaths& paths, const std::vector<std::string>& words) {
  Morphology out;
  if (paths.tool.empty() || paths.analyser.empty()) return out;
  std::error_code ec;
  if (!fs::exists(paths.analyser, ec) || !fs::exists(paths.tool, ec)) {
    Log::Warning("morphology: " + (fs::exists(paths.tool, ec) ? paths.analyser.string() : paths.tool.string()) + " is missing; no readings");
    return out;
  }
  TempFolder temp;
  if (temp.path().empty()) {
    Log::Warning("morphology: no temporary folder; no readings");
    return out;
  }
  {
    std::ofstream batch(temp.path() / "words.txt", std::ios::binary);
    for (const auto& w : words) {
      if (PlainWord(w)) batch << w << '\n';
    }
  }
  if (!RunTool(paths.tool, "-a", paths.analyser, temp.path() / "words.txt", temp.path() / "readings.txt")) return out;
  // The readings, and every lemma with its tags once, for the translations.
  std::set<std::string> asked;
  for (const auto& unit : Units(ReadText(temp.path() / "readings.txt"))) {
    if (unit.size() < 2 || unit[1].empty() || unit[1][0] == '*') continue;
    std::vector<Reading> rs;
    for (std::size_t k = 1; k < unit.size(); ++k) {
      Reading r;
      if (!ParseReading(unit[k], r) || r.pos == "np") continue;
      const bool seen = std::any_of(rs.begin(), rs.end(), [&](const Reading& x) { return x.lemma == r.lemma && x.tags == r.tags; });
      if (seen) continue;
      asked.insert(r.lemma + r.tags);
      rs.push_back(std::move(r));
    }
    if (!rs.empty()) out.readings[unit[0]] = std::move(rs);
  }
  if (paths.bilingual.empty() || !fs::exists(paths.bilingual, ec)) return out;
  {
    std::ofstream batch(temp.path() / "lemmas.txt", std::ios::binary);
    for (const auto& a : asked) batch << '^' << a << "$\n";
  }
  if (!RunTool(paths.tool, "-b", paths.bilingual, temp.path() / "lemmas.txt", temp.path() / "english.txt")) return out;
  for (const auto& unit : Units(ReadText(temp.path() / "english.txt"))) {
    Reading source;
    if (unit.size() < 2 || !ParseReading(unit[0], source)) continue;
    const std::string key = Morphology::Key(source);
    auto& english = out.english[key];
    for (std::size_t k = 1; k < unit.size(); ++k) {
      // '@' marks a lemma the dictionary lacks; '#' where a phrase's tags
      // would stand ("throw# out").
      if (unit[k].empty() || unit[k][0] == '@') continue;
      std::string phrase = unit[k].substr(0, unit[k].find('<'));
      phrase.erase(std::remove(phrase.begin(), phrase.end(), '#'), phrase.end());
      if (phrase.empty() || std::find(english.begin(), english.end(), phrase) != english.end()) continue;
      english.push_back(std::move(phrase));
    }
    if (english.empty()) out.english.erase(key);
  }
  Log::Info("morphology: " + std::to_string(out.readings.size()) + " words analysed, " + std::to_string(out.english.size()) +
            " lemmas with English");
  return out;
}

}  // namespace gtcontent
