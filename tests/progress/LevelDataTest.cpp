// Level data: loading the lists of a language, broken assets, and the names
// and colours derived from a puzzle index.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "progress/LevelData.h"

namespace {

using progress::LevelData;
namespace fs = std::filesystem;

// The resource root is one setting for the whole process, so SetUp notes the old root before
// pointing it at the fixture assets and TearDown puts it back. A test may change the root again in
// its body, as the broken-assets test does, and the original still returns.
class LevelDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Resources::Root();
    engine::Resources::SetRoot(fs::path(GT_TESTS_DIR) / "progress/fixtures/assets");
  }
  void TearDown() override { engine::Resources::SetRoot(previous_); }
  fs::path previous_;
};

// A section holds 9 levels and a city 6 sections, so a city spans 54 indexes. City and section
// count from 0 over the whole game, while the section in a city and the level in a section count
// from 1. For 115: 115 / 54 = 2, 115 / 9 = 12, 12 % 6 + 1 = 1 and 115 % 9 + 1 = 8.
TEST(LevelIndex, MapsAnIndexOntoCitySectionAndPlace) {
  const struct {
    int index, city, section, sectionInCity, levelInSection;
  } cases[] = {
      {0, 0, 0, 1, 1}, {8, 0, 0, 1, 9}, {9, 0, 1, 2, 1}, {53, 0, 5, 6, 9}, {54, 1, 6, 1, 1}, {115, 2, 12, 1, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progress::CityNumber(c.index), c.city) << c.index;
    EXPECT_EQ(progress::SectionNumber(c.index), c.section) << c.index;
    EXPECT_EQ(progress::SectionInCity(c.index), c.sectionInCity) << c.index;
    EXPECT_EQ(progress::LevelInSection(c.index), c.levelInSection) << c.index;
  }
}

TEST_F(LevelDataFixture, LoadsTheListsOfALanguage) {
  LevelData data;
  data.LoadLanguage("en");
  data.LoadSceneLists();
  // 56 levels mean indexes 0 to 55, so the second city has just 54 and 55.
  EXPECT_EQ(data.LevelCount(), 56);
  EXPECT_EQ(data.PuzzleWords[0], "ABCD,ABC,BAD,CAB");
  EXPECT_EQ(data.PuzzleWords[1], "TEAR\nTEA\nRATE\nEAT,,ATE,\n");  // line feeds survive the asset
  EXPECT_EQ(data.CityNames, (std::vector<std::string>{"London", "Paris"}));
  // Six sections belong to London and the seventh to Paris, which starts at index 54.
  EXPECT_EQ(data.SectionNames.size(), 7u);
  EXPECT_EQ(data.CityNamesForCDN, (std::vector<std::string>{"london", "paris"}));

  LevelData es;
  // No scene lists are loaded here: the level lines and the city names come with the language
  // alone.
  es.LoadLanguage("es");
  ASSERT_EQ(es.LevelCount(), 2);
  EXPECT_EQ(es.PuzzleWords[0], "ÁRBOLES,ÁRBOL,SOL,BOLA");
  EXPECT_EQ(es.CityNameViaLanguage(0), "Londres");
}

TEST_F(LevelDataFixture, DerivesNamesFromTheIndex) {
  LevelData data;
  data.LoadLanguage("en");
  data.LoadSceneLists();
  const struct {
    int index;
    const char *section, *city, *cdn, *sound;
  } cases[] = {
      {0, "Big Ben 1", "London", "london1", "london"},
      {6, "Big Ben 7", "London", "london1", "london"},
      {53, "Hyde Park 9", "London", "london6", "london"},
      {54, "Louvre 1", "Paris", "paris1", "paris"},
  };
  // The section name takes the level in the section, the CDN name takes the section in the city,
  // and the sound name takes no number. Index 53 is section 5, level 9, hence "Hyde Park 9" but
  // "london6".
  for (const auto& c : cases) {
    EXPECT_EQ(data.SectionName(c.index), c.section);
    EXPECT_EQ(data.CityNameViaLanguage(c.index), c.city);
    EXPECT_EQ(data.CityNameForCDN(c.index), c.cdn);
    EXPECT_EQ(data.CityNameForSound(c.index), c.sound);
  }
  // Beyond the lists (or below 0): empty names and a warning, never a crash.
  engine::LogCapture log;
  // 63 / 9 = 7, one past the last of the seven sections (0 to 6).
  EXPECT_EQ(data.SectionName(63), "");
  // 108 / 54 = 2, one past the two cities.
  EXPECT_EQ(data.CityNameViaLanguage(108), "");
  EXPECT_EQ(data.CityNameForCDN(-1), "");
  EXPECT_EQ(data.SectionName(-1), "");
  EXPECT_EQ(data.LevelColor(99), engine::Color::Black());
  // One warning for each of the five lookups above; the capture starts after the valid lookups.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5);
}

TEST_F(LevelDataFixture, ParsesSectionColours) {
  LevelData data;
  data.LoadSceneLists();
  EXPECT_EQ(data.LevelColor(0), engine::Color::FromBytes(0x3A, 0x7B, 0xD5));
  // Indexes 0 and 8 are both in section 0 and share its colour; 9, 18 and 27 open sections 1, 2
  // and 3.
  EXPECT_EQ(data.LevelColor(8), engine::Color::FromBytes(0x3A, 0x7B, 0xD5));
  EXPECT_EQ(data.LevelColor(9), engine::Color::Black());  // "not a colour"
  EXPECT_EQ(data.LevelColor(18), engine::Color::FromBytes(0, 255, 0));
  EXPECT_EQ(data.LevelColor(27), engine::Color::Black());  // "#112233" gains a second "#"
  // Refused in turn: no digits, five digits, letters that are not hexadecimal, a space inside, and
  // seven digits. Black is the fallback for each.
  for (const char* bad : {"", "12345", "GGGGGG", "12 456", "1234567"}) {
    EXPECT_EQ(progress::ParseSectionColor(bad), engine::Color::Black()) << bad;
  }
  EXPECT_EQ(progress::ParseSectionColor("ff8000"), engine::Color::FromBytes(255, 128, 0));
}

TEST_F(LevelDataFixture, BrokenOrMissingAssetsGiveEmptyListsWithAnError) {
  // Replaces the root that SetUp chose, and must come before the loads that read from it.
  engine::Resources::SetRoot(fs::path(GT_TESTS_DIR) / "progress/fixtures/broken");
  engine::LogCapture log;
  LevelData data;
  data.LoadLanguage("en");
  data.LoadSceneLists();
  EXPECT_TRUE(data.CityNames.empty());     // not JSON
  EXPECT_TRUE(data.SectionNames.empty());  // an entry that is not a string
  // Each list fails on its own: the levels still load although the city and section names of the
  // same language do not.
  EXPECT_EQ(data.LevelCount(), 2);
  EXPECT_TRUE(data.CityNamesForCDN.empty());  // missing
  EXPECT_TRUE(data.SectionColors.empty());    // no such array
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"LevelData/en/CityNames\" is not valid JSON"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"LevelData/en/SectionNames\": entry 1"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"LevelData/CityNamesForCDN\" is missing"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"LevelData/SectionColors\" has no array \"SectionColors\""));
  LevelData none;
  // A language without assets leaves an empty list and does not throw.
  none.LoadLanguage("xx");
  EXPECT_EQ(none.LevelCount(), 0);
}

}  // namespace
