#include "platform/engine/Resources.h"

#include <cstdlib>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

#ifndef GT_DEFAULT_ASSETS_DIR
#define GT_DEFAULT_ASSETS_DIR "assets"
#endif
// Where an installed game keeps its assets, seen from the folder of its
// executable ("../share/games/glyphtrek" for /usr/games/glyphtrek).
#ifndef GT_INSTALLED_ASSETS_FROM_BINARY
#define GT_INSTALLED_ASSETS_FROM_BINARY "../share/games/glyphtrek"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path& RootPath() {
  static fs::path root = Resources::DefaultRoot(std::getenv("GLYPHTREK_ASSETS"), Resources::ExecutableFolder());
  return root;
}

}  // namespace

fs::path Resources::ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path Resources::DefaultRoot(const char* assetsVariable, const fs::path& executableFolder) {
  if (assetsVariable && *assetsVariable) return fs::path(assetsVariable);
  if (!executableFolder.empty()) {
    // An installed game: its scenes stand in the assets beside it. A game
    // run from its build folder has none there and reads the source tree's.
    const fs::path installed = (executableFolder / GT_INSTALLED_ASSETS_FROM_BINARY).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(installed / "Scenes", ec)) return installed;
  }
  return fs::path(GT_DEFAULT_ASSETS_DIR);
}

void Resources::SetRoot(const fs::path& root) { RootPath() = root; }
const fs::path& Resources::Root() { return RootPath(); }

std::optional<fs::path> Resources::Find(std::string_view resourcePath) {
  // A resource path is relative and stays inside the assets folder.
  const std::optional<fs::path> base = SafeJoin(RootPath(), resourcePath);
  if (!base) return std::nullopt;
  static const char* const kExtensions[] = {"", ".txt", ".json", ".png", ".wav", ".ogg"};
  std::error_code ec;
  for (const char* ext : kExtensions) {
    fs::path candidate = *base;
    // Appends instead of replacing an extension, so "a.b" is probed as "a.b.txt" and keeps its
    // ".b". A probe that fails with an error counts as no match.
    candidate += ext;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadCapped(const fs::path& file, std::uintmax_t limit, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    error = "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > limit) {
    error = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " bytes allowed";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return std::nullopt;
  }
  // A file that grew past its size while it is read is refused too.
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that shrank meanwhile yields the shorter text, without an error.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.peek() != std::char_traits<char>::eof()) {
    error = "grew while it was read";
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
  auto file = Find(resourcePath);
  if (!file) {
    Log::Warning("Resource not found: " + std::string(resourcePath));
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> text = ReadCapped(*file, kMaxAssetBytes, error);
  if (!text) Log::Error("Resource " + file->string() + " " + error + "; it is not used");
  return text;
}

bool Resources::Exists(std::string_view resourcePath) { return Find(resourcePath).has_value(); }

}  // namespace engine
