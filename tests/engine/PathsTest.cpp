// Paths built from names that come from data: a name can only ever pick a
// file inside its folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/Paths.h"

namespace {

namespace fs = std::filesystem;
using engine::IsInsideFolder;
using engine::SafeJoin;

TEST(Paths, SafeJoinKeepsEveryNameInsideItsFolder) {
  const fs::path folder = "/data/glyphtrek";
  const struct {
    std::string name;
    bool joined;
  } cases[] = {
      {"Paris.jpg", true},
      {"cities/Paris.jpg", true},
      {"/etc/passwd", false},         // an absolute name would replace the folder
      {"../secret.jpg", false},       // ".." climbs out of it
      {"cities/../../x.jpg", false},  // also further down the name
      {"..", false},
      {"", false},
      {"a\\..\\b.jpg", false},
      {std::string("Paris\0.jpg", 10), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto joined = SafeJoin(folder, c.name);
    ASSERT_EQ(joined.has_value(), c.joined);
    if (joined) {
      EXPECT_EQ(*joined, folder / c.name);
    }
  }
}

TEST(Paths, IsInsideFolderFollowsDotsAndLinks) {
  const fs::path root = fs::temp_directory_path() / ("gt-paths-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "other");
  fs::create_symlink(root / "other", root / "data" / "link");
  EXPECT_TRUE(IsInsideFolder(root / "data" / "a.jpg", root / "data"));
  EXPECT_TRUE(IsInsideFolder(root / "data" / "." / "a.jpg", root / "data"));
  EXPECT_FALSE(IsInsideFolder(root / "data" / ".." / "other" / "a.jpg", root / "data"));
  EXPECT_FALSE(IsInsideFolder(root / "data" / "link" / "a.jpg", root / "data")) << "a link out of the folder";
  EXPECT_FALSE(IsInsideFolder(root / "database" / "a.jpg", root / "data")) << "a folder whose name only begins alike";
  EXPECT_FALSE(IsInsideFolder(root / "data" / "a.jpg", "")) << "no folder set";
  fs::remove_all(root);
}

}  // namespace
