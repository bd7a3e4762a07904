// The real game, headless, against a hostile server of the test's own on
// 127.0.0.1: the city pictures and the sister games' list and videos come
// from it, and every answer a server should not give is given. Downloads
// stay in their folders, the game's own files are never written by a
// download, a failing picture does not hold up the others, pictures are
// checked before they are decoded, and every section shows its downloaded
// picture or its built-in one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"
#include "support/LocalHttpServer.h"
#include "support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using gt_testing::HttpReply;

const std::string kCities = "Canvas/Panels/MainMenuPanel/levelpanel/MainLevel/CityList/Viewport/CityContainer/";
// Every file the game keeps in its data folder under its own name.
const std::vector<std::string> kGameFiles = {
    "analytics.jsonl", "attribution.jsonl", "consent.json",         "glyphtrek.lock",
    "glyphtrek.log",   "leaderboard.json",  "prefs.json",           "reminders.json",
    "remote_settings.json", "settings.json", "store_catalogue.json", "store_purchases.json"};
const std::string kPlanted = "PLANTED-BY-THE-SERVER";

using games::ReadJson;

// Every file under `dir` outside the download folders, with its bytes.
std::map<std::string, std::string> OwnFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_directory() && (rel == "pictures" || rel == "promotion")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[rel] = gt_testing::ReadBytes(it->path());
  }
  return files;
}

}  // namespace

