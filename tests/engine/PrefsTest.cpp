#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir = fs::temp_directory_path() / ("gt-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override {
    PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  fs::path dir, file;
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveAReopen) {
  PlayerPrefs::Open(file);
  PlayerPrefs::SetInt("credit", 250);
  PlayerPrefs::SetFloat("volume", 0.75f);
  PlayerPrefs::SetString("words", "CAT,DOG");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("unsaved", 1);
  PlayerPrefs::Close();  // saves too
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("credit"), 250);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("words"), "CAT,DOG");
  EXPECT_TRUE(PlayerPrefs::HasKey("unsaved"));
  EXPECT_EQ(PlayerPrefs::GetInt("words", -1), -1);  // another type answers the default
  PlayerPrefs::DeleteKey("credit");
  EXPECT_FALSE(PlayerPrefs::HasKey("credit"));
}

TEST_F(PrefsTest, DamagedFileIsSetAsideAndDefaultsApply) {
  for (const char* damage : {"{\"values\": {\"credit\": {\"i\": 5}", "{\"values\": {\"credit\": {\"i\": 1e400}}}",
                             "\x01\x02garbage"}) {
    { std::ofstream(file, std::ios::trunc) << damage; }
    LogCapture log;
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("credit", 7), 7) << damage;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged")) << damage;
    PlayerPrefs::Close();
  }
  // Every damaged file is kept under its own name; none was deleted.
  int kept = 0;
  for (const auto& e : fs::directory_iterator(dir))
    kept += e.path().filename().string().starts_with("prefs.json.damaged-") ? 1 : 0;
  EXPECT_EQ(kept, 3);
}

// A child saves in a tight loop and is killed at a random moment; whatever is
// on disk afterwards is a complete store: the old one or a new one.
TEST_F(PrefsTest, KilledDuringSavesLeavesACompleteFile) {
  PlayerPrefs::Open(file);
  PlayerPrefs::SetString("pad", std::string(64 * 1024, 'x'));
  PlayerPrefs::SetInt("n", 0);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PlayerPrefs::Open(file);
      for (int i = 1;; ++i) {
        PlayerPrefs::SetInt("n", i);
        PlayerPrefs::Save();
      }
    }
    ::usleep(20000 + round * 7000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::ifstream in(file);
    const auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(doc.is_discarded()) << "torn file in round " << round;
    EXPECT_EQ(doc["values"]["pad"]["s"].get<std::string>().size(), 64u * 1024u);
    LogCapture log;
    PlayerPrefs::Open(file);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_GE(PlayerPrefs::GetInt("n", -1), 0);
    PlayerPrefs::Close();
  }
}

// One entry this build cannot read costs only that entry: the others are
// read, the file is not set aside, and the odd entry is written back as it
// stands (a newer build may still need it) until the game sets that key.
TEST_F(PrefsTest, AnEntryOfAnUnexpectedTypeIsSkippedAndTheRestKept) {
  const struct {
    const char* entry;
    const char* why;
  } cases[] = {
      {R"({"b": true})", "unknown type"},
      {R"({"i": 1.0})", "no whole number"},
      {R"({"i": 4294967296})", "32-bit"},
      {R"({"i": -4294967296})", "32-bit"},
      {R"({"i": 18446744073709551615})", "32-bit"},
      {R"({"f": 1e300})", "float range"},
      {R"({"i": 1, "s": "x"})", "one typed value"},
      {R"(7)", "one typed value"},
      {R"({"v2": {"list": [1, 2]}})", "unknown type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    {
      std::ofstream(file, std::ios::trunc)
          << R"({"version": 1, "values": {"CreditNew": {"s": "coins"}, "odd": )" << c.entry
          << R"(, "level": {"i": 42}, "volume": {"f": 0.5}}})";
    }
    LogCapture log;
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetString("CreditNew"), "coins");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("odd"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"odd\"")) << "the warning names the entry";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.why));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "damaged"));
    PlayerPrefs::SetInt("level", 43);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    std::ifstream in(file);
    const auto doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["values"]["odd"], nlohmann::json::parse(c.entry)) << "kept as it stood";
    EXPECT_EQ(doc["values"]["level"]["i"], 43);
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_FALSE(e.path().filename().string().starts_with("prefs.json.damaged-")) << e.path();
  }
  // Setting the key replaces the kept entry.
  PlayerPrefs::Open(file);
  PlayerPrefs::SetInt("odd", 5);
  PlayerPrefs::Close();
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("odd"), 5);
}

// A file beyond the size limit is set aside unread; a text entry beyond the
// value limit is skipped alone.
TEST_F(PrefsTest, OversizedFileAndOversizedEntryAreRefusedWithALogLine) {
  {
    std::ofstream out(file, std::ios::trunc);
    out << R"({"version": 1, "values": {"big": {"s": ")" << std::string(PlayerPrefs::kMaxValueBytes + 1, 'A')
        << R"("}, "level": {"i": 3}}})";
  }
  {
    LogCapture log;
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "longer than"));
    PlayerPrefs::Close();
  }
  {
    std::ofstream out(file, std::ios::trunc);
    out << R"({"version": 1, "values": {"level": {"i": 3}, "pad": {"s": ")";
    const std::string chunk(1 << 20, 'B');
    for (std::uintmax_t n = 0; n <= PlayerPrefs::kMaxFileBytes; n += chunk.size()) out << chunk;
    out << R"("}}})";
  }
  LogCapture log;
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("level", -1), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "more than"));
  EXPECT_TRUE(fs::exists(dir / "prefs.json.damaged-1")) << "set aside, not deleted";
}

