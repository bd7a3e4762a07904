// Remote content against a local HTTP server: what a server sends is checked
// before it reaches the disk, downloads are whole or absent, and a server
// that fails is asked again with growing pauses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/WebClient.h"
#include "services/RemoteContent.h"
#include "support/LocalHttpServer.h"
#include "util/ThreadDispatcher.h"

namespace {

namespace fs = std::filesystem;
using gt_testing::HttpReply;
using services::CrossPromoController;
using services::DownloadQueue;

// A small whole JPEG: start marker, a frame header, the end marker.
std::string Jpeg() {
  std::string b = "\xFF\xD8\xFF\xC0";
  // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
  // The whole picture comes to 4 + 17 + 64 + 2 = 87 bytes.
  b += std::string("\x00\x11\x08\x00\x10\x00\x10\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 17);
  b += std::string(64, '\x42');
  b += "\xFF\xD9";
  return b;
}

class RemoteContentTest : public ::testing::Test {
 protected:
  // The engine is reset before the scene object is created, and the data folder exists before the
  // preferences open a file in it. The process id and the test's name in the folder keep tests
  // that run side by side apart.
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    root_ = fs::temp_directory_path() / ("gt-remote-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    data_ = root_ / "data";
    fs::create_directories(data_);
    engine::SetDataFolder(data_);
    engine::PlayerPrefs::Open(data_ / "prefs.json");
    orvel::utilities::ThreadDispatcher::Init();
    holder_ = &engine::Engine::Get().scene().CreateRoot("RemoteContent");
    queue_ = &holder_->AddComponent<DownloadQueue>();
  }
  // Requests are aborted first, while the queue that started them still exists, and the folder
  // goes last, once the preferences are closed.
  void TearDown() override {
    sdk::WebClient::AbortAll();
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Close();
    fs::remove_all(root_);
  }
  // Runs frames of virtual time; a request on its way is waited for in real
  // time, so that the game's clock and the server's answers keep in step.
  void Run(float seconds) {
    // The fraction of a frame is cut off; Run(3) makes 180 frames of a sixtieth of a second.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      // The wait is bounded at 2000 sleeps of 1 ms for each frame, about two seconds, so a request
      // that never ends slows the test but cannot hang it. The frame then runs with the request
      // still in flight.
      for (int spin = 0; spin < 2000 && sdk::WebClient::InFlight() > 0; ++spin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      engine::Engine::Get().Frame(1.0f / 60);
    }
  }
  std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) out.push_back(e.path());
    }
    return out;
  }

  fs::path root_, data_;
  // Neither pointer owns its object: both belong to the engine's scene and must not be used after
  // the reset in TearDown.
  engine::GameObject* holder_ = nullptr;
  DownloadQueue* queue_ = nullptr;
  gt_testing::LocalHttpServer server_;
};

}  // namespace

