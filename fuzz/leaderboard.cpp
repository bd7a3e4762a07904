// The leaderboard's file: read at each level's end, then written back with
// the new score.
#include "FuzzSupport.h"
#include "services/LeaderBoardManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("leaderboard", "leaderboard.json", data, size);
  services::LeaderBoardManager::SetFile(file);
  if (const auto e = services::LeaderBoardManager::Read(); e && (e->best < 0 || e->last < 0)) __builtin_trap();
  return 0;
}
