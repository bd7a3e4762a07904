/*
 * Keeps the player's best and last score in a small JSON file and shows them in a panel. A
 * reported score is merged into what the file holds and written back; the panel reads the file
 * anew when it opens, so the file is the one link between the two. An unusable board counts as
 * zeros and does not stop the game.
 */
#include "services/LeaderBoardManager.h"

#include <climits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/DataFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "words/LocalizationController.h"

namespace services {

namespace {
long long gLastScore = -1;
std::filesystem::path gFile;

// The board holds two numbers: a few bytes.
constexpr std::uintmax_t kMaxBoardBytes = 4u << 10;

void Write(const LeaderboardEntry& e) {
  // Without a file the score is dropped silently; a failed write is logged and the caller carries
  // on.
  if (gFile.empty()) return;
  const std::string error =
      engine::DataFile::WriteAtomically(gFile, nlohmann::json{{"best", e.best}, {"last", e.last}}.dump() + "\n");
  if (!error.empty()) engine::Log::Error("Leaderboard: cannot keep the board: " + error);
}
}  // namespace

void LeaderBoardManager::SetFile(const std::filesystem::path& file) { gFile = file; }

std::optional<LeaderboardEntry> LeaderBoardManager::Read() {
  if (gFile.empty()) return std::nullopt;
  const std::optional<nlohmann::json> doc = engine::DataFile::ReadJson(gFile, kMaxBoardBytes, "Leaderboard:");
  if (!doc) return std::nullopt;
  const engine::DataFields f(*doc, "Leaderboard: " + gFile.string());
  const auto best = f.Integer("best", 0, LLONG_MAX);
  const auto last = f.Integer("last", 0, LLONG_MAX);
  // Both numbers must be whole and not negative. One bad field discards the other too, so a
  // half-valid board is not shown.
  if (!best || !last) {
    engine::Log::Warning("Leaderboard: " + gFile.string() + " cannot be read; the board starts again");
    return std::nullopt;
  }
  return LeaderboardEntry{*best, *last};
}

void LeaderBoardManager::ReportScore(long long score) {
  gLastScore = score;
  LeaderboardEntry e = Read().value_or(LeaderboardEntry{});
  e.last = score;
  // With 500 stored as best, a report of 300 gives best 500 and last 300; a report of 700 makes
  // both 700.
  if (score > e.best) e.best = score;
  Write(e);
  engine::Log::Info("Update Score Success");
}

void LeaderBoardManager::ShowLeaderboard() {
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
  economy::RemoteConfigController::SendFirebaseData("ce_leaderboard_click");
  if (LeaderboardPanel::instance) LeaderboardPanel::instance->Open();
}

long long LeaderBoardManager::lastReportedScore() { return gLastScore; }

LeaderboardPanel* LeaderboardPanel::instance = nullptr;

namespace {
// The panel's object may never have been shown, so its component may go
// without being told: a new run forgets it.
const bool g_leaderboardReset = [] {
  // Registered during static initialization, before any panel has to exist; the constant is there
  // to make the call run.
  engine::Engine::Get().OnNewRun(engine::LongLived::Leaderboard, [] { LeaderboardPanel::instance = nullptr; });
  return true;
}();
}  // namespace

void LeaderboardPanel::Awake() { instance = this; }
void LeaderboardPanel::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void LeaderboardPanel::Open() {
  // With no readable board the panel shows zero for both scores.
  const LeaderboardEntry e = LeaderBoardManager::Read().value_or(LeaderboardEntry{});
  using words::LocalizationController;
  if (bestText) bestText->text = LocalizationController::Get("best_score") + ": " + LocalizationController::FormatN0(e.best);
  if (lastText) lastText->text = LocalizationController::Get("last_score") + ": " + LocalizationController::FormatN0(e.last);
  gameObject().SetActive(true);
}

void LeaderboardPanel::Close() { gameObject().SetActive(false); }

}  // namespace services
