/*
 * Keeps the best and last score in a small JSON file and shows them in a panel. ReportScore reads
 * the board, merges the new score and writes it back; the panel reads the file again each time it
 * opens, so the file is the only link between them. Without a path set by SetFile, nothing is read
 * or written and the panel shows zeros.
 */
#include "services/LeaderBoardManager.h"

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "words/LocalizationController.h"

namespace services {

namespace {
long long gLastScore = -1;
std::filesystem::path gFile;

void Write(const LeaderboardEntry& e) {
  if (gFile.empty()) return;
  const auto temp = gFile.string() + ".tmp";
  {
    // The block closes the stream before the rename, which some systems refuse for an open file.
    // If writing fails, the old board is still untouched.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{"best", e.best}, {"last", e.last}}.dump() << '\n';
    out.flush();
    if (!out) {
      engine::Log::Error("Leaderboard: cannot write " + temp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, gFile, ec);
  if (ec) engine::Log::Error("Leaderboard: cannot keep the board: " + ec.message());
}
}  // namespace

void LeaderBoardManager::SetFile(const std::filesystem::path& file) { gFile = file; }

std::optional<LeaderboardEntry> LeaderBoardManager::Read() {
  if (gFile.empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::exists(gFile, ec)) return std::nullopt;
  std::ifstream in(gFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, bad text yields a discarded value that fails is_object(). The
  // contains() tests must come before doc["best"], because a const lookup requires an existing
  // key.
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("best") || !doc.contains("last") || !doc["best"].is_number_integer() ||
      !doc["last"].is_number_integer()) {
    engine::Log::Warning("Leaderboard: " + gFile.string() + " cannot be read; the board starts again");
    return std::nullopt;
  }
  LeaderboardEntry e{doc["best"].get<long long>(), doc["last"].get<long long>()};
  if (e.best < 0) e.best = 0;
  if (e.last < 0) e.last = 0;
  return e;
}

void LeaderBoardManager::ReportScore(long long score) {
  gLastScore = score;
  // A missing or damaged board counts as 0 and 0. With best 900 and last 300, a score of 450 gives
  // best 900 and last 450.
  LeaderboardEntry e = Read().value_or(LeaderboardEntry{});
  e.last = score;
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
const bool g_resetHook = [] {
  engine::Engine::Get().AddResetHook([] { LeaderboardPanel::instance = nullptr; });
  return true;
}();
}  // namespace

void LeaderboardPanel::Awake() { instance = this; }
void LeaderboardPanel::OnDestroy() {
  // A panel that has since been replaced must not clear its successor's registration.
  if (instance == this) instance = nullptr;
}

void LeaderboardPanel::Open() {
  const LeaderboardEntry e = LeaderBoardManager::Read().value_or(LeaderboardEntry{});
  using words::LocalizationController;
  if (bestText) bestText->text = LocalizationController::Get("best_score") + ": " + LocalizationController::FormatN0(e.best);
  if (lastText) lastText->text = LocalizationController::Get("last_score") + ": " + LocalizationController::FormatN0(e.last);
  gameObject().SetActive(true);
}

void LeaderboardPanel::Close() { gameObject().SetActive(false); }

}  // namespace services
