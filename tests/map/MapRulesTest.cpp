// The rules of the world map: section tiles and level buttons for the
// highest level reached, the city list for packs of several sizes, the
// scroll position, a level button's letters and where a downloaded section
// picture may lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/LevelSelectionRules.h"

namespace {

using screens::CityEntryKind;
using screens::LevelButtonLook;

constexpr int kFullPack = 1620;

TEST(SectionTiles, LockPercentageAndCompletionFollowTheHighestLevel) {
  struct Case {
    int start, highest, levels;
    bool locked, text;
    float per;
  };
  const Case cases[] = {
      {18, 20, kFullPack, false, true, 2.0f / 9},  // the section being played: 22 %
      {9, 20, kFullPack, false, false, 1},          // finished: no text
      {0, 20, kFullPack, false, false, 1},
      {27, 20, kFullPack, true, false, 0},         // not reached
      {18, 18, kFullPack, false, true, 0},         // just reached: 0 %
      {18, 26, kFullPack, false, true, 8.0f / 9},  // the section's last level is next
      {18, 27, kFullPack, false, false, 1},
      // A pack of 108 levels (two cities), finished: the highest index is
      // the level count; the last section is complete, nothing after it opens.
      {99, 108, 108, false, false, 1},
      {108, 108, 108, true, false, 0},
      {162, 108, 108, true, false, 0},
      // A pack of 100 levels ends inside its last section (99 to 107).
      {99, 99, 100, false, true, 0},
      {99, 100, 100, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", highest " + std::to_string(c.highest) + ", levels " +
                 std::to_string(c.levels));
    const auto s = screens::SectionTile(c.start, c.start + 8, c.highest, c.levels);
    EXPECT_EQ(s.locked, c.locked);
    EXPECT_EQ(s.isTextShown, c.text);
    EXPECT_FLOAT_EQ(s.per, c.per);
  }
}

TEST(LevelButtons, LockedOpenOrNextToPlayAndNonePastTheEnd) {
  struct Case {
    int index, highest, levels;
    LevelButtonLook look;
  };
  const Case cases[] = {
      {18, 20, kFullPack, LevelButtonLook::Open},   {19, 20, kFullPack, LevelButtonLook::Open},
      {20, 20, kFullPack, LevelButtonLook::Next},   {21, 20, kFullPack, LevelButtonLook::Locked},
      {26, 20, kFullPack, LevelButtonLook::Locked}, {0, 0, kFullPack, LevelButtonLook::Next},
      // The whole 108-level pack finished: the last level is open, nothing is next.
      {107, 108, 108, LevelButtonLook::Open},       {108, 108, 108, LevelButtonLook::Locked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + ", highest " + std::to_string(c.highest));
    EXPECT_EQ(screens::LevelButtonFor(c.index, c.highest, c.levels), c.look);
  }

  // The buttons a section's list makes: nine, fewer at the end of a pack
  // that is not a multiple of nine, none past its end.
  struct RangeCase {
    int start, levels, first, size;
  };
  const RangeCase ranges[] = {{18, kFullPack, 18, 9}, {99, 108, 99, 9}, {99, 100, 99, 1}, {108, 108, 108, 0},
                              {1611, kFullPack, 1611, 9}};
  for (const auto& r : ranges) {
    SCOPED_TRACE("section from " + std::to_string(r.start) + " of " + std::to_string(r.levels));
    const auto range = screens::SectionLevels(r.start, r.start + 8, r.levels);
    EXPECT_EQ(range.size(), r.size);
    if (r.size > 0) {
      EXPECT_EQ(range.first, r.first);
      EXPECT_EQ(range.last, r.first + r.size - 1);
    }
  }
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("City" + std::to_string(i + 1));
  return out;
}

TEST(CityList, CitiesWithLevelsAreNamedTheNextTwoComeSoonTheRestAreHidden) {
  std::vector<std::string> warnings;
  const auto list = screens::CityList(108, Names(32), 32, warnings);
  ASSERT_EQ(list.size(), 32u);
  EXPECT_EQ(list[0].kind, CityEntryKind::Named);
  EXPECT_EQ(list[1].kind, CityEntryKind::Named);
  EXPECT_EQ(list[1].name, "City2");
  EXPECT_EQ(list[2].kind, CityEntryKind::ComingSoon);
  EXPECT_EQ(list[3].kind, CityEntryKind::ComingSoon);
  EXPECT_EQ(list[3].name, "City4");
  for (std::size_t k = 4; k < list.size(); ++k) EXPECT_EQ(list[k].kind, CityEntryKind::Hidden) << k;
  EXPECT_TRUE(warnings.empty());

  // The full pack: 30 cities and the two coming-soon entries fill the list.
  const auto full = screens::CityList(kFullPack, Names(32), 32, warnings);
  EXPECT_EQ(full[29].kind, CityEntryKind::Named);
  EXPECT_EQ(full[30].kind, CityEntryKind::ComingSoon);
  EXPECT_EQ(full[31].kind, CityEntryKind::ComingSoon);
  EXPECT_TRUE(warnings.empty());
}

TEST(CityList, AListOrNamesTooShortForThePackSkipWhatIsMissingWithAWarning) {
  std::vector<std::string> warnings;
  // The full pack with no room for the coming-soon entries.
  const auto noRoom = screens::CityList(kFullPack, Names(32), 31, warnings);
  ASSERT_EQ(noRoom.size(), 31u);
  EXPECT_EQ(noRoom[30].kind, CityEntryKind::ComingSoon);
  EXPECT_EQ(warnings.size(), 1u) << "the second coming-soon entry has no place";

  warnings.clear();
  const auto fewNames = screens::CityList(108, Names(2), 32, warnings);
  EXPECT_EQ(fewNames[2].kind, CityEntryKind::ComingSoon);
  EXPECT_EQ(fewNames[2].name, "");
  EXPECT_EQ(warnings.size(), 2u) << "both coming-soon cities lack a name";

  warnings.clear();
  const auto tiny = screens::CityList(3 * 54, Names(32), 2, warnings);
  EXPECT_EQ(tiny.size(), 2u);
  EXPECT_EQ(tiny[1].kind, CityEntryKind::Named);
  EXPECT_GE(warnings.size(), 3u) << "a city with levels and both coming-soon entries have no place";
}

TEST(CityList, ScrollsSoThatTheCurrentCityIsInView) {
  EXPECT_FLOAT_EQ(screens::CityListScroll(0, 32), 1.0f);
  EXPECT_FLOAT_EQ(screens::CityListScroll(31, 32), 0.0f);
  EXPECT_FLOAT_EQ(screens::CityListScroll(1, 5), 0.75f);
  EXPECT_FLOAT_EQ(screens::CityListScroll(40, 32), 0.0f);
  EXPECT_FLOAT_EQ(screens::CityListScroll(0, 1), 1.0f) << "a single entry does not divide by zero";
}

TEST(LevelButtonLetters, TheWheelLettersOfTheLineOnePerCharacter) {
  using V = std::vector<std::string>;
  EXPECT_EQ(screens::LevelButtonLetters("TEA,ATE,EAT"), (V{"T", "E", "A"}));
  EXPECT_EQ(screens::LevelButtonLetters(",\n NIÑO ,NIÑO"), (V{"N", "I", "Ñ", "O"}));
  EXPECT_EQ(screens::LevelButtonLetters("CORAÇÃO"), (V{"C", "O", "R", "A", "Ç", "Ã", "O"}));
  EXPECT_TRUE(screens::LevelButtonLetters("").empty());
  EXPECT_TRUE(screens::LevelButtonLetters(",,\n").empty());
  EXPECT_TRUE(screens::LevelButtonLetters("   ,ABC").empty()) << "a first piece of spaces trims to nothing";
}

TEST(DownloadedSectionPicture, ANameFromTheDataNeverLeavesTheDataFolder) {
  const std::filesystem::path folder = "/data/glyphtrek";
  const auto ok = screens::PictureInDataFolder(folder, "london5");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, std::filesystem::path("/data/glyphtrek/london5.jpg"));
  EXPECT_EQ(screens::PictureInDataFolder("/data/glyphtrek/", "rome1").value_or(""),
            std::filesystem::path("/data/glyphtrek/rome1.jpg"));
  for (const char* bad : {"", ".", "..", "../prefs", "../../etc/passwd", "a/b", "/etc/passwd", "a\\b", "x..y",
                          "c:evil", "line\nfeed"}) {
    EXPECT_FALSE(screens::PictureInDataFolder(folder, bad)) << bad;
  }
}

}  // namespace