TEST(RemoteNames, OnlyPlainNamesAndApplicationIdsPass) {
  struct Case {
    const char* text;
    bool fileName;
    bool appId;
  };
  // The two checks are separate: "com..fern" is a fine file name but its empty middle part spoils
  // it as an id, and "com.9fern" fails as an id because a part starts with a digit.
  const std::vector<Case> cases = {
      {"lima3.jpg", true, true},  // two dot-separated words: the shape of an id too
      {"com.tallfern.fernpath", true, true},
      {"../prefs.json", false, false},
      {"/etc/passwd", false, false},
      {"a/b", false, false},
      {"..", false, false},
      {".", false, false},
      {"", false, false},
      {"clip 1.mp4", false, false},
      {"com..fern", true, false},
      {"com.fern.", true, false},
      {"com.9fern", true, false},
      {"com.fern;rm", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(services::IsPlainFileName(c.text), c.fileName);
    EXPECT_EQ(services::IsApplicationId(c.text), c.appId);
  }
  EXPECT_FALSE(services::IsPlainFileName(std::string(101, 'a')));
}

TEST(RemoteNames, TheCrossPromotionListIsReadWithinItsLength) {
  struct Case {
    const char* name;
    std::string text;
    // No value means the whole list is refused; 0 means it was read but no entry was fit to keep.
    std::optional<std::size_t> games;
  };
  // After the count, each game takes three lines: name, application id, video file. The count is
  // only an upper bound: 3 with a single full entry gives 1 game, and a last entry with just its
  // name is left out.
  const std::vector<Case> cases = {
      {"two games, CR LF and empty lines", "2\r\n\r\nFern Path\r\ncom.tallfern.fernpath\r\nfern.mp4\r\nRune Way\ncom.tallfern.runeway\nrune.mp4\n", 2},
      {"a count larger than the entries", "3\nFern Path\ncom.tallfern.fernpath\nfern.mp4\n", 1},
      {"an incomplete last entry", "2\nFern Path\ncom.tallfern.fernpath\nfern.mp4\nRune Way\n", 1},
      {"a hostile file name is dropped", "2\nA\ncom.a.b\n../prefs.json\nB\ncom.b.c\nb.mp4\n", 1},
      {"a hostile app id is dropped", "1\nA\nhttp://evil\na.mp4\n", 0},
      {"a negative count", "-1\nA\ncom.a.b\na.mp4\n", std::nullopt},
      {"not a number", "two\nA\ncom.a.b\na.mp4\n", std::nullopt},
      {"a number with a tail", "2x\nA\ncom.a.b\na.mp4\n", std::nullopt},
      {"an HTML page", "<html><body>Sign in</body></html>", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto games = services::ParseCrossPromoList(c.text);
    // This has to be an ASSERT: past it both optionals are known to be filled or empty together,
    // so the expected value can be read below.
    ASSERT_EQ(games.has_value(), c.games.has_value());
    if (games) {
      EXPECT_EQ(games->size(), *c.games);
    }
  }
}

TEST(RemoteNames, TheSisterGameFilesAreReadWithinTheirRanges) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<int> count;  // none: the file is refused
    float duration;
  };
  // The lines are three application ids, the count and an optional duration. A bad id ends the
  // usable banners: with "not an id" in second place a count of 3 becomes 1, although the third id
  // is well formed. A count or duration out of range refuses the whole file instead.
  const std::vector<Case> cases = {
      {"three banners", "com.a.one\ncom.b.two\ncom.c.three\n3\n7.5\nhttp://a\n", 3, 7.5f},
      {"no duration: ten seconds", "com.a.one\ncom.b.two\ncom.c.three\n2\n", 2, 10},
      {"a count above the app ids given", "com.a.one\nnot an id\ncom.c.three\n3\n5\n", 1, 5},
      {"a count of four", "com.a.one\ncom.b.two\ncom.c.three\n4\n5\n", std::nullopt, 0},
      {"a negative count", "com.a.one\ncom.b.two\ncom.c.three\n-1\n5\n", std::nullopt, 0},
      {"a duration of zero", "com.a.one\ncom.b.two\ncom.c.three\n2\n0\n", std::nullopt, 0},
      {"a duration that is not a number", "com.a.one\ncom.b.two\ncom.c.three\n2\nsoon\n", std::nullopt, 0},
      {"a file shorter than its count line", "com.a.one\ncom.b.two\n", std::nullopt, 0},
      {"zero banners", "com.a.one\ncom.b.two\ncom.c.three\n0\n", 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = services::ParseBannerFile(c.text);
    ASSERT_EQ(f.has_value(), c.count.has_value());
    if (!f) continue;
    EXPECT_EQ(f->count, *c.count);
    EXPECT_FLOAT_EQ(f->duration, c.duration);
  }
  EXPECT_EQ(services::ParseDialogFile("12\ncom.tallfern.fernpath\n")->code, 12);
  // A bad id refuses the whole dialog file, whereas the cross-promotion list drops just the entry.
  EXPECT_FALSE(services::ParseDialogFile("12\n../../prefs\n"));
  EXPECT_FALSE(services::ParseDialogFile("twelve\ncom.tallfern.fernpath\n"));
}

TEST_F(RemoteContentTest, APictureIsKeptOnlyWholeAndA404StopsTheRun) {
  const std::string whole = Jpeg();
  server_.Route("/img/good1.jpg", HttpReply().Body(whole));
  // The page is 113 bytes, longer than the 87 of the good picture, so size alone cannot tell them
  // apart.
  server_.Route("/img/page1.jpg", HttpReply().Header("Content-Type", "text/html").Body("<html>" + std::string(100, 'x') + "</html>"));
  // Only the two bytes of the end marker are missing, the smallest cut that leaves the start and
  // the frame header intact.
  server_.Route("/img/cut1.jpg", HttpReply().Body(whole.substr(0, whole.size() - 2)));
  std::vector<std::pair<std::string, bool>> results;
  auto job = [&](const std::string& name) {
    // The callback runs later, during Run, so it holds its own copy of the name; the results are
    // captured by reference and must outlive the queue's work.
    return services::DownloadJob{server_.Url("/img/" + name), data_ / name, true,
                                 [&results, name](bool saved) { results.emplace_back(name, saved); }};
  };
  queue_->Add(job("good1.jpg"));
  Run(3);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].second);
  EXPECT_TRUE(fs::exists(data_ / "good1.jpg"));

  // An HTML page with 200 and a picture cut short are not kept, and leave
  // no file behind.
  for (const char* name : {"page1.jpg", "cut1.jpg"}) {
    SCOPED_TRACE(name);
    results.clear();
    // A queue of its own for each name, so that a pause or stop after an earlier failure does not
    // hold this download back.
    DownloadQueue* fresh = &engine::Engine::Get().scene().CreateRoot(std::string("Q") + name).AddComponent<DownloadQueue>();
    fresh->Add(job(name));
    Run(1);
    ASSERT_FALSE(results.empty());
    EXPECT_FALSE(results[0].second);
    EXPECT_FALSE(fs::exists(data_ / name));
    EXPECT_FALSE(fs::exists(data_ / (std::string(name) + ".part")));
  }

  // A 404 ends the downloads of this run: the next file is not asked for.
  results.clear();
  DownloadQueue* q = &engine::Engine::Get().scene().CreateRoot("Q404").AddComponent<DownloadQueue>();
  // No route is set for this name, which is what makes the server answer 404.
  q->Add(job("missing1.jpg"));
  q->Add(job("good1.jpg"));
  // Twenty seconds is longer than the first retry pauses, so a second request would have shown up
  // by now.
  Run(20);
  EXPECT_TRUE(q->stopped());
  EXPECT_EQ(q->requests(), 1);
}

