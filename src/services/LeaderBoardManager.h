#pragma once
// The leaderboard. The desktop has no games service: the player's best and
// last total score are kept in a file of the data folder ("leaderboard.json",
// written to a temporary file and renamed, so a kill never leaves half of
// it) and shown in a small panel from the welcome screen's leaderboard
// button.
#include <filesystem>
#include <optional>

#include "platform/engine/Object.h"
#include "platform/engine/UI.h"

namespace services {

struct LeaderboardEntry {
  long long best = 0;
  long long last = 0;
};

class LeaderBoardManager {
 public:
  // Where the board is kept (set by the composition root; empty: nowhere).
  static void SetFile(const std::filesystem::path& file);
  // The total score at the end of a level.
  static void ReportScore(long long score);
  // The leaderboard button: a click, "ce_leaderboard_click", the panel.
  static void ShowLeaderboard();
  // What the file holds (a damaged or missing file: none).
  static std::optional<LeaderboardEntry> Read();
  // The last score reported in this run (-1: none).
  static long long lastReportedScore();
};

// The panel: best and last score, closed by its button or a tap beside it.
class LeaderboardPanel : public engine::Component {
 public:
  static LeaderboardPanel* instance;
  engine::Text* bestText = nullptr;
  engine::Text* lastText = nullptr;
  const char* TypeName() const override { return "LeaderboardPanel"; }
  void Awake() override;
  void OnDestroy() override;
  void Open();
  void Close();
};

}  // namespace services
