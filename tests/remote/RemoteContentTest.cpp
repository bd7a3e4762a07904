// Remote content against a local HTTP server: what a server sends is checked
// before it reaches the disk, downloads are whole or absent, and a server
// that fails is asked again with growing pauses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/desktop/MediaLibraries.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/WebClient.h"
#include "services/RemoteContent.h"
#include "support/LocalHttpServer.h"
#include "support/TestPictures.h"
#include "util/ThreadDispatcher.h"

namespace {

namespace fs = std::filesystem;
using gt_testing::HttpReply;
using services::CrossPromoController;
using services::DownloadQueue;

// Gives each test a fresh engine, a download queue in its scene, a server of its own and a folder
// named after the process and the test. A test routes its replies, adds downloads to the queue or
// attaches another component to the holder, and then calls Run, without which no frame passes. The
// data folder lies one level below the root, so that a file written beside it is still found by a
// search from the root and removed at the end.
class RemoteContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    // The reset comes before anything is created in the scene. Folder, prefs, decoder and
    // dispatcher follow, and the queue is added last, so that it finds them in place from its
    // first frame.
    engine::Engine::Get().Reset();
    root_ = fs::temp_directory_path() / ("gt-remote-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    data_ = root_ / "data";
    fs::create_directories(data_);
    engine::SetDataFolder(data_);
    engine::PlayerPrefs::Open(data_ / "prefs.json");
    engine::SetPictureDecoder(desktop::DecodesPicture);
    orvel::utilities::ThreadDispatcher::Init();
    holder_ = &engine::Engine::Get().scene().CreateRoot("RemoteContent");
    queue_ = &holder_->AddComponent<DownloadQueue>();
  }
  void TearDown() override {
    // Requests are aborted before the engine is reset, so none is left running while the scene
    // goes. The prefs are closed before the folder that holds their file is deleted.
    sdk::WebClient::AbortAll();
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Close();
    fs::remove_all(root_);
  }
  // Runs frames of virtual time; a request on its way is waited for in real
  // time, so that the game's clock and the server's answers keep in step.
  void Run(float seconds) {
    // Sixty frames to the second, a fraction of a frame being dropped: Run(5) gives 300 frames.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      // At most 2000 sleeps of a millisecond, so about two real seconds or a little more for each
      // frame. After that the frame runs anyway, and a request that does not end cannot hang the
      // test. With nothing in flight there is no sleep, which is why minutes of game time pass
      // quickly.
      for (int spin = 0; spin < 2000 && sdk::WebClient::InFlight() > 0; ++spin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      engine::Engine::Get().Frame(1.0f / 60);
    }
  }
  std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    // Folders themselves are left out. A folder that does not exist makes the iterator throw, so
    // callers pass one that does.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) out.push_back(e.path());
    }
    return out;
  }

  fs::path root_, data_;
  // Neither pointer is owned: SetUp takes both from the scene, and they must not be used once
  // TearDown has reset the engine.
  engine::GameObject* holder_ = nullptr;
  DownloadQueue* queue_ = nullptr;
  gt_testing::LocalHttpServer server_;
};

}  // namespace

// The two checks differ on purpose in the table: a double or trailing dot is fine inside a file
// name, but an id needs words between its dots, and none may begin with a digit. Separators,
// spaces, the empty text and the names "." and ".." fail both.
TEST(RemoteNames, OnlyPlainNamesAndApplicationIdsPass) {
  struct Case {
    const char* text;
    bool fileName;
    bool appId;
  };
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
  // Made of one allowed letter, so that only the length of 101 can be the reason for refusal.
  EXPECT_FALSE(services::IsPlainFileName(std::string(101, 'a')));
}

// An entry is three lines: name, application id, video file. No value means that the count line
// was refused, while zero means that the list was read but its entries were dropped. A dropped
// entry still uses up its three lines: of the two games with "../prefs.json" first, the second is
// read in step and the result is 1.
TEST(RemoteNames, TheCrossPromotionListIsReadWithinItsLength) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> games;
  };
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
    // Asserted rather than expected, because the size below is compared with the table's value,
    // which must then exist.
    ASSERT_EQ(games.has_value(), c.games.has_value());
    if (games) {
      EXPECT_EQ(games->size(), *c.games);
    }
  }
}

