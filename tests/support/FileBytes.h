#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gt_testing {

// The whole of a file as it is on disk (empty when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace gt_testing
