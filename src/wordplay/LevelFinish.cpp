// The end of a level: the completion record, the clearing of the board, the
// finish panel with its rewards, and the advance to the next level with the
// section and city banners and the end-of-game sequence.
#include "wordplay/LevelFinish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "ads/MyAdManager.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "economy/ShopController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "screens/PassportController.h"
#include "wordplay/SectionGiftAnimator.h"
#include "wordplay/TutorialController.h"
#include "services/AdjustEventManager.h"
#include "services/LeaderBoardManager.h"
#include "services/RateController.h"
#include "sound/SoundManager.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "wordplay/PickUpHintController.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::Ease;
using engine::GameObject;
using engine::Tween;

namespace {

constexpr engine::Color kTintedBackground{0.5176471f, 0.5176471f, 0.5176471f, 1};
constexpr float kCrossPromoHiddenX = 350;
constexpr float kCrossPromoShownX = -22;

// Which level screen has finished which board: a second completion of the
// same board (a traced word and a hint landing in the same moment) must not
// advance the index and pay a second time.
struct FinishGuard {
  engine::Ref<LevelManager> owner;
  int generation = -1;
};
FinishGuard& Guard() {
  static FinishGuard guard;
  return guard;
}

// The advance in progress, so that a second click cannot start it twice.
engine::CoroutineHandle& NextRun() {
  static engine::CoroutineHandle handle;
  return handle;
}

// Whether the finish panel has offered what comes next (the next button or
// the section gift). Until then its back control does nothing: moving on in
// the middle of the sequence would skip the section gift.
bool& NextOffered() {
  static bool offered = true;
  return offered;
}

FinishPanel* PanelParts(const LevelManager& lm) {
  return lm.FinishLevelPanel ? lm.FinishLevelPanel->GetComponent<FinishPanel>() : nullptr;
}

void ScaleTo(GameObject* obj, float s) {
  if (obj) obj->transform().localScale = {s, s, s};
}
template <class C>
void ScaleTo(C* component, float s) {
  if (component) ScaleTo(&component->gameObject(), s);
}

// To pop an object: the sound "swap" and a grow from 0 to 1 in 0.3 s.
void Pop(GameObject* obj) {
  if (!obj) return;
  if (auto* sound = services::Sound()) sound->PlaySoundFx("swap");
  obj->transform().localScale = {0, 0, 0};
  Tween::Scale(*obj, {1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
}

void SetAlpha(engine::Image* image, float a) {
  if (image) image->color.a = a;
}

std::string N0(long long value) { return words::LocalizationController::FormatN0(value); }

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->text = value;
}

void SetBarValue(engine::Slider* bar, float value) {
  if (!bar) return;
  bar->SetValue(std::clamp(value, bar->minValue, bar->maxValue));
}

}  // namespace

int SectionLevelsFinished(int highest, int sectionLevelCount) {
  if (sectionLevelCount <= 0) return 0;
  const int s = highest % sectionLevelCount;
  return s == 0 ? sectionLevelCount : s;
}

std::string FinishSectionTitle(const std::string& sectionName) {
  const words::CultureInfo culture = words::LocalizationController::GetCultureInfo();
  return culture.ToTitleCase(culture.ToLower(sectionName));
}

void SendLevelMilestone(int levelNumber) {
  using services::AdjustEventManager;
  using services::FraudPreventionHelper;
  struct Milestone {
    int level;
    const char* token;
    const char* before;
    int minutes;
  };
  static constexpr std::array<Milestone, 5> kMilestones{{
      {20, kMilestone20Token, nullptr, 0},
      {50, kMilestone50Token, kMilestone20Token, 20},
      {100, kMilestone100Token, kMilestone50Token, 30},
      {250, kMilestone250Token, kMilestone100Token, 60},
      {500, kMilestone500Token, kMilestone250Token, 120},
  }};
  for (const auto& m : kMilestones) {
    if (m.level != levelNumber) continue;
    if (m.before && !(AdjustEventManager::IsEventSentBefore(m.before) && FraudPreventionHelper::IsTimeUp(m.minutes))) {
      return;
    }
    AdjustEventManager::SendAdjustEvent(m.token);
    return;
  }
}

// ---- completion ---------------------------------------------------------------------

void LevelManager::GameOver() {
  FinishGuard& guard = Guard();
  if (guard.owner.get() == this && guard.generation == boardGeneration_) {
    engine::Log::Warning("LevelManager: the level was already finished; the second completion is ignored");
    return;
  }
  if (!boardInPlay_) {
    // The board was cleared (the back key) before this completion arrived:
    // the level stays as it was saved and opens again.
    engine::Log::Warning("LevelManager: the board is no longer in play; its level is not finished");
    return;
  }
  guard.owner = this;
  guard.generation = boardGeneration_;
  NextOffered() = false;
  // From here on nothing belongs to this board any more: hints stop, late
  // saves are refused, and the pick-a-cell screen closes over the finish.
  boardInPlay_ = false;
  if (auto* pick = PickUpHintController::instance; pick && pick->isScreenOpen()) pick->ClosePickUpBooster();

  auto& data = Data();
  const int levelNumber = data.currentPuzzleIndex() + 1;
  engine::Log::Info("Analytics: custom event \"sdfasf\"");
  engine::Log::Info("Analytics: level complete " + std::to_string(levelNumber));
  SendLevelMilestone(levelNumber);
  DisableGamePlayButtons(false);
  // The saved level is cleared in the same save as the completion record
  // that the finish's first step stores: a kill between the two would
  // otherwise leave a level neither saved nor recorded, whose rewards a
  // replay would pay again.
  progress::ProgressBatch record;
  data.ResetPuzzleState();
  StartCoroutine(OpenFinishLevel());
}

// ---- the panel ------------------------------------------------------------------------

void LevelManager::InitFinishPanel() {
  FinishPanel* p = PanelParts(*this);
  if (sectionText) {
    ScaleTo(sectionText, 0);
    sectionText->text.clear();
  }
  if (nextButton) {
    Tween::Cancel(*nextButton);
    ScaleTo(nextButton, 0);
    if (GameObject* ps = nextButton->Find("PS")) ps->SetActive(false);
  }
  if (!p) return;
  p->planeRoutine.Stop();
  ScaleTo(p->FinishLevelPanelUpplerlevel, 0);
  ScaleTo(p->FinishLevelEpisodeText, 0);
  ScaleTo(p->World, 0);
  if (p->Buildings) {
    for (const auto& building : p->Buildings->children()) {
      Tween::Cancel(*building);
      ScaleTo(building.get(), 0);
    }
  }
  if (p->crossPromoOnFinishScreen) {
    Tween::Cancel(*p->crossPromoOnFinishScreen);
    p->crossPromoOnFinishScreen->transform().anchoredPosition.x = kCrossPromoHiddenX;
  }
  if (p->FinishPuzzleSlider) {
    GameObject& bar = p->FinishPuzzleSlider->gameObject();
    Tween::Cancel(bar);
    ScaleTo(&bar, 0);
    p->FinishPuzzleSlider->minValue = 0;
    p->FinishPuzzleSlider->maxValue = static_cast<float>(economy::RemoteConfigController::SectionLevelCount);
    bar.SetActive(true);
  }
  if (p->FinishPuzzleSliderFillArea) p->FinishPuzzleSliderFillArea->color = LevelColor;
  if (p->SectionFinish) p->SectionFinish->SetActive(false);
  if (p->rlg && p->Buildings) p->rlg->radius = p->Buildings->transform().size().y / 2;
  if (p->PlaneContainerrlg && p->PlaneContainer) {
    p->PlaneContainerrlg->radius = p->PlaneContainer->transform().size().x / 2;
    p->PlaneContainerrlg->startAngle = 180;
  }
  for (engine::Image* image : {p->Plane, p->PlaneRoute}) {
    if (!image) continue;
    Tween::Cancel(image->gameObject());
    SetAlpha(image, 0);
  }
  if (p->PlaneContainer) Tween::Cancel(*p->PlaneContainer);
}

void LevelManager::CloseFinishLevel() {
  if (FinishLevelPanel) FinishLevelPanel->SetActive(false);
  if (gamePlayBG) gamePlayBG->color = engine::Color::White();
  if (gameplaybgRawImage) gameplaybgRawImage->color = engine::Color::White();
}

namespace {

// One round of the plane: plane and route fade in and out twice while the
// plane circles the city once.
void FlyPlaneOnce(FinishPanel& p) {
  for (engine::Image* image : {p.Plane, p.PlaneRoute}) {
    if (!image) continue;
    Tween::Alpha(image->gameObject(), 1, 1.0f).SetFrom(0.0f).SetEase(Ease::OutCirc).SetLoopPingPong(2);
  }
  if (!p.PlaneContainer) return;
  engine::Ref<FinishPanel> ref(&p);
  Tween::Value(p.PlaneContainer, 180, 0, 2.0f, [ref](float v) {
    if (!ref) return;
    if (ref->PlaneContainerrlg) ref->PlaneContainerrlg->startAngle = v;
    if (ref->Plane) ref->Plane->transform().localEulerAngles.z = v - 180;
  });
}

engine::Routine PlaneRounds(engine::Ref<FinishPanel> panel, float firstDelay) {
  co_await engine::WaitForSeconds(firstDelay);
  while (panel) {
    FlyPlaneOnce(*panel);
    co_await engine::WaitForSeconds(5.0f);
  }
}

}  // namespace

engine::Routine LevelManager::OpenFinishLevel() {
  auto& data = Data();
  auto* sound = services::Sound();
  FinishPanel* p = PanelParts(*this);

  // 1. The record: first completion or replay, then the advance of the index.
  InitFinishPanel();
  const bool firstCompletion = data.currentPuzzleIndex() == data.highestPuzzleIndex();
  scoreBeforeFinish_ = data.score();
  creditBeforeFinish_ = data.credit();
  {
    // The level's score and extra-word coins are stored now, in one save
    // with the index that moves on, so that no stop of the app from here on
    // (a kill in the middle of the frame included) can lose them or pay them
    // again; the panel below only counts them up on screen.
    progress::ProgressBatch record;
    if (firstCompletion) {
      data.AddScore(data.GetScore(data.currentPuzzleIndex()));
      if (!foundExtraWordsList.empty()) {
        data.AddCredit(static_cast<long long>(foundExtraWordsList.size()));
      }
      // The last level of a section earns the section gift: owed from now
      // on, stored with the record.
      const int count = economy::RemoteConfigController::SectionLevelCount;
      if (SectionLevelsFinished(data.highestPuzzleIndex() + 1, count) == count) {
        data.OweSectionGift(economy::RemoteConfigController::level_finish_gift_coin);
      }
    }
    data.IncreaseCurrentPuzzleIndex();
  }
  if (auto* gm = screens::GameManager::instance) gm->ActiveScreen = screens::GameManager::Screens::LevelFinishPanel;
  ScaleTo(extraWords.extraWordPanel, 0);
  StartCoroutine(HideButtons());
  if (auto* dictionary = words::DictionaryController::instance) dictionary->HideDictionaryButton();
  if (!firstCompletion && WordBagButton) HideButton(WordBagButton);
  co_await engine::WaitForSeconds(1.2f);

  // 2. The board clears.
  if (sound) sound->PlaySoundFx("finishpuzzle");
  HideControlsPanel();
  co_await clearGridAnimate();

  // 3. The panel with the city and section of the finished level.
  StartCoroutine(clearGrid());
  ads::MyAdManager::ShowInterstitial([](bool shown) {
    if (shown) economy::RemoteConfigController::SendFirebaseData("ce_interstitial_onNext");
  });
  const int finished = data.currentPuzzleIndex() - 1;
  if (p) {
    SetText(p->FinishLevelPanelUpplerlevel, data.GetCityNameViaLanguage(finished));
    const auto& sections = data.levelData().SectionNames;
    const int section = finished >= 0 ? progress::SectionNumber(finished) : -1;
    const std::string name =
        section >= 0 && section < static_cast<int>(sections.size()) ? sections[static_cast<std::size_t>(section)] : "";
    SetText(p->FinishLevelEpisodeText, FinishSectionTitle(name));
  }
  if (gamePlayBG) gamePlayBG->color = kTintedBackground;
  if (gameplaybgRawImage) gameplaybgRawImage->color = kTintedBackground;
  if (FinishLevelPanel) FinishLevelPanel->SetActive(true);
  co_await engine::WaitForSeconds(0.25f);

  // 4.-5. Titles, the city, its buildings and the plane.
  if (p) {
    if (p->FinishLevelPanelUpplerlevel) Pop(&p->FinishLevelPanelUpplerlevel->gameObject());
    co_await engine::WaitForSeconds(0.25f);
    if (p->FinishLevelEpisodeText) Pop(&p->FinishLevelEpisodeText->gameObject());
    co_await engine::WaitForSeconds(0.25f);
    Pop(p->World);
    co_await engine::WaitForSeconds(0.25f);
    int buildings = 0;
    if (p->Buildings) {
      for (const auto& building : p->Buildings->children()) {
        Tween::Scale(*building, {1, 1, 1}, 0.3f).SetEase(Ease::OutBounce).SetDelay(0.05f * static_cast<float>(buildings));
        ++buildings;
      }
    }
    p->planeRoutine = StartCoroutine(PlaneRounds(engine::Ref<FinishPanel>(p), 0.3f + 0.05f * static_cast<float>(buildings)));
  } else {
    co_await engine::WaitForSeconds(0.75f);
  }

  engine::Slider* bar = p ? p->FinishPuzzleSlider : nullptr;
  engine::Text* barLabel = p ? p->FinishPuzzleSliderText : nullptr;
  if (!firstCompletion) {
    // 6. A replay pays nothing and moves no bar.
    ReturnWithSectionCompletionGift = false;
    co_await engine::WaitForSeconds(0.25f);
    StartCoroutine(ScaleUpNextButton());
  } else {
    // 7. The section bar at its value before this level.
    const int count = economy::RemoteConfigController::SectionLevelCount;
    const int s = SectionLevelsFinished(data.highestPuzzleIndex(), count);
    const std::string of = "/" + std::to_string(count);
    SetText(barLabel, std::to_string(s - 1) + of);
    SetBarValue(bar, static_cast<float>(s - 1));
    if (bar) Pop(&bar->gameObject());
    co_await engine::WaitForSeconds(0.25f);

    // 8. Score and extra-word coins.
    if (!foundExtraWordsList.empty()) StartCoroutine(UpdateCreditWithFoundWords());
    co_await UpdateScore();

    // 9. The bar moves on by this level.
    if (sound) sound->PlaySoundFx("processbar");
    if (bar) {
      engine::Ref<engine::Slider> barRef(bar);
      Tween::Value(&bar->gameObject(), static_cast<float>(s - 1), static_cast<float>(s), 0.3f, [barRef](float v) {
        if (barRef) SetBarValue(barRef.get(), v);
      });
    }
    SetText(barLabel, std::to_string(s) + of);
    co_await engine::WaitForSeconds(0.5f);
    if (s == count) {
      ReturnWithSectionCompletionGift = true;
      co_await engine::WaitForSeconds(0.25f);
      if (auto* gift = screens::SectionGiftAnimator::instance) {
        NextOffered() = true;
        gift->StartCoroutine(gift->AnimateBox());
      } else {
        // Without a gift box on the scene the gift is paid as it is and the
        // section still leads on.
        engine::Log::Warning("LevelManager: no section gift box on the scene; paying the gift and offering the next level");
        data.CollectSectionGift(economy::RemoteConfigController::level_finish_gift_coin);
        ShowCreditLabel();
        ReturnWithSectionCompletionGift = false;
        StartCoroutine(ScaleUpNextButton());
      }
    } else {
      ReturnWithSectionCompletionGift = false;
      StartCoroutine(ScaleUpNextButton());
    }
  }

  // 11. The cross-promotion tile, the rating request and the leaderboard.
  co_await engine::WaitForSeconds(0.35f);
  const bool adsFree =
      progress::StaticGameDataController::IsAdsRemoved() || progress::StaticGameDataController::IsPlayPassActive;
  if (p && p->crossPromoOnFinishScreen && data.currentPuzzleIndex() % 2 == 0 && !adsFree &&
      economy::FirebaseRemoteConfigController::IsCrossPromoEndEnabled()) {
    Tween::MoveAnchoredX(*p->crossPromoOnFinishScreen, kCrossPromoShownX, 0.35f)
        .SetFrom(engine::Vec3{kCrossPromoHiddenX, p->crossPromoOnFinishScreen->transform().anchoredPosition.y, 0})
        .SetEase(Ease::OutBack);
  }
  if (data.isTimeToOpenRatePanel()) services::RateController::OpenRatePanel();
  services::LeaderBoardManager::ReportScore(data.score());
}

// ---- rewards ----------------------------------------------------------------------------

void LevelManager::OweCoins(int count) {
  if (count <= 0) return;
  owedCoins_ += count;
  Data().AddCredit(count);  // flushed at once, or with the found word's batch
}

bool LevelManager::TakeOwedCoin() {
  if (owedCoins_ <= 0) return false;
  --owedCoins_;
  ShowCreditLabel();
  return true;
}

void LevelManager::PayOwedRewards() {
  // Every coin is stored already: the label stops waiting for the flights.
  owedCoins_ = 0;
  ShowCreditLabel();
}

void LevelManager::OnApplicationPause(bool paused) {
  if (paused) PayOwedRewards();
}

void LevelManager::OnApplicationQuit() { PayOwedRewards(); }

engine::Routine LevelManager::UpdateScore() {
  // The score was stored with the completion; the label counts up to it.
  auto& data = Data();
  const int oldScore = scoreBeforeFinish_;
  const int newScore = data.score();
  if (auto* sound = services::Sound()) sound->PlayIncreasePoint(0.5f);
  if (ScoreText) {
    engine::Ref<engine::Text> label(ScoreText);
    Tween::Value(&ScoreText->gameObject(), static_cast<float>(oldScore), static_cast<float>(newScore), 0.5f,
                 [label](float v) {
                   if (label) label->text = N0(std::lround(v));
                 });
  }
  co_await engine::WaitForSeconds(0.5f);
  if (ScoreText) ScoreText->text = N0(data.score());
}

engine::Routine LevelManager::UpdateCreditWithFoundWords() {
  const int coins = static_cast<int>(foundExtraWordsList.size());
  auto* sound = services::Sound();
  if (sound) sound->PlaySoundFx("coinfirst");
  const float width = engine::Engine::Get().canvasSize().x;
  std::uniform_int_distribution<int> bulge(static_cast<int>(width / 8), std::max(static_cast<int>(width / 5) - 1,
                                                                                   static_cast<int>(width / 8)));
  const float r = static_cast<float>(bulge(Random()));
  engine::Ref<LevelManager> self(this);
  // The coins were stored with the completion; each landing coin moves the
  // shop label one step towards the stored balance.
  auto landed = std::make_shared<int>(0);
  const int before = creditBeforeFinish_;
  auto land = [self, landed, before] {
    ++*landed;
    if (self && self->ShopCreditText) self->ShopCreditText->text = N0(progress::anticheat::SafeInt::Add(before, *landed));
  };
  for (int i = 0; i < coins; ++i) {
    if (WordBagCountText) WordBagCountText->text = std::to_string(coins - i - 1);
    auto* shop = economy::ShopController::instance;
    if (!CoinImage || !canvas || !WordBagButton || !shop || !shop->coinposofshop) {
      // Nothing to fly: the coin lands at once.
      land();
    } else {
      engine::Vec2 corners[4];
      WordBagButton->transform().GetWorldCorners(corners);
      const engine::Vec3 start{corners[2].x, corners[2].y, 0};
      const engine::Vec3 end = shop->coinposofshop->transform().position();
      // Control points pushed sideways by r, so the coin flies on a bow.
      const float dx = end.x - start.x, dy = end.y - start.y;
      const float len = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
      const engine::Vec3 side{-dy / len * r, dx / len * r, 0};
      const engine::Vec3 nearEnd{start.x + dx * 0.75f + side.x, start.y + dy * 0.75f + side.y, 0};
      const engine::Vec3 nearStart{start.x + dx * 0.25f + side.x, start.y + dy * 0.25f + side.y, 0};
      GameObject& coin = GameObject::Instantiate(*CoinImage, canvas);
      coin.SetName("FlyingExtraWordCoin");
      coin.SetActive(true);
      coin.transform().localScale = {1, 1, 1};
      coin.transform().SetPosition(start);
      engine::Ref<GameObject> coinRef(&coin);
      Tween::MoveBezier(coin, {start, nearStart, nearEnd, end}, 0.5f)
          .SetEase(Ease::InQuad)
          .SetOnComplete([coinRef, land] {
            if (auto* s = services::Sound()) {
              s->PlayIncreaseCoin(0.5f);
              s->PlayIncreaseCoin(0.35f);
            }
            if (coinRef) GameObject::Destroy(coinRef.get(), 0.1f);
            land();
          });
    }
    co_await engine::WaitForSeconds(0.05f);
  }
  if (WordBagCountText) WordBagCountText->text.clear();
}

engine::Routine LevelManager::ScaleUpNextButton() {
  NextOffered() = true;
  if (auto* sound = services::Sound()) sound->PlaySoundFx("swap");
  if (nextButton) {
    nextButton->SetActive(true);
    Tween::Cancel(*nextButton);
    engine::Ref<GameObject> button(nextButton);
    Tween::Scale(*nextButton, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack).SetOnComplete([button] {
      if (button) {
        Tween::Scale(*button, {1.15f, 1.15f, 1.15f}, 1.35f).SetEase(Ease::InExpo).SetLoopPingPong();
      }
    });
  }
  co_await engine::WaitForSeconds(0.3f);
  if (nextButton) {
    if (GameObject* ps = nextButton->Find("PS")) {
      ps->SetActive(true);
      if (auto* effect = ps->GetComponent<engine::ParticleEffect>()) effect->Play();
    }
  }
  if (auto* sound = services::Sound()) sound->PlaySoundFx("next2");
  if (auto* gm = screens::GameManager::instance) gm->backButtonDisabled = false;
}

// ---- moving on ----------------------------------------------------------------------------

void LevelManager::OnClickNext() {
  if (NextRun().running()) return;
  NextRun() = StartCoroutine(Next());
}

void LevelManager::OnClickBackButton() {
  if (!NextOffered()) {
    engine::Log::Info("LevelManager: the finish panel is still paying out; its back control waits");
    return;
  }
  if (ReturnWithSectionCompletionGift) {
    if (auto* gm = screens::GameManager::instance) gm->backButtonDisabled = true;
    if (auto* gift = screens::SectionGiftAnimator::instance) {
      gift->OnClickCollectButton();
      return;
    }
  }
  OnClickNext();
}

void LevelManager::OnCityFinishWatch2XButtonClicked() {
  auto* gift = screens::SectionGiftAnimator::instance;
  if (gift) gift->EnableButtons(false);
  economy::RemoteConfigController::SendFirebaseData("ce_rewarded_section_end_double");
  auto* shop = economy::ShopController::instance;
  if (!shop) {
    if (gift) gift->DoubleNotRewarded();
    return;
  }
  shop->rewardedVideoSource = economy::RewardedVideoSource::FinishPuzzle2X;
  // A rewarded video pays the doubled gift through the shop; any other end
  // gives the box its buttons back, so that the plain gift can still be
  // taken.
  shop->WatchRevardedVideo([](bool rewarded) {
    if (rewarded) return;
    if (auto* g = screens::SectionGiftAnimator::instance) g->DoubleNotRewarded();
  });
}

engine::Routine LevelManager::Next() {
  co_await engine::NextFrame();
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  CloseFinishLevel();
  while (InterstitialShowning) co_await engine::NextFrame();
  if (InterstitialShowningWait) {
    InterstitialShowningWait = false;
    co_await engine::WaitForSeconds(0.35f);
    if (InterstitialWaitPanel) InterstitialWaitPanel->SetActive(false);
  }

  auto& data = Data();
  const int h = data.highestPuzzleIndex();
  const int n = data.LevelCount();
  const int c = data.currentPuzzleIndex();
  const int r = data.recentlyStartedPuzzle;
  const auto& cities = data.levelData().CityNamesForCDN;
  auto cityWord = [&](int index) {
    const int city = index >= 0 ? progress::CityNumber(index) : -1;
    return city >= 0 && city < static_cast<int>(cities.size()) ? cities[static_cast<std::size_t>(city)] : std::string();
  };

  // The end of the game: the newest level, the last of the pack, is done.
  if (h == n && n == r + 1) {
    co_await screens::PassportController::AnimateFast(cityWord(h - 1));
    co_await engine::WaitForSeconds(0.5f);
    if (auto* passport = screens::PassportController::instance) passport->OpenGameOverPanel();
    data.recentlyStartedPuzzle = -1;
    co_return;
  }

  try {
    level = data.getCurrentPuzzle();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("LevelManager: no level can be built: ") + e.what());
    level.reset();
    co_return;
  }
  StartCoroutine(SetBackgroundImage());
  setLevelColor();
  if (auto* trace = TraceManager::instance) trace->InitTraceManger();