// Only the offending characters go, not the text around them: the escape byte is dropped but "[2J"
// stays, and a tag loses its brackets but keeps its words. The overlong bytes C0 BC would become
// "<" in a lenient decoder, so they are dropped as broken UTF-8 instead.
TEST(RemoteNames, AGamesNameIsCleanedBeforeItBecomesALabel) {
  struct Case {
    const char* name;
    std::string text;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"plain", "Fern Path", "Fern Path"},
      {"accents and other scripts stay", "Caminho das Samambaias \u00e7\u00e3 \u65c5", "Caminho das Samambaias \u00e7\u00e3 \u65c5"},
      {"direction override and isolates", "\u202Eevil\u202C \u2066Path\u2069 \u200F", "evil Path"},
      {"control characters", "Fern\x07\x1B[2J Path\x7F", "Fern[2J Path"},
      {"markup", "<color=red>Fern</color> <b>Path", "color=redFern/color bPath"},
      {"line breaks become one space", "Fern\r\n\n  Path", "Fern Path"},
      {"invisible joiners", "Fe\u200Brn\uFEFF", "Fern"},
      {"broken UTF-8 is dropped", "Fern\xC3 \xFF\xFEPath\xE2\x82", "Fern Path"},
      {"an overlong encoding of <", "\xC0\xBC" "b" "\xC0\xBE", "b"},
      {"nothing left", "\u202E\u202C\x01 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(services::CleanGameName(c.text), c.label);
  }
  // These names are plain ASCII, so size() in bytes equals the number of characters. The second
  // one is 30 + 1 + 30 = 61 long and has its space well before the cut, so it fills the limit
  // exactly.
  const std::string longName(300, 'a');
  EXPECT_EQ(services::CleanGameName(longName).size(), services::kMaxGameNameCharacters);
  EXPECT_EQ(services::CleanGameName(std::string(30, 'x') + " " + std::string(30, 'y')).size(),
            services::kMaxGameNameCharacters);
  // Cut where a space falls: no space is left at the end.
  EXPECT_EQ(services::CleanGameName(std::string(39, 'x') + " yy"), std::string(39, 'x'));
}

TEST(RemoteNames, AListOfSixHundredGamesGivesTheTilesAFew) {
  std::string list = "600\n";
  for (int k = 0; k < 600; ++k) list += "Game " + std::to_string(k) + "\ncom.example.game" + std::to_string(k) + "\nclip" + std::to_string(k) + ".mp4\n";
  const auto games = services::ParseCrossPromoList(list);
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), services::kMaxCrossPromoGames);
  EXPECT_EQ(games->front().name, "Game 0");
  // The last entry kept has index cap minus one, so the list was cut at its end and no entry
  // before the cut was skipped.
  EXPECT_EQ(games->back().videoFile, "clip" + std::to_string(services::kMaxCrossPromoGames - 1) + ".mp4");
  // Entries dropped for their names do not count against the cap.
  const auto skipping = services::ParseCrossPromoList("3\n\u202E\nbad.name.one\na.mp4\nB\ncom.b.two\nb.mp4\nC\ncom.c.three\nc.mp4\n");
  // The first name is a lone direction mark and cleans to nothing, which leaves two of the three
  // entries.
  ASSERT_TRUE(skipping);
  EXPECT_EQ(skipping->size(), 2u);
}

