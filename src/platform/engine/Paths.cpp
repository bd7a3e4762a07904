/*
 * Checks names by their text alone in SafeJoin and resolved paths on disk in IsInsideFolder, so
 * only the latter notices symbolic links, and keeps one process-wide data folder.
 */
#include "platform/engine/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path& DataFolderSlot() {
  static fs::path folder;
  return folder;
}

}  // namespace

std::optional<fs::path> SafeJoin(const fs::path& folder, std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  const fs::path relative{std::string(name)};
  if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
  // Whole components are compared, so "a/../b" is refused while "a..b" passes.
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  return folder / relative;
}

bool IsInsideFolder(const fs::path& file, const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  auto fi = f.begin();
  // Matching by component rather than by characters keeps "/data2/x" out of "/data".
  for (auto ri = root.begin(); ri != root.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

void SetDataFolder(const fs::path& folder) { DataFolderSlot() = folder; }
// This refers to the slot itself, so a later SetDataFolder changes what a held reference shows.
const fs::path& DataFolder() { return DataFolderSlot(); }

}  // namespace engine
