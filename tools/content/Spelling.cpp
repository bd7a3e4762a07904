#include "content/Spelling.h"

#include <hunspell/hunspell.hxx>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/engine/Log.h"
#include "words/WordText.h"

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

std::vector<std::string> SpellingDictionary::Forms(std::size_t maxLetters) const {
  std::vector<std::string> out;
  const std::string aff = stem_.string() + ".aff", dic = stem_.string() + ".dic";
  if (!fs::exists(aff) || !fs::exists(dic)) return out;

  // A copy of the affix file without its prefix rules, beside a temporary name.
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

  // unmunch DIC AFF, read through a pipe; no shell is involved.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    fs::remove_all(dir);
    return out;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (FILE* devnull = std::fopen("/dev/null", "w")) ::dup2(fileno(devnull), STDERR_FILENO);
    const std::string a = suffixOnly.string();
    ::execlp("unmunch", "unmunch", dic.c_str(), a.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::set<std::string> forms;
  if (child > 0) {
    FILE* in = ::fdopen(pipeFds[0], "r");
    std::string line;
    char buffer[1 << 16];
    std::size_t n = 0;
    auto take = [&](const std::string& w) {
      if (w.empty()) return;
      if (gtwords::ToUtf16(w).size() <= maxLetters) forms.insert(w);
    };
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      for (std::size_t k = 0; k < n; ++k) {
        if (buffer[k] == '\n') {
          take(line);
          line.clear();
        } else if (buffer[k] != '\r') {
          line += buffer[k];
        }
      }
    }
    take(line);
    std::fclose(in);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Log::Error("unmunch failed for " + dic + " (is hunspell-tools installed?)");
      forms.clear();
    }
  } else {
    ::close(pipeFds[0]);
    Log::Error("cannot start unmunch");
  }
  fs::remove_all(dir);
  out.assign(forms.begin(), forms.end());
  return out;
}

}  // namespace gtcontent
