#pragma once
// Read-only game resources by the paths the game uses ("LevelData/en/PuzzleWords",
// "Sounds/pop", "Prefabs/london1"). A path names a file under the assets folder
// without its extension; the first existing file among the known extensions
// wins. The assets folder is GLYPHTREK_ASSETS when set, else the build's own.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
 public:
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();
  // The file behind a resource path, trying the path as given and then with
  // ".txt", ".json", ".png", ".wav", ".ogg". Empty when there is none, or when
  // the path would leave the assets folder ("..", absolute paths).
  static std::optional<std::filesystem::path> Find(std::string_view resourcePath);
  // The whole text of a text asset, or nothing (with a warning) when missing.
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  static bool Exists(std::string_view resourcePath);
};

}  // namespace engine
