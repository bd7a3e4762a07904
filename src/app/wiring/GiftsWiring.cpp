#include "app/wiring/GiftsWiring.h"

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "economy/RemoteConfigController.h"
#include "economy/TuningRanges.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "economy/ShopController.h"
#include "screens/SectionGiftAnimator.h"
#include "services/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "wordplay/WatchButtonController.h"

namespace app::wiring {

bool WireGifts(SceneWiring& w) {
  const std::string button = "Canvas/GameplayScreen/WatchButtonInGame";
  auto* level = wordplay::LevelManager::instance;
  if (!level) {
    w.Fail("Main scene: the watch offer needs the level screen");
    return false;
  }
  level->WatchButtonInGame = w.Object(button);
  level->WatchButtonRing = w.Get<engine::Image>(button + "/Image", "Image");
  level->WatchButtonAmountText = w.Get<engine::Text>(button + "/Face/Amount", "Text");
  auto* press = w.Get<engine::Button>(button, "Button");
  if (!w.ok()) return false;
  press->onClick.AddListener([] {
    if (auto* sound = services::Sound()) sound->PlayButtonClick();
    if (auto* l = wordplay::LevelManager::instance) l->WatchvideoInGame();
  });
  // The section gift box: where its coins fly and what counts them in; the
  // shop pays the doubled gift through the box's own coin flight.
  auto* gift = screens::SectionGiftAnimator::instance;
  auto* shop = economy::ShopController::instance;
  if (!gift || !shop) {
    w.Fail("Main scene: the section gift box needs its animator and the shop");
    return false;
  }
  gift->CoinTarget = w.Object("Canvas/GameplayScreen/TopBar/ShopButton/coinposofshop");
  gift->CoinCounter = level->ShopCreditText;
  gift->CoinTemplate = shop->CoinImageWidth;
  gift->FlightCanvas = w.Object("Canvas");
  if (!w.ok()) return false;
  shop->sectionGiftCoinAnimation = [](int coins) {
    if (auto* g = screens::SectionGiftAnimator::instance) g->StartCoroutine(g->AnimateCollectedCoins(coins));
  };
  if (!wordplay::WatchButtonController::instance) {
    engine::Engine::Get().scene().CreateRoot("WatchButtonController").AddComponent<wordplay::WatchButtonController>();
  }
  return true;
}

namespace {

// The offers' tuning values for `set` (unless the remote tuning has
// registered them already). The watch offer's controller copies its four at
// start; a value set later reaches its copy too.
void RegisterOfferTuning() {
  static const char* const kNames[] = {"WatchButtonFirstWaitingTime", "WatchButtonWaitingTime",
                                       "ThresholdCreditOfWatchButtonToAppear", "WatchDurationToDisappear",
                                       "rewarded_video_cost", "level_finish_gift_coin"};
  for (const char* name : kNames) {
    if (TuningSetters::Find(name)) continue;
    for (const economy::TuningValue& value : economy::RemoteConfigController::AllValues()) {
      if (std::string(value.fieldName) != name) continue;
      TuningSetters::Register(name, [value](const std::string& text, std::string& error) {
        const bool parsed = economy::ApplyTuningValue(value, text, "set", error) != economy::TuningApply::NotParsed;
        using wordplay::WatchButtonController;
        using economy::RemoteConfigController;
        if (parsed && WatchButtonController::isready) {
          WatchButtonController::WatchButtonFirstWaitingTime = RemoteConfigController::WatchButtonFirstWaitingTime;
          WatchButtonController::WatchButtonWaitingTime = RemoteConfigController::WatchButtonWaitingTime;
          WatchButtonController::ThresholdCreditOfWatchButtonToAppear =
              RemoteConfigController::ThresholdCreditOfWatchButtonToAppear;
          WatchButtonController::WatchDurationToDisappear = RemoteConfigController::WatchDurationToDisappear;
        }
        return parsed;
      });
    }
  }
}

}  // namespace

void RegisterGiftsAutomation() {
  RegisterOfferTuning();
  DumpFields::Register("giftBox", []() -> nlohmann::json {
    auto* gift = screens::SectionGiftAnimator::instance;
    if (!gift) return nullptr;
    nlohmann::json j;
    j["boxes"] = gift->boxesOpened();
    j["offering"] = gift->offering();
    j["paid"] = gift->paid();
    j["coinsLanded"] = gift->coinsLanded();
    auto shown = [](engine::GameObject* b) {
      return b && b->activeInHierarchy() && b->rect().localScale.x > 0.5f;
    };
    auto enabled = [](engine::GameObject* b) {
      auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
      return button && button->interactable;
    };
    auto label = [](engine::GameObject* b) -> nlohmann::json {
      engine::GameObject* l = b ? b->Find("Label") : nullptr;
      auto* t = l ? l->GetComponent<engine::Text>() : nullptr;
      return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    };
    for (auto [name, b] : {std::pair{"collect", gift->CollectButton.get()}, std::pair{"double", gift->CollectDouble.get()},
                           std::pair{"plain", gift->CollectPlain.get()}}) {
      j[name] = {{"shown", shown(b)}, {"enabled", enabled(b)}, {"label", label(b)}};
    }
    engine::GameObject* coinLabel = gift->CoinImagBig ? gift->CoinImagBig->Find("Text") : nullptr;
    auto* t = coinLabel ? coinLabel->GetComponent<engine::Text>() : nullptr;
    j["coinLabel"] = t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    return j;
  });
  DumpFields::Register("watchOffer", []() -> nlohmann::json {
    using wordplay::WatchButtonController;
    nlohmann::json j;
    j["shown"] = WatchButtonController::showWathcButtonInGame;
    j["countdown"] = WatchButtonController::WatchDurationToAppear;
    j["conditions"] = WatchButtonController::OfferConditionsHold();
    auto* level = wordplay::LevelManager::instance;
    j["ring"] = level && level->WatchButtonRing ? level->WatchButtonRing->fillAmount : 0.0f;
    j["scale"] = level && level->WatchButtonInGame ? level->WatchButtonInGame->rect().localScale.x : 0.0f;
    return j;
  });
}

}  // namespace app::wiring
