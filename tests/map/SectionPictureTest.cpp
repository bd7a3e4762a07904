// A section's picture behind its level buttons, in the real Main scene:
// the built-in picture at once, a downloaded one (named by a "SavedImage"
// key) in its place once it has loaded, and a slow load for one section that
// never lands on another section opened meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "wordplay/LevelScreenHarness.h"

namespace {

using screens::GameManager;

// Answers a picture load after `seconds`, as loaded at `size` x `size`, or
// failed when `size` is 0.
struct FakeLoad {
  float seconds = 0;
  int size = 512;
};

class SectionPicture : public wordplay::testing::LevelScreenTest {
 protected:
  void TearDown() override {
    GameManager::LoadPicture = saved_;
    LevelScreenTest::TearDown();
  }

  // Every load of `file` answers as `loads[stem]` says (a name not listed
  // loads at once, 512 x 512).
  void UseLoads(std::map<std::string, FakeLoad> loads) {
    GameManager::LoadPicture = [loads](std::string file,
                                       std::shared_ptr<GameManager::LoadedPicture> out) -> engine::Routine {
      FakeLoad load;
      for (const auto& [stem, l] : loads) {
        if (file.ends_with("/" + stem + ".jpg")) load = l;
      }
      if (load.seconds > 0) co_await engine::WaitForSeconds(load.seconds);
      if (load.size == 0) {
        out->error = "cannot read the picture " + file;
        co_return;
      }
      out->width = out->height = load.size;
      out->loaded = true;
    };
  }

  GameManager& Gm() const { return *GameManager::instance; }
  std::string Downloaded() const {
    return Gm().GridLayoutBGCDN->gameObject().activeSelf() ? Gm().GridLayoutBGCDN->texturePath : std::string();
  }

  GameManager::PictureLoader saved_ = GameManager::LoadPicture;
};

TEST_F(SectionPicture, ADownloadedPictureReplacesTheBuiltInOneUnlessItFailedOrIsThePlaceholder) {
  SeedHighest(60);
  Boot();
  for (const char* stem : {"london1", "london2", "london3"}) engine::PlayerPrefs::SetInt(std::string("SavedImage") + stem + ".jpg", 1);
  UseLoads({{"london2", {0, 8}}, {"london3", {0, 0}}});
  struct Case {
    int start;
    std::string sprite;
    bool downloaded;
  };
  const Case cases[] = {
      {0, "Prefabs/london1", true},    // loaded: shown instead of the built-in picture
      {9, "Prefabs/london2", false},   // 8 x 8: what a failed download leaves
      {18, "Prefabs/london3", false},  // the load failed
      {27, "Prefabs/london4", false},  // nothing downloaded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("section from " + std::to_string(c.start));
    Gm().OpenSubLevelPanel(c.start, c.start + 8);
    Wait(0.2f);
    EXPECT_EQ(Gm().GridLayoutBG->sprite, c.sprite);
    EXPECT_EQ(!Downloaded().empty(), c.downloaded);
    EXPECT_EQ(Gm().GridLayoutBG->gameObject().activeSelf(), !c.downloaded) << "one picture shows at a time";
    if (c.downloaded) {
      EXPECT_TRUE(Downloaded().ends_with("/london1.jpg")) << Downloaded();
    }
  }
}

TEST_F(SectionPicture, ASlowLoadForOneSectionDoesNotLandOnTheSectionOpenedMeanwhile) {
  SeedHighest(60);
  Boot();
  for (const char* stem : {"london1", "london2"}) engine::PlayerPrefs::SetInt(std::string("SavedImage") + stem + ".jpg", 1);

  // The first section's picture is slow, the second has none downloaded.
  UseLoads({{"london1", {1.0f, 512}}});
  engine::PlayerPrefs::DeleteKey("SavedImagelondon2.jpg");
  Gm().OpenSubLevelPanel(0, 8);
  Wait(0.2f);
  Gm().OpenSubLevelPanel(9, 17);
  Wait(1.5f);
  EXPECT_EQ(Gm().GridLayoutBG->sprite, "Prefabs/london2");
  EXPECT_EQ(Downloaded(), "") << "the first section's picture must not cover the second";
  EXPECT_TRUE(Gm().GridLayoutBG->gameObject().activeSelf());

  // Both downloaded, the first slow: the second's picture shows and stays.
  engine::PlayerPrefs::SetInt("SavedImagelondon2.jpg", 1);
  UseLoads({{"london1", {1.0f, 512}}, {"london2", {0.3f, 512}}});
  Gm().OpenSubLevelPanel(0, 8);
  Wait(0.2f);
  Gm().OpenSubLevelPanel(9, 17);
  Wait(1.5f);
  EXPECT_TRUE(Downloaded().ends_with("/london2.jpg")) << Downloaded();
}

}  // namespace
