// The word-list tools: each step on a real data folder, its files and log
// lines, and the anagram index against the plain scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/engine/Log.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"
#include "tools/words/WordTools.h"

namespace fs = std::filesystem;
using gtwords::FileManager;
using gtwords::SearchMode;

namespace {

class DataFolder {
 public:
  DataFolder() {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("gt_words_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~DataFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Has(const std::string& name) const { return fs::exists(path_ / name); }

 private:
  fs::path path_;
};

// A small deterministic generator for word lists.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

std::vector<std::u16string> RandomWords(std::uint64_t seed, int count, const std::u16string& alphabet,
                                        int minLen, int maxLen) {
  SplitMix rng{seed};
  std::vector<std::u16string> words;
  for (int i = 0; i < count; ++i) {
    const int n = minLen + static_cast<int>(rng.Next() % static_cast<std::uint64_t>(maxLen - minLen + 1));
    std::u16string w;
    for (int k = 0; k < n; ++k) w += alphabet[rng.Next() % alphabet.size()];
    words.push_back(w);
  }
  return words;
}

}  // namespace

TEST(FindWordsByLength, SpellsWithLetterCountsAndSkipsLaterAnagrams) {
  for (SearchMode mode : {SearchMode::Scan, SearchMode::Indexed}) {
    SCOPED_TRACE(mode == SearchMode::Scan ? "scan" : "indexed");
    DataFolder dir;
    dir.Write("MergedAndFilteredWordList.txt", "ATE\nTEA\nEAT\nTEE\n");
    // TEA is an anagram of EAT, handled first, so it yields no line of its own.
    dir.Write("Word3.txt", "EAT\r\nTEA\r\nTEE\r\n");
    FileManager files(dir.path(), 3);
    files.mode = mode;
    engine::LogCapture log;
    ASSERT_TRUE(files.CreateNewFile());
    // TEE spells only itself, so it writes no line either.
    EXPECT_EQ(dir.Read("LListof3Word.txt"), "EAT, ATE, TEA\n");

    const auto lines = log.Lines();
    std::vector<std::string> info;
    for (const auto& l : lines) {
      if (l.text.rfind("filePath ", 0) != 0) info.push_back(l.text);
    }
    const std::vector<std::string> expected = {"Start...",      "lines.Count :3", "lines2.Count :4",
                                               "ATE,TEA,EAT",   "EAT=>ATE, TEA",  "TEE",
                                               "End..."};
    EXPECT_EQ(info, expected);
  }
}

TEST(FindWordsByLength, MissingInputIsEmptyAndTheOutputIsStillWritten) {
  DataFolder dir;
  FileManager files(dir.path(), 5);
  engine::LogCapture log;
  ASSERT_TRUE(files.FindWordsByLength("Word5.txt", "out.txt"));
  EXPECT_TRUE(dir.Has("out.txt"));
  EXPECT_EQ(dir.Read("out.txt"), "");
  EXPECT_TRUE(log.Contains("not exist..." + (dir.path() / "Word5.txt").string()));
  EXPECT_TRUE(log.Contains("lines.Count :0"));
}

TEST(AnagramIndex, AgreesWithTheScanOnGeneratedLists) {
  // Few letters make many anagram groups and repeated letters; the long base
  // words hold more letters than any listed word.
  const std::u16string alphabet = u"AEIRSTN\u00D1";
  const auto list = RandomWords(7, 20000, alphabet, 1, 7);
  auto bases = RandomWords(11, 400, alphabet, 3, 9);
  const auto longOnes = RandomWords(13, 20, alphabet, 20, 40);
  bases.insert(bases.end(), longOnes.begin(), longOnes.end());

  const gtwords::AnagramIndex index(list);
  for (const auto& b : bases) {
    ASSERT_EQ(index.Spellable(b), gtwords::SpellableScan(list, b)) << gtwords::ToUtf8(b);
  }
  // The files the two modes write are byte-identical.
  const gtwords::WordFinder scanFinder(list, SearchMode::Scan);
  const gtwords::WordFinder fastFinder(list, SearchMode::Indexed);
  const auto scan = scanFinder.Find(bases);
  const auto fast = fastFinder.Find(bases);
  EXPECT_FALSE(scan.empty());
  const std::string text = scanFinder.Format(bases, scan);
  EXPECT_EQ(fastFinder.Format(bases, fast), text);
  // The text made on the way, with and without the log lines, is the same.
  for (const gtwords::WordFinder* finder : {&scanFinder, &fastFinder}) {
    std::string withLog, withoutLog;
    std::size_t logged = 0;
    finder->Find(bases, [&](const std::vector<std::string_view>& batch) { logged += batch.size(); }, &withLog);
    finder->Find(bases, {}, &withoutLog);
    EXPECT_EQ(withLog, text);
    EXPECT_EQ(withoutLog, text);
    EXPECT_GT(logged, scan.size());
  }
}

TEST(AnagramIndex, CountsEachLetterAtMostAsOftenAsGiven) {
  const std::vector<std::u16string> list = {u"TEE", u"TE", u"EAT", u"ATE", u"E", u"TEAT"};
  const gtwords::AnagramIndex index(list);
  EXPECT_EQ(index.Spellable(u"EAT"), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(index.Spellable(u"ETATE"), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  const auto anagrams = index.Anagrams(u"TAE");
  EXPECT_EQ(std::vector<std::uint32_t>(anagrams.begin(), anagrams.end()), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_TRUE(index.Spellable(u"XYZ").empty());
}

TEST(MergeTwoFile, MergesSortsAndKeepsThreeToSevenCodeUnits) {
  DataFolder dir;
  // U+1D11E is one character but two UTF-16 code units.
  dir.Write("tr1.txt", "kedi\nev\nkitaplar\nara\r\n");
  dir.Write("tr2.txt", "ara\nzeytin\n\xF0\x9D\x84\x9E\xC3\xA7\n\xC3\xA7" "ay\n");
  FileManager files(dir.path());
  engine::LogCapture log;
  ASSERT_TRUE(files.MergeTwoFile());
  // Code-unit order: a < k < z < U+00E7 < surrogates; "ev" is too short,
  // "kitaplar" too long.
  EXPECT_EQ(dir.Read("MergedList.txt"), "ara\nkedi\nzeytin\n\xC3\xA7" "ay\n\xF0\x9D\x84\x9E\xC3\xA7\n");
  EXPECT_TRUE(log.Contains("End..."));
}

TEST(DeleteKesmeisatertiolanlarWords, FoldsHatsDropsApostrophesAndRepeats) {
  DataFolder dir;
  dir.Write("MergedList.txt", "k\xC3\xA2r\nkar\nAli'nin\nAlinin\nd\xC3\xAEn\nzeta\n");
  FileManager files(dir.path());
  ASSERT_TRUE(files.DeleteKesmeisatertiolanlarWords());
  EXPECT_EQ(dir.Read("MergedAndFilteredWordList.txt"), "kar\nAlinin\ndin\nzeta\n");
}

TEST(Find4Words, KeepsWordsOfExactlyTheLength) {
  DataFolder dir;
  dir.Write("MergedAndFilteredWordList.txt", "abc\nabcd\nbcde\nabcde\n");
  FileManager files(dir.path(), 4);
  ASSERT_TRUE(files.Find4Words());
  EXPECT_EQ(dir.Read("Word4.txt"), "abcd\nbcde\n");
}

TEST(MergeTwoFileAndFind37Words, ReportsCountsDifferenceAndMatches) {
  DataFolder dir;
  dir.Write("tr1.txt", "bir\niki\nuc\nuc\n");
  dir.Write("tr2.txt", "iki\ndort\n");
  FileManager files(dir.path());
  engine::LogCapture log;
  files.MergeTwoFileAndFind37Words();
  std::vector<std::string> info;
  for (const auto& l : log.Lines()) {
    if (l.text.rfind("filePath ", 0) != 0) info.push_back(l.text);
  }
  const std::vector<std::string> expected = {"File 1 length :4", "File 2 length :2", "Diff length :2",
                                             "bir", "iki == iki", "uc", "uc", "End..."};
  EXPECT_EQ(info, expected);
}

TEST(FileManager, UnwritableOutputIsAnErrorNotACrash) {
  DataFolder dir;
  dir.Write("Word4.txt", "abcd\n");
  FileManager files(dir.path() / "no" / "such" / "folder", 4);
  engine::LogCapture log;
  EXPECT_FALSE(files.Find4Words());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "could not write"));
}
