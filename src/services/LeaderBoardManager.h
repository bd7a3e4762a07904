#pragma once
// The games-services leaderboard. Not connected yet: the reported score is
// remembered and logged, and showing the board is only logged.
namespace services {

class LeaderBoardManager {
 public:
  static void ReportScore(long long score);
  static void ShowLeaderboard();
  // The last score reported in this run (-1: none).
  static long long lastReportedScore();
};

}  // namespace services
