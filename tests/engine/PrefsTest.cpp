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
  for (const char* damage : {"{\"values\": {\"credit\": {\"i\": 5}", "{\"values\": {\"credit\": [1]}}", "\x01\x02garbage"}) {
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
