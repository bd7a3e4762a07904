#pragma once
// Read-only game resources by the paths the game uses ("LevelData/en/PuzzleWords",
// "Sounds/pop", "Prefabs/london1"). A path names a file under the assets folder
// without its extension; the first existing file among the known extensions
// wins. The assets folder is GLYPHTREK_ASSETS when set, else the installed
// assets beside the executable (share/games/glyphtrek next to games/), else
// the build's own source tree.
#include <cstdint>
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
  // The whole text of a text asset, or nothing (with a warning) when missing,
  // or (with an error) when it is larger than kMaxAssetBytes.
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  // The largest asset the game reads: far above any shipped one (about 1 MB),
  // low enough that a damaged or replaced file cannot exhaust memory.
  static constexpr std::uintmax_t kMaxAssetBytes = 32u << 20;
  // The bytes of `file` when it holds at most `limit` of them; otherwise
  // nothing, with `error` saying why ("is N bytes, more than ...").
  static std::optional<std::string> ReadCapped(const std::filesystem::path& file, std::uintmax_t limit,
                                               std::string& error);
  static bool Exists(std::string_view resourcePath);

  // The assets folder a game started with: `assetsVariable` (the value of
  // GLYPHTREK_ASSETS) when set and not empty, else the installed assets
  // relative to `executableFolder` when they are there, else the build's.
  static std::filesystem::path DefaultRoot(const char* assetsVariable, const std::filesystem::path& executableFolder);
  // The folder of the running program, resolved; empty when unknown.
  static std::filesystem::path ExecutableFolder();
};

}  // namespace engine
