// Shared by the fuzz harnesses: the game's log is silenced once (a harness
// feeds millions of broken inputs, each of which may rightly log a warning).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace fuzz {

inline void QuietLog() {
  static const bool once = [] {
    engine::Log::SetEcho(false);
    return true;
  }();
  (void)once;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