  const bool newestAdvanced = h == c && r == c - 1;
  const bool cityEnd = newestAdvanced && c % progress::kLevelsPerCity == 0;
  const bool sectionEnd = newestAdvanced && c % progress::kLevelsPerSection == 0;
  if (cityEnd || sectionEnd) {
    if (cityEnd) co_await screens::PassportController::AnimateFast(cityWord(h - 1));
    if (sectionText) {
      sectionText->text = data.GetCityNameViaLanguage(-1) + "\n" + data.GetSectionName(-1);
    }
    co_await engine::WaitForSeconds(cityEnd ? 0.3f : 0.2f);
    if (sectionText) {
      GameObject& banner = sectionText->gameObject();
      banner.SetActive(true);
      engine::Ref<GameObject> ref(&banner);
      Tween::Scale(banner, {1, 1, 1}, 0.5f).SetEase(Ease::OutBack).SetOnComplete([ref] {
        if (ref) Tween::Scale(*ref, {0, 0, 0}, 0.05f).SetDelay(1.25f);
      });
    }
    co_await engine::WaitForSeconds(0.75f);
  }

  // The level screen for the new level.
  DisableGamePlayButtons(true);
  if (h == 1) {
    if (auto* gm = screens::GameManager::instance) gm->OpenSecondLevelInformPanel();
  }
  foundExtraWordsList.clear();
  if (auto* sound = services::Sound()) sound->PlayGamePlayBG();
  setWordBagButton();
  ads::MyAdManager::ShowBanner();
  ShowCreditLabel();
  if (WordBagCountText) WordBagCountText->text.clear();
  if (LevelNameText) LevelNameText->text = data.GetSectionName(-1);
  StartCoroutine(ShowButtons());
  InitializeBoard();
  if (auto* wheel = UILetterController::instance) wheel->InitLettersForGame();
  ShowControlsPanel();
  if (data.isFirstTimeDictionaryInformPnael()) screens::DictionaryTutorial::OpenDictionaryPanelInGame();
  // Back is unblocked, unless the second-level explanation opened above: it
  // keeps the back key until the player closes it.
  if (auto* gm = screens::GameManager::instance) {
    gm->backButtonDisabled = gm->SecondLevelInfoPanel && gm->SecondLevelInfoPanel->activeSelf();
  }
  for (GameObject* g : {SettingsButton, ShopButton}) {
    if (!g) continue;
    if (auto* button = g->GetComponent<engine::Button>()) button->interactable = true;
  }
  if (data.isTimeToShowNoAdsPanel()) {
    if (auto* shop = economy::ShopController::instance) shop->OpenDontLikeAdsPanel();
  }
}

}  // namespace wordplay