TEST_F(RemoteContentTest, AServerThatIsDownIsAskedFewTimesOverFiveMinutes) {
  server_.Refuse();
  queue_->Add({server_.Url("/img/lima1.jpg"), data_ / "lima1.jpg", true, {}});
  Run(300);
  // 5 s, then doubling: 0, 5, 15, 35, 75, 155 s.
  EXPECT_GE(queue_->requests(), 5);
  // The next attempt would come at 315 s, after the 300 s run, so six are expected; the bounds
  // leave one either way for timing.
  EXPECT_LE(queue_->requests(), 7);
  EXPECT_FALSE(fs::exists(data_ / "lima1.jpg"));
}

TEST_F(RemoteContentTest, HostileNamesInTheCrossPromotionListWriteNothingOutsideTheDataFolder) {
  // Three of the four entries name a file outside the data folder or in a subfolder: a parent
  // path, an absolute path and "sub/c.mp4". Only the last, "d.mp4", is plain.
  server_.Route("/cross/android/glyphtrek_EN.txt",
                HttpReply().Body("4\nA\ncom.a.one\n../prefs.json\nB\ncom.b.two\n" + (root_ / "outside.mp4").string() +
                                 "\nC\ncom.c.three\nsub/c.mp4\nD\ncom.d.four\nd.mp4\n"));
  server_.Route("/cross/video/d.mp4", HttpReply().Body(std::string(500, 'v')));
  server_.Route("/cross/video/prefs.json", HttpReply().Body("{}"));
  auto promo = std::make_unique<CrossPromoController>();
  promo->listBaseUrl = server_.Url("/cross/android/");
  promo->videoBaseUrl = server_.Url("/cross/video/");
  promo->languageId = "EN";
  // The raw pointer is taken before the move, which leaves promo empty; the component itself lives
  // on in the holder.
  CrossPromoController* p = promo.get();
  holder_->AttachComponent(std::move(promo));
  Run(5);
  // The kept entries close up, so D, fourth in the list, is at index 0 in the names and the ids
  // alike. The ASSERT guards the indexing below.
  ASSERT_EQ(p->Names.size(), 1u);
  EXPECT_EQ(p->AndroidAppBundleID[0], "com.d.four");
  EXPECT_TRUE(p->IsReady(0));
  // Only the data folder's own files and the one video were written.
  for (const auto& f : FilesUnder(root_)) {
    // The walk starts at the root, above the data folder, so a stray file beside it is seen too.
    // Comparing the direct parent also catches a file in a subfolder, such as data/sub/c.mp4.
    EXPECT_EQ(f.parent_path(), data_) << f;
  }
  EXPECT_TRUE(fs::exists(data_ / "d.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "outside.mp4"));
  // With one game the tiles show it every time.
  EXPECT_EQ(p->GetShowIndex(), 0);
  // The second call shows that the index wraps round to 0 and does not run on to 1, past the only
  // game.
  EXPECT_EQ(p->GetShowIndex(), 0);
}
