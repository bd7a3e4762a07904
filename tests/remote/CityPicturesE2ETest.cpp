// City pictures in a scripted headless game against a local HTTP server:
// every section of every city is fetched once, kept, and not asked for again
// at the next start.
#include <gtest/gtest.h>

#include <fstream>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"
#include "support/LocalHttpServer.h"
#include "support/TestPictures.h"

namespace {

namespace fs = std::filesystem;

using games::ReadJson;

}  // namespace

// Two runs share one server and one data folder. The first must fetch every picture, and the
// second must leave the server's request count where it was, so the folder is cleared only before
// the first run and after the last check.
TEST(CityPicturesE2E, EveryPictureIsFetchedOnceAndKeptForTheNextStart) {
  const fs::path dir = fs::temp_directory_path() / ("gt-e2e-pictures-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path assets = fs::path(GT_SOURCE_DIR) / "assets" / "LevelData";
  const auto cities = ReadJson(assets / "CityNamesForCDN.json")["CityNamesForCDN"];
  const std::size_t levels = ReadJson(assets / "en" / "PuzzleWords.json")["PuzzleWords"].size();
  // Whole cities only: 54 levels make one city of six pictures, so 120 levels would give 2 cities
  // and 12 pictures, the last 12 levels adding none. The list of city names caps the result.
  const std::size_t count = std::min<std::size_t>(levels / 54, cities.size());
  ASSERT_GT(count, 0u);
  gt_testing::LocalHttpServer server;
  const std::string jpeg = gt_testing::PictureBytes(54, 96, 0x4080C0, 0xC08040, true);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < count; ++k) {
    for (int s = 1; s <= 6; ++s) {
      names.push_back(cities[k].get<std::string>() + std::to_string(s) + ".jpg");
      server.Route("/img/" + names.back(), gt_testing::HttpReply().Body(jpeg));
    }
  }
  std::ofstream(dir / "data" / "settings.json") << nlohmann::json{{"remote.cityImagesBaseUrl", server.Url("/img")}}.dump();
  std::string script = "wait 11\n";
  // One round for each picture and two to spare: 12 pictures give 14 rounds. The dump comes after
  // them all, so its counters cover the whole queue.
  for (std::size_t i = 0; i < names.size() + 2; ++i) script += "webwait\nwait 2.1\n";
  script += "dump\n";
  const auto first = gt_testing::RunHeadless(dir, dir / "data", script, "", 7, "--start-level 2");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  ASSERT_EQ(first.dumps.size(), 1u);
  EXPECT_EQ(first.dumps[0]["remote"]["requests"], names.size());
  EXPECT_EQ(first.dumps[0]["remote"]["pending"], 0);
  for (const auto& n : names) EXPECT_TRUE(fs::exists(dir / "data" / "pictures" / n)) << n;
  EXPECT_EQ(server.Requests().size(), names.size());
  // "DownloadOperation" twice, its parameter telling the start from the
  // finish.
  const auto downloadEvents = [&] {
    // The file is read anew on each call, so the same lambda serves after both runs. A line that
    // does not parse yields a discarded value, which is no object and is skipped.
    std::vector<nlohmann::json> events;
    std::ifstream in(dir / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("name", "") == "DownloadOperation") events.push_back(j);
    }
    return events;
  };
  const auto events = downloadEvents();
  ASSERT_EQ(events.size(), 2u);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(events[0]["parameters"], (nlohmann::json{{"DownloadOperationStarted-desktop-1.0", 1}}));
  EXPECT_EQ(events[1]["parameters"], (nlohmann::json{{"DownloadOperationFinished-desktop-1.0", 1}}));
  // With no sister-games host, the log names the setting that sets it.
  std::ifstream logFile(dir / "data" / "glyphtrek.log");
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("no list address is set (\"remote.crossPromoHost\")"), std::string::npos);

  // The settings still name the server, so a picture asked for again would raise its count.
  const auto second = gt_testing::RunHeadless(dir, dir / "data", "wait 15\nwebwait\ndump\n", "", 7, "--start-level 2");
  ASSERT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(second.dumps[0]["remote"]["requests"], 0);
  EXPECT_EQ(server.Requests().size(), names.size());
  EXPECT_EQ(downloadEvents().size(), 2u) << "nothing more to report";
  fs::remove_all(dir);
}
