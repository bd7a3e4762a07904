#include "platform/engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

#ifndef GT_DEFAULT_ASSETS_DIR
#define GT_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path& RootPath() {
  static fs::path root = [] {
    if (const char* env = std::getenv("GLYPHTREK_ASSETS"); env && *env) return fs::path(env);
    return fs::path(GT_DEFAULT_ASSETS_DIR);
  }();
  return root;
}

// A resource path is relative and stays inside the assets folder.
bool SafeRelative(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
  const fs::path path{std::string(p)};
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

void Resources::SetRoot(const fs::path& root) { RootPath() = root; }
const fs::path& Resources::Root() { return RootPath(); }

std::optional<fs::path> Resources::Find(std::string_view resourcePath) {
  if (!SafeRelative(resourcePath)) return std::nullopt;
  static const char* const kExtensions[] = {"", ".txt", ".json", ".png", ".wav", ".ogg"};
  std::error_code ec;
  for (const char* ext : kExtensions) {
    fs::path candidate = RootPath() / std::string(resourcePath);
    candidate += ext;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
  auto file = Find(resourcePath);
  if (!file) {
    Log::Warning("Resource not found: " + std::string(resourcePath));
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    Log::Warning("Resource could not be read: " + file->string());
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool Resources::Exists(std::string_view resourcePath) { return Find(resourcePath).has_value(); }

}  // namespace engine