// A banner file holds three application ids, a count from 0 to 3 and an optional duration above
// zero. A count out of range refuses the file, but one above the usable ids is lowered. Ids are
// counted up to the first bad one: with the second line bad, a count of 3 becomes 1, although the
// third id is well formed.
TEST(RemoteNames, TheSisterGameFilesAreReadWithinTheirRanges) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<int> count;  // none: the file is refused
    float duration;
  };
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
    // A refused file has no fields to compare; the assertion above has already checked that
    // refusal was expected.
    if (!f) continue;
    EXPECT_EQ(f->count, *c.count);
    EXPECT_FLOAT_EQ(f->duration, c.duration);
  }
  // A dialog file is a whole number and then an application id, and either one being wrong refuses
  // the file.
  EXPECT_EQ(services::ParseDialogFile("12\ncom.tallfern.fernpath\n")->code, 12);
  EXPECT_FALSE(services::ParseDialogFile("12\n../../prefs\n"));
  EXPECT_FALSE(services::ParseDialogFile("twelve\ncom.tallfern.fernpath\n"));
  EXPECT_FALSE(services::ParseDialogFile("255555555555555555\ncom.tallfern.fernpath\n"));  // beyond an int
  // Here 1e300 stands on the count line, where it must be refused rather than converted to an int.
  EXPECT_FALSE(services::ParseBannerFile("com.a.one\ncom.b.two\ncom.c.three\n1e300\n5\n"));
}

// Ten downloads share one queue, the eight failing ones ahead of the two good ones, so the good
// ones arrive only if a failure does not block the queue. A 404 is final after one request; the
// other failures are tried four times. With the two good files that makes 1 + 7 * 4 + 2 = 31
// requests.
TEST_F(RemoteContentTest, AFileThatFailsIsPassedOverAndTheRestArrive) {
  // The PNG is served below as good2.jpg and must be kept: the bytes count, not the ending of the
  // name.
  const std::string png = gt_testing::PictureBytes(64, 96, 0x3366CC, 0xCC6633, false);
  const std::string jpeg = gt_testing::PictureBytes(64, 96, 0x33CC66, 0x663399, true);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* name;
    HttpReply reply;
    bool kept;
    int requests;  // how often the server is asked in this run
  };
  const std::vector<Case> cases = {
      {"missing1.jpg", HttpReply().Status(404).Body("not here"), false, 1},
      {"broken1.jpg", HttpReply().Status(500).Body("oops"), false, 4},
      {"page1.jpg", HttpReply().Header("Content-Type", "text/html").Body("<html>" + std::string(100, 'x') + "</html>"), false, 4},
      {"cut1.jpg", HttpReply().Body(jpeg.substr(0, jpeg.size() / 2)), false, 4},
      {"empty1.jpg", HttpReply().Body(""), false, 4},
      {"bomb1.jpg", HttpReply().Body(gt_testing::BombPng(30000, 30000)), false, 4},
      {"garbage1.jpg", HttpReply().Body(gt_testing::DamagedPng(64, 64)), false, 4},
      {"garbage2.jpg", HttpReply().Body(gt_testing::DamagedJpeg()), false, 4},
      {"good1.jpg", HttpReply().Body(jpeg), true, 1},
      {"good2.jpg", HttpReply().Body(png), true, 1},
  };
  // Each name gets a list of results rather than one flag, so a callback that came twice would
  // show as a size of two.
  std::map<std::string, std::vector<bool>> ends;
  const fs::path folder = services::PicturesFolder();
  for (const Case& c : cases) {
    server_.Route("/img/" + std::string(c.name), c.reply);
    const std::string name = c.name;
    // The name is captured by value because the callback runs later, inside Run, when this loop's
    // string is gone.
    queue_->Add({server_.Url("/img/" + name), folder / name, true, [&ends, name](bool saved) { ends[name].push_back(saved); }});
  }
  Run(240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file that never ended has an empty list here, so the assertion also guards the index on
    // the next check.
    ASSERT_EQ(ends[c.name].size(), 1u) << "each file ends once: kept or passed over";
    EXPECT_EQ(ends[c.name][0], c.kept);
    EXPECT_EQ(fs::exists(folder / c.name), c.kept);
    EXPECT_EQ(server_.HitCount("/img/" + std::string(c.name)), static_cast<std::size_t>(c.requests));
  }
  EXPECT_EQ(queue_->pending(), 0u);
  EXPECT_EQ(queue_->passedOver(), 8);
  // The search starts at the root, so a file left in the data folder, beside it or in a folder
  // below the pictures fails the test.
  for (const auto& f : FilesUnder(root_)) {
    EXPECT_TRUE(f.parent_path() == folder || f == data_ / "prefs.json") << f;
  }

  // The next run does not ask for the missing file again (for a day), but
  // tries the others that failed.
  DownloadQueue* next = &engine::Engine::Get().scene().CreateRoot("NextRun").AddComponent<DownloadQueue>();
  // A second queue in the same process, with the same prefs and data folder, plays the next run.
  // With one try allowed, broken1.jpg goes from 4 requests to exactly 5, while missing1.jpg stays
  // at 1.
  next->maxTries = 1;
  for (const char* name : {"missing1.jpg", "broken1.jpg"}) next->Add({server_.Url("/img/" + std::string(name)), folder / name, true, {}});
  Run(10);
  EXPECT_EQ(server_.HitCount("/img/missing1.jpg"), 1u);
  EXPECT_EQ(server_.HitCount("/img/broken1.jpg"), 5u);
}

