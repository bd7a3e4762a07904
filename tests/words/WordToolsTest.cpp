// The word-list tools: each step on a real data folder, its files and log
// lines, and the anagram index against the plain scan.
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>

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
  // Few letters make many anagram groups and repeated letters; an alphabet of
  // a hundred and twenty code units puts most letters past the index's
  // common ones (its rarer-letter branch); the long base words hold more
  // letters than any listed word.
  std::u16string wide;
  for (char16_t c = u'A'; c <= u'Z'; ++c) wide += c;
  for (char16_t c = u'a'; c <= u'z'; ++c) wide += c;
  for (char16_t c = 0x00C0; c < 0x00C0 + 68; ++c) wide += c;
  struct Case {
    const char* name;
    std::u16string alphabet;
    int listSize;
  };
  const Case cases[] = {{"eight letters", u"AEIRSTN\u00D1", 20000}, {"wide alphabet", wide, 60000}};
  // Both compilations of the walk: with the processor's bit instructions
  // (where it has them) and without.
  for (const bool bitInstructions : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (bitInstructions ? "" : ", without bit instructions"));
    gtwords::AnagramIndex::AllowBitInstructions(bitInstructions);
    const auto list = RandomWords(7, c.listSize, c.alphabet, 1, 7);
    auto bases = RandomWords(11, 400, c.alphabet, 3, 9);
    const auto longOnes = RandomWords(13, 20, c.alphabet, 20, 40);
    bases.insert(bases.end(), longOnes.begin(), longOnes.end());
    // Listed words as bases too, so that most bases spell something.
    for (std::size_t i = 0; i < list.size(); i += list.size() / 200) bases.push_back(list[i]);

    const gtwords::AnagramIndex index(list);
    std::size_t found = 0;
    for (const auto& b : bases) {
      const auto fast = index.Spellable(b);
      ASSERT_EQ(fast, gtwords::SpellableScan(list, b)) << gtwords::ToUtf8(b);
      found += fast.size();
    }
    EXPECT_GT(found, bases.size());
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
      EXPECT_TRUE(finder->Find(bases, {}, &withoutLog, false).empty());
      EXPECT_EQ(withLog, text);
      EXPECT_EQ(withoutLog, text);
      EXPECT_GT(logged, scan.size());
    }
  }
  gtwords::AnagramIndex::AllowBitInstructions(true);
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

// The whole pipeline on the merged American English lists (capitals and
// accented letters included): both modes write the same file and the same
// log lines.
TEST(FindWordsByLength, BothModesAgreeOnTheMergedAmericanLists) {
  const fs::path small = "/usr/share/dict/american-english";
  const fs::path large = "/usr/share/dict/american-english-large";
  if (!fs::exists(small) || !fs::exists(large)) GTEST_SKIP() << "the American English word lists are not installed";
  // Thousands of log lines: read through the capture, not echoed.
  struct QuietInfo {
    QuietInfo() { engine::Log::SetEchoInfo(false); }
    ~QuietInfo() { engine::Log::SetEchoInfo(true); }
  } quiet;
  DataFolder dir;
  fs::copy_file(small, dir.path() / "tr1.txt");
  fs::copy_file(large, dir.path() / "tr2.txt");
  FileManager files(dir.path(), 7);
  ASSERT_TRUE(files.MergeTwoFile());
  ASSERT_TRUE(files.DeleteKesmeisatertiolanlarWords());
  ASSERT_TRUE(files.Find4Words());
  // Every ninth 7-letter word keeps the plain scan short; every word with a
  // letter outside ASCII stays, for the index's rare letters.
  std::string bases;
  std::istringstream words(dir.Read("Word7.txt"));
  int n = 0;
  for (std::string w; std::getline(words, w); ++n) {
    const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (n % 9 == 0 || !ascii) bases += w + "\n";
  }
  dir.Write("Bases.txt", bases);

  std::map<SearchMode, std::pair<std::string, std::vector<std::string>>> results;
  for (SearchMode mode : {SearchMode::Scan, SearchMode::Indexed}) {
    files.mode = mode;
    engine::LogCapture log;
    ASSERT_TRUE(files.FindWordsByLength("Bases.txt", "Yield.txt"));
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    results[mode] = {dir.Read("Yield.txt"), lines};
  }
  const auto& [scanText, scanLog] = results[SearchMode::Scan];
  const auto& [fastText, fastLog] = results[SearchMode::Indexed];
  EXPECT_GT(scanText.size(), 100000u);
  EXPECT_NE(scanText.find("\nFaberg\xC3\xA9, Fabre, Feb, "), std::string::npos);
  EXPECT_TRUE(scanText == fastText) << "the yield files differ";
  EXPECT_GT(scanLog.size(), 2000u);
  EXPECT_TRUE(scanLog == fastLog) << "the log lines differ";
}

TEST(WordText, WritesUtf8AsTheUnicodeLibraryDoes) {
  // ASCII, two, three and four bytes, and surrogates without their partner
  // (which become U+FFFD).
  const std::u16string cases[] = {u"",
                                  u"kedi",
                                  u"\u00E7ay\u00F1",
                                  u"\u20AC\u3012",
                                  u"a\U0001D11Eb",
                                  std::u16string(1, char16_t{0xD834}),
                                  std::u16string{u'x', char16_t{0xD834}, u'y'},
                                  std::u16string{char16_t{0xDD1E}, u'z'},
                                  std::u16string{char16_t{0xDBFF}, char16_t{0xDFFF}, char16_t{0xDC00}}};
  for (const auto& text : cases) {
    std::string expected;
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(expected);
    EXPECT_EQ(gtwords::ToUtf8(text), expected) << expected;
    std::string appended = "pre";
    gtwords::AppendUtf8(appended, text);
    EXPECT_EQ(appended, "pre" + expected);
  }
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