TEST(HostileServerE2E, DownloadsStayInTheirFoldersAndEveryOtherPictureArrives) {
  const fs::path dir = fs::temp_directory_path() / ("gt-e2e-hostile-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path data = dir / "data";
  const auto cities = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData/CityNamesForCDN.json")["CityNamesForCDN"];
  const std::size_t levels = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData/en/PuzzleWords.json")["PuzzleWords"].size();
  const std::size_t count = std::min<std::size_t>(levels / 54, cities.size());
  ASSERT_GE(count, 3u);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < count; ++k) {
    for (int s = 1; s <= 6; ++s) names.push_back(cities[k].get<std::string>() + std::to_string(s));
  }

  gt_testing::LocalHttpServer server;
  // The pictures at the head of the queue fail, each in its own way; the
  // rest are whole pictures, each section in its own two colours.
  const std::map<std::string, HttpReply> bad = {
      {names[0], HttpReply().Status(404).Body("not found")},
      {names[1], HttpReply().Status(500).Body("internal error")},
      {names[2], HttpReply().Header("Content-Type", "text/html").Body("<html><body>Sign in to the hotel wifi</body></html>")},
      {names[3], HttpReply().Body(gt_testing::PictureBytes(540, 960, 0x102030, 0x302010, true)).TruncateAt(600)},
      {names[4], HttpReply().Body("")},
      {names[5], HttpReply().Body(gt_testing::BombPng(30000, 30000))},
      {names[6], HttpReply().Body(gt_testing::DamagedPng(540, 960))},
      {names[7], HttpReply().Body(gt_testing::DamagedJpeg())},
      {names[8], HttpReply().Status(302).Header("Location", "http://localhost:" + std::to_string(server.port()) + "/img/" + names[8] + ".jpg")},
  };
  std::set<std::string> good;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = "/img/" + names[i] + ".jpg";
    if (bad.count(names[i])) {
      server.Route(path, bad.at(names[i]));
      continue;
    }
    good.insert(names[i]);
    const std::uint32_t top = 0x200000u * static_cast<std::uint32_t>(i % 7 + 1) + 0x60u;
    const std::string jpeg = gt_testing::PictureBytes(108, 192, top, 0x30C030, true);
    if (i == 9) {
      // Moved on the same host: followed.
      server.Route(path, HttpReply().Status(302).Header("Location", "/moved/" + names[i] + ".jpg"));
      server.Route("/moved/" + names[i] + ".jpg", HttpReply().Body(jpeg));
    } else {
      server.Route(path, HttpReply().Body(jpeg));
    }
  }

  // The sister games' list: 600 games; the first ones name the game's own
  // files as their videos and carry control, direction and markup
  // characters in their names.
  std::string list = "600\n";
  for (std::size_t k = 0; k < 600; ++k) {
    const std::string video = k < kGameFiles.size() ? kGameFiles[k] : "clip" + std::to_string(k) + ".mp4";
    list += "Game\u202E" + std::to_string(k) + "\x07<b>\u2066x\n";
    list += "com.example.game" + std::to_string(k) + "\n" + video + "\n";
    server.Route("/cross/video/" + video, HttpReply().Body(kPlanted + (video.ends_with(".json") ? "{\"consent\":true}" : "")));
  }
  server.Route("/cross/android/glyphtrek_EN.txt", HttpReply().Body(list));
  server.Route("/cross/android/glyphtrek.txt", HttpReply().Body(list));

  std::ofstream(data / "settings.json") << nlohmann::json{{"remote.cityImagesBaseUrl", server.Url("/img")},
                                                          {"remote.crossPromoHost", server.Url("/")},
                                                          {"consent.regulatedRegion", true}}
                                               .dump();
  const std::string settingsBefore = gt_testing::ReadBytes(data / "settings.json");

  // Start on the last section of the second city, so that every section of
  // the first two cities can be opened.
  std::string script = "wait 11\n";
  for (int i = 0; i < 400; ++i) script += "webwait\nwait 2.1\n";
  script += "dump remote privacy\n";
  // The player refuses, to go on playing.
  script += "tap ConsentRefuseButton\nwait 1\n";
  script += "tap PlayButtonInMainScreen\nwait 2\ntap BonusWordInformPanel/BG/CloseButton\nwait 1\ntap CloseDictionaryTutorialButton\nwait 1\ndump levelScreen\nshot level.png\n";
  script += "tap TopBar/LevelButton\nwait 1\n";
  for (int city = 1; city <= 2; ++city) {
    for (int tile = 1; tile <= 6; ++tile) {
      const std::string name = kCities + "City" + std::to_string(city) + "/Sections/Tile" + std::to_string(tile);
      script += "scrollto " + name + "\ntap " + name + "\nwait 1.5\ndump map\nshot section" + std::to_string(city) +
                "-" + std::to_string(tile) + ".png\nback\nwait 1.5\n";
    }
  }
  const auto run = gt_testing::RunHeadless(dir, data, script, "", 7, "--start-level 100");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 14u) << run.output;

  // Every good picture arrived; no failing one was kept; the queue is empty.
  for (const std::string& n : names) {
    EXPECT_EQ(fs::is_regular_file(data / "pictures" / (n + ".jpg")), good.count(n) == 1) << n;
  }
  const auto& remote = run.dumps[0]["remote"];
  EXPECT_EQ(remote["pending"], 0);
  EXPECT_EQ(remote["passedOver"], static_cast<int>(bad.size()));
  // The 404 was asked once; the others that failed a few times, not forever.
  EXPECT_EQ(server.HitCount("/img/" + names[0] + ".jpg"), 1u);
  for (std::size_t i = 1; i < bad.size(); ++i) {
    EXPECT_GE(server.HitCount("/img/" + names[i] + ".jpg"), 2u) << names[i];
    EXPECT_LE(server.HitCount("/img/" + names[i] + ".jpg"), 4u) << names[i];
  }
  for (const auto& r : server.Requests()) EXPECT_FALSE(r.path.starts_with("/img/") && r.path.find("localhost") != std::string::npos);

  // The list was cut to what the tiles show and its names cleaned.
  const auto& games = remote["crossPromo"];
  ASSERT_FALSE(games.empty());
  EXPECT_LE(games.size(), 12u);
  for (const auto& g : games) {
    const std::string name = g["name"];
    EXPECT_EQ(name.find("\u202E"), std::string::npos) << name;
    EXPECT_EQ(name.find("\u2066"), std::string::npos) << name;
    EXPECT_EQ(name.find('\x07'), std::string::npos) << name;
    EXPECT_EQ(name.find('<'), std::string::npos) << name;
  }

  // Nothing the server sent lies outside the download folders: the game's
  // own files hold their own contents; consent was not given by a planted
  // file and the settings are as written.
  const auto own = OwnFiles(data);
  for (const auto& [file, bytes] : own) EXPECT_EQ(bytes.find(kPlanted), std::string::npos) << file;
  EXPECT_EQ(gt_testing::ReadBytes(data / "settings.json"), settingsBefore);
  EXPECT_FALSE(fs::exists(data / "remote_settings.json"));
  EXPECT_FALSE(fs::exists(data / "store_catalogue.json"));
  if (own.count("consent.json")) {
    EXPECT_EQ(own.at("consent.json").find("\"consent\":true"), std::string::npos);
  }
  ASSERT_TRUE(fs::is_directory(data / "promotion"));
  for (const auto& f : fs::directory_iterator(data / "promotion")) {
    EXPECT_EQ(gt_testing::ReadBytes(f.path()).rfind(kPlanted, 0), 0u) << f.path();
  }
  const auto& privacy = run.dumps[0]["privacy"];
  EXPECT_NE(privacy["status"], "Obtained") << privacy;
  EXPECT_EQ(privacy["hasUserConsent"], false) << privacy;
  EXPECT_TRUE(privacy["storedAnswer"].is_null()) << privacy;

  // The level screen shows its downloaded picture.
  EXPECT_EQ(run.dumps[1]["levelScreen"]["downloadedBackground"], (data / "pictures" / (names[11] + ".jpg")).string());

  // Each section shows its downloaded picture, or its built-in one when its
  // download failed; none is drawn as a flat colour.
  for (int k = 0; k < 12; ++k) {
    const auto& section = run.dumps[static_cast<std::size_t>(k + 2)]["map"]["section"];
    const std::string& n = names[static_cast<std::size_t>(k)];
    SCOPED_TRACE(n);
    EXPECT_EQ(section["background"], "Prefabs/" + n);
    if (good.count(n)) {
      EXPECT_EQ(section["downloadedBackground"], (data / "pictures" / (n + ".jpg")).string());
    } else {
      EXPECT_TRUE(section["downloadedBackground"].is_null()) << section["downloadedBackground"];
    }
  }
  EXPECT_EQ(run.log.find("drawn as flat colour"), std::string::npos) << run.log;

  // The game never took more memory than a game does: the bomb was never
  // expanded (it would take gigabytes).
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 700L * 1024) << "peak resident kilobytes of the game";
  fs::remove_all(dir);
}
