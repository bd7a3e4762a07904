// After the player picks another language, the LocalizedText labels change
// by themselves; this file makes the rest of the screen follow:
// - the level on screen belongs to the old language's pack (its saved state
//   was dropped by the change), so the current level index is opened again
//   from the new pack;
// - coin and score labels were formatted in the old culture ("12,345" in
//   English, "12.345" in Spanish), so they are written again;
// - the labels the code writes (the notifications toggle, the login button)
//   are written again in the new language.
#include "app/wiring/LanguageWiring.h"

#include <nlohmann/json.hpp>

#include "app/Automation.h"

#include "platform/engine/Log.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "screens/GameManager.h"
#include "services/FacebookController.h"
#include "services/SettingsController.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace app::wiring {

namespace {

void Write(engine::Text* label, long long amount) {
  if (label) label->text = words::LocalizationController::FormatN0(amount);
}

void RewriteAmounts() {
  auto* data = progress::GameDataController::instance;
  if (!data) return;
  if (auto* level = wordplay::LevelManager::instance) {
    Write(level->ShopCreditText, data->credit());
    Write(level->ScoreText, data->score());
  }
  if (auto* gm = screens::GameManager::instance) {
    Write(gm->ShopCreditTextInWelcomeScreen, data->credit());
    if (gm->ScoreTextInMainScreen) Write(gm->ScoreTextInMainScreen->GetComponent<engine::Text>(), data->score());
  }
}

// The level screen is in front (under the language panel) with a level
// built: the player should go on with the same level number, in the new
// language.
void ReopenLevelOnScreen() {
  auto* level = wordplay::LevelManager::instance;
  auto* gm = screens::GameManager::instance;
  if (!level || !gm || !level->level || !gm->GameplayScreen || !gm->GameplayScreen->activeInHierarchy()) return;
  if (auto* dictionary = words::DictionaryController::instance) dictionary->HideDictionaryButton();
  engine::Log::Info("Language change: level " +
                    std::to_string(progress::GameDataController::instance
                                       ? progress::GameDataController::instance->currentPuzzleIndex() + 1
                                       : 0) +
                    " opened again from the new language's level pack");
  level->OpenLevel();
}

}  // namespace

bool WireLanguageChange(SceneWiring& w) {
  engine::GameObject* systems = w.Object("Canvas/Systems");
  auto* loc = systems ? systems->GetComponent<words::LocalizationController>() : nullptr;
  if (!loc) {
    w.Fail("Main scene: the language change needs the language controller");
    return false;
  }
  loc->LanguageChanged.AddListener([](const std::string&) {
    ReopenLevelOnScreen();
    RewriteAmounts();
    if (auto* settings = services::SettingsController::instance) settings->ShowNotificationState();
    if (auto* social = services::FacebookController::instance) social->SetLoginButtonOnSettingsScreen();
  });
  // The amounts as the labels show them, for scripts.
  DumpFields::Register("amountLabels", []() -> nlohmann::json {
    auto text = [](engine::Text* t) { return t ? nlohmann::json(t->text) : nlohmann::json(nullptr); };
    nlohmann::json out;
    if (auto* level = wordplay::LevelManager::instance) {
      out["levelCoins"] = text(level->ShopCreditText);
      out["levelScore"] = text(level->ScoreText);
    }
    if (auto* gm = screens::GameManager::instance) {
      out["welcomeCoins"] = text(gm->ShopCreditTextInWelcomeScreen);
      out["welcomeScore"] = text(gm->ScoreTextInMainScreen ? gm->ScoreTextInMainScreen->GetComponent<engine::Text>()
                                                            : nullptr);
    }
    return out;
  });
  return true;
}

}  // namespace app::wiring