// Two stores on one file each save through a temporary file of their own
// (one per process); neither save fails and no temporary file is left over.
TEST_F(PrefsTest, TwoProcessesSavingTheSameFileNeverFail) {
  PlayerPrefs::Open(file);
  PlayerPrefs::SetInt("n", 0);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  pid_t children[2];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetEcho(false);
      PlayerPrefs::Open(file);
      int failed = 0;
      for (int i = 0; i < 100; ++i) {
        PlayerPrefs::SetInt("n", i);
        failed += PlayerPrefs::Save() ? 0 : 1;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_FALSE(e.path().filename().string().starts_with("prefs.json.tmp")) << e.path();
  }
}

namespace {
// The number stored under "n" in the file on disk, or -1.
int StoredN(const fs::path& file) {
  std::ifstream in(file);
  const auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.contains("values") || !doc["values"].contains("n")) return -1;
  return doc["values"]["n"]["i"].get<int>();
}
}  // namespace

// Inside a frame the saves of the frame become one file, written off the
// main thread once the frame ends; the next frame starts only when it is on
// disk. A flush (pause, quit) writes what is pending at once.
TEST_F(PrefsTest, SavesOfOneFrameBecomeOneWriteThatIsOnDiskWhenTheNextFrameStarts) {
  PlayerPrefs::Open(file);
  const int before = PlayerPrefs::SaveCount();
  PlayerPrefs::BeginFrame();
  for (int coin = 1; coin <= 27; ++coin) {
    PlayerPrefs::SetInt("n", coin);
    EXPECT_TRUE(PlayerPrefs::Save());
  }
  EXPECT_EQ(PlayerPrefs::SaveCount(), before) << "nothing is written inside the frame";
  PlayerPrefs::EndFrame();
  PlayerPrefs::BeginFrame();  // the next frame waits for the writer
  EXPECT_EQ(PlayerPrefs::SaveCount(), before + 1);
  EXPECT_EQ(StoredN(file), 27);
  // A frame without saves writes nothing.
  PlayerPrefs::EndFrame();
  PlayerPrefs::BeginFrame();
  EXPECT_EQ(PlayerPrefs::SaveCount(), before + 1);
  // Going to the background in the middle of a frame.
  PlayerPrefs::SetInt("n", 28);
  PlayerPrefs::Save();
  EXPECT_TRUE(PlayerPrefs::Flush());
  EXPECT_EQ(StoredN(file), 28);
  PlayerPrefs::EndFrame();
  PlayerPrefs::WaitForWriter();
  EXPECT_EQ(PlayerPrefs::SaveCount(), before + 2) << "the flushed save is not written twice";
}

// A game killed at any moment while its frames hand saves to the writer: the
// file is always whole, and holds at least every value of the frames that
// had started over it (each frame stores its own number once it begins).
TEST_F(PrefsTest, KilledWhileTheWriterWritesKeepsEveryEarlierFrame) {
  PlayerPrefs::Open(file);
  PlayerPrefs::SetString("pad", std::string(64 * 1024, 'x'));
  PlayerPrefs::SetInt("n", 0);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  for (int round = 0; round < 5; ++round) {
    // The child tells each frame's start down a pipe (a 4-byte write is
    // never torn), so the last number read is the newest frame that began.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      PlayerPrefs::Open(file);
      for (int frame = 1;; ++frame) {
        PlayerPrefs::BeginFrame();
        // Frame `frame` has begun: every frame before it is on disk.
        const int done = frame - 1;
        if (::write(fds[1], &done, sizeof done) != sizeof done) ::_exit(3);
        PlayerPrefs::SetInt("n", frame);
        PlayerPrefs::Save();
        PlayerPrefs::Save();
        PlayerPrefs::EndFrame();
      }
    }
    ::close(fds[1]);
    // The kill comes once the child has begun a few frames (on a loaded
    // machine each frame's write may take long, so the frames are counted
    // rather than timed), at a different moment of the frame in each round.
    int safe = -1;
    while (safe < 1 + round % 3) {
      if (::read(fds[0], &safe, sizeof safe) != sizeof safe) break;
    }
    ::usleep(static_cast<useconds_t>(round * 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (int n; ::read(fds[0], &n, sizeof n) == sizeof n;) safe = n;
    ::close(fds[0]);
    const int stored = StoredN(file);
    ASSERT_GE(stored, 0) << "torn file in round " << round;
    EXPECT_GE(stored, safe) << "a frame older than the kill was lost in round " << round;
    EXPECT_GT(safe, 0) << "the child ran only its first frame in round " << round;
  }
}

// A write the writer thread cannot make is not reported as done: it is
// logged at the next frame's start on the main thread, and a flush answers
// false.
TEST_F(PrefsTest, AFailedBackgroundWriteIsLoggedAndAFlushAnswersFalse) {
  const fs::path blocked = dir / "not-a-folder";
  std::ofstream(blocked) << "a file where the store's folder should be";
  PlayerPrefs::Open(blocked / "prefs.json");
  LogCapture log;
  PlayerPrefs::BeginFrame();
  PlayerPrefs::SetInt("n", 1);
  PlayerPrefs::Save();
  PlayerPrefs::EndFrame();
  PlayerPrefs::BeginFrame();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not write preferences")) << "the failure is logged";
  PlayerPrefs::EndFrame();
  PlayerPrefs::SetInt("n", 2);
  PlayerPrefs::Save();  // outside a frame: written at once, and failing at once
  EXPECT_FALSE(PlayerPrefs::Flush() && PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::SaveCount(), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 2) << "the values stay in memory";
}