TEST_F(RemoteContentTest, AServerThatIsDownIsAskedFewTimesOverFiveMinutes) {
  server_.Refuse();
  queue_->Add({server_.Url("/img/lima1.jpg"), data_ / "lima1.jpg", true, {}});
  queue_->Add({server_.Url("/img/lima2.jpg"), data_ / "lima2.jpg", true, {}});
  Run(300);
  // Pauses of 5 s, then doubling (5, 10, 20, 40, 80, 160 s): at most seven
  // requests in five minutes, and each file tried at most four times.
  EXPECT_GE(queue_->requests(), 5);
  // By those pauses requests fall near 0, 5, 15, 35, 75 and 155 s, and the next would come at 315
  // s, after the run has ended. The bounds leave one request either way. The count is the queue's
  // own, taken on the client's side.
  EXPECT_LE(queue_->requests(), 7);
  EXPECT_FALSE(fs::exists(data_ / "lima1.jpg"));
}

// Four games are listed, and the first three name their videos by a step upwards, an absolute path
// and a subfolder. Only D has a plain name, so it must end up as the single entry, at index 0.
TEST_F(RemoteContentTest, HostileNamesInTheCrossPromotionListWriteNothingOutsideTheDataFolder) {
  server_.Route("/cross/android/glyphtrek_EN.txt",
                HttpReply().Body("4\nA\ncom.a.one\n../prefs.json\nB\ncom.b.two\n" + (root_ / "outside.mp4").string() +
                                 "\nC\ncom.c.three\nsub/c.mp4\nD\ncom.d.four\nd.mp4\n"));
  server_.Route("/cross/video/d.mp4", HttpReply().Body(std::string(500, 'v')));
  // The bare name is answered too, so a download of it would succeed and leave a file for the
  // search below to find.
  server_.Route("/cross/video/prefs.json", HttpReply().Body("{}"));
  // The controller is built apart from the scene so that its addresses and language are set before
  // it is attached and sees a frame. The language "EN" must match the suffix of the list's route.
  auto promo = std::make_unique<CrossPromoController>();
  promo->listBaseUrl = server_.Url("/cross/android/");
  promo->videoBaseUrl = server_.Url("/cross/video/");
  promo->languageId = "EN";
  // Taken before the move below, which leaves promo empty.
  CrossPromoController* p = promo.get();
  holder_->AttachComponent(std::move(promo));
  Run(5);
  // Asserted first, since the checks below index entry 0 of lists that run in parallel.
  ASSERT_EQ(p->Names.size(), 1u);
  EXPECT_EQ(p->AndroidAppBundleID[0], "com.d.four");
  EXPECT_TRUE(p->IsReady(0));
  // Only the data folder's own store and the one video, in its folder, were
  // written.
  for (const auto& f : FilesUnder(root_)) {
    EXPECT_TRUE(f == data_ / "prefs.json" || f == services::PromotionFolder() / "d.mp4") << f;
  }
  EXPECT_TRUE(fs::exists(services::PromotionFolder() / "d.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "outside.mp4"));
  // With one game the tiles show it every time.
  EXPECT_EQ(p->GetShowIndex(), 0);
  // The second call shows that the index comes round to 0 instead of moving on to 1, past the only
  // entry.
  EXPECT_EQ(p->GetShowIndex(), 0);
}
