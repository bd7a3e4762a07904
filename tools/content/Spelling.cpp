#include "tools/content/Spelling.h"

#include <hunspell/hunspell.hxx>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "platform/engine/Log.h"

namespace gtcontent {

namespace fs = std::filesystem;
using engine::Log;

SpellingDictionary::SpellingDictionary() = default;
SpellingDictionary::~SpellingDictionary() = default;
SpellingDictionary::SpellingDictionary(SpellingDictionary&&) noexcept = default;
SpellingDictionary& SpellingDictionary::operator=(SpellingDictionary&&) noexcept = default;

bool SpellingDictionary::Open(const fs::path& stem) {
  stem_ = stem;
  speller_.reset();
  const std::string aff = stem.string() + ".aff", dic = stem.string() + ".dic";
  if (!fs::exists(aff) || !fs::exists(dic)) {
    Log::Error("spelling dictionary missing: " + stem.string() + ".aff/.dic");
    return false;
  }
  speller_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  const std::string encoding = speller_->get_dict_encoding();
  if (encoding != "UTF-8") Log::Error(stem.string() + ": expected a UTF-8 dictionary, got " + encoding);
  return true;
}

bool SpellingDictionary::Accepts(const std::string& word) const {
  return speller_ && speller_->spell(word);
}

std::vector<std::string> SpellingDictionary::BaseWords(const std::string& word) const {
  if (!speller_ || !speller_->spell(word)) return {};
  std::vector<std::string> out;
  for (auto& s : speller_->stem(word)) {
    bool seen = false;
    for (const auto& o : out) seen = seen || o == s;
    if (!seen) out.push_back(std::move(s));
  }
  return out;
}

namespace {

// Runs `unmunch DIC AFF` and appends every listed form of at most
// `maxLetters` letters to `forms` (repeats included); false (and logged) when unmunch fails. No shell is
// involved; posix_spawn rather than fork, since the builder reads several
// languages on threads at once.
bool RunUnmunch(const std::string& dic, const std::string& aff, std::size_t maxLetters, std::vector<std::string>& forms) {
  int pipeFds[2];
  // Close-on-exec, so that no other unmunch started meanwhile holds this
  // pipe open; the child's copy on its standard output stays open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::string argUnmunch = "unmunch", argDic = dic, argAff = aff;
  char* const argv[] = {argUnmunch.data(), argDic.data(), argAff.data(), nullptr};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (::posix_spawnp(&child, "unmunch", &actions, nullptr, argv, environ) != 0) child = -1;
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (child <= 0) {
    ::close(pipeFds[0]);
    Log::Error("cannot start unmunch (is hunspell-tools installed?)");
    return false;
  }
  // Millions of lines come through (every form of every word, of any
  // length): lines are cut out of the buffer in place, and a form's length
  // is counted on its UTF-8 bytes (UTF-16 code units: one per character,
  // two for a character beyond the basic plane).
  auto take = [&](const char* begin, const char* end) {
    if (end > begin && end[-1] == '\r') --end;
    if (begin == end) return;
    std::size_t units = 0;
    for (const char* c = begin; c < end; ++c) {
      const auto b = static_cast<unsigned char>(*c);
      if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    if (units <= maxLetters) forms.emplace_back(begin, end);
  };
  std::vector<char> buffer(1 << 16);
  std::string carry;  // the start of a line cut by the end of the buffer
  ssize_t n = 0;
  while ((n = ::read(pipeFds[0], buffer.data(), buffer.size())) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const char* at = buffer.data();
    const char* const end = at + n;
    while (at < end) {
      const char* nl = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (!nl) {
        carry.append(at, end);
        break;
      }
      if (carry.empty()) {
        take(at, nl);
      } else {
        carry.append(at, nl);
        take(carry.data(), carry.data() + carry.size());
        carry.clear();
      }
      at = nl + 1;
    }
  }
  take(carry.data(), carry.data() + carry.size());
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Error("unmunch failed for " + dic + " (is hunspell-tools installed?)");
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SpellingDictionary::Forms(std::size_t maxLetters) const {
  std::vector<std::string> out;
  const std::string aff = stem_.string() + ".aff", dic = stem_.string() + ".dic";
  if (!fs::exists(aff) || !fs::exists(dic)) return out;

  // A copy of the affix file without its prefix rules, in a temporary folder.
  char dirTemplate[] = "/tmp/glyphtrek-spelling-XXXXXX";
  if (!::mkdtemp(dirTemplate)) {
    Log::Error("cannot make a temporary folder for unmunch");
    return out;
  }
  const fs::path dir = dirTemplate;
  const fs::path suffixOnly = dir / "suffixes.aff";
  {
    std::ifstream in(aff, std::ios::binary);
    std::ofstream outAff(suffixOnly, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("PFX", 0) == 0) continue;
      outAff << line << '\n';
    }
  }
  // The word list cut into a few parts (each with its own count line), each
  // expanded by an unmunch of its own at the same time: the forms of a word
  // depend only on its own line and the affix file.
  std::vector<std::string> entries;
  {
    std::ifstream in(dic, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the word count
    while (std::getline(in, line)) entries.push_back(std::move(line));
  }
  const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  const std::size_t share = (entries.size() + parts - 1) / parts;
  std::vector<std::string> partFiles;
  for (std::size_t k = 0; k < parts; ++k) {
    const std::size_t from = std::min(entries.size(), k * share), to = std::min(entries.size(), (k + 1) * share);
    partFiles.push_back((dir / ("part" + std::to_string(k) + ".dic")).string());
    std::ofstream part(partFiles.back(), std::ios::binary);
    part << (to - from) << '\n';
    for (std::size_t e = from; e < to; ++e) part << entries[e] << '\n';
  }
  entries.clear();
  std::vector<std::vector<std::string>> found(parts);
  std::vector<char> ok(parts, 0);
  {
    std::vector<std::thread> runs;
    for (std::size_t k = 0; k < parts; ++k) {
      // Each part drops its own repeats at once, so that the whole list
      // never holds them.
      runs.emplace_back([&, k] {
        ok[k] = RunUnmunch(partFiles[k], suffixOnly.string(), maxLetters, found[k]);
        std::sort(found[k].begin(), found[k].end());
        found[k].erase(std::unique(found[k].begin(), found[k].end()), found[k].end());
        found[k].shrink_to_fit();
      });
    }
    for (auto& r : runs) r.join();
  }
  fs::remove_all(dir);
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return out;
  for (auto& f : found) {
    out.insert(out.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
    std::vector<std::string>().swap(f);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace gtcontent
