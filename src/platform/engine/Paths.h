#pragma once
// Building file paths from names that come from data (an asset list, the
// preference store, a download): every such name is joined onto its folder
// here, so that a name can only ever pick a file inside that folder. A name
// that is absolute, climbs out with "..", is empty or holds a NUL or a
// backslash gives nothing instead of a path elsewhere on the disk.
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// `folder` / `name`, or nothing when `name` could leave the folder.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name);

// Whether `file` lies inside `folder` once both are resolved (symbolic links
// and "." / ".." followed as far as they exist).
bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

// The player's data folder (the preference store's folder), for the places
// that read files the game wrote there, such as downloaded pictures. Empty
// until the program sets it.
void SetDataFolder(const std::filesystem::path& folder);
const std::filesystem::path& DataFolder();

}  // namespace engine
