#include "services/LeaderBoardManager.h"

#include <string>

#include "platform/engine/Log.h"

namespace services {

namespace {
long long gLastScore = -1;
}

void LeaderBoardManager::ReportScore(long long score) {
  gLastScore = score;
  engine::Log::Info("LeaderBoardManager: score " + std::to_string(score) + " (no leaderboard connected yet)");
}

void LeaderBoardManager::ShowLeaderboard() {
  engine::Log::Info("LeaderBoardManager: leaderboard asked for (no leaderboard connected yet)");
}

long long LeaderBoardManager::lastReportedScore() { return gLastScore; }

}  // namespace services
