// The end of a level (LevelFinisher.h) and the parts of its panel
// (LevelFinish.h).
#include "wordplay/LevelFinisher.h"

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
#include "platform/engine/TweenSequence.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "flow/ScreenState.h"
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
using engine::Sequence;
using engine::Tween;

namespace {

constexpr engine::Color kTintedBackground{0.5176471f, 0.5176471f, 0.5176471f, 1};
constexpr float kCrossPromoHiddenX = 350;
constexpr float kCrossPromoShownX = -22;

FinishPanel* PanelParts(GameObject* panel) { return panel ? panel->GetComponent<FinishPanel>() : nullptr; }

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

LevelFinisher::Passport LevelFinisher::passport;

void LevelFinisher::GameOver() {
  if (finishedBoard_ == lm_.boardToken()) {
    engine::Log::Warning("LevelManager: the level was already finished; the second completion is ignored");
    return;
  }
  if (!lm_.boardInPlay()) {
    // The board was cleared (the back key) before this completion arrived:
    // the level stays as it was saved and opens again.
    engine::Log::Warning("LevelManager: the board is no longer in play; its level is not finished");
    return;
  }
  finishedBoard_ = lm_.boardToken();
  nextOffered_ = false;
  // From here on nothing belongs to this board any more: hints stop, late
  // saves are refused, and the pick-a-cell screen closes over the finish.
  lm_.board.EndPlay();
  if (auto* pick = PickUpHintController::instance; pick && pick->isScreenOpen()) pick->ClosePickUpBooster();

  auto& data = lm_.Data();
  const int levelNumber = data.currentPuzzleIndex() + 1;
  engine::Log::Info("Analytics: custom event \"sdfasf\"");
  engine::Log::Info("Analytics: level complete " + std::to_string(levelNumber));
  SendLevelMilestone(levelNumber);
  lm_.DisableGamePlayButtons(false);
  // The saved level is cleared in the same save as the completion record
  // that the finish's first step stores: a kill between the two would
  // otherwise leave a level neither saved nor recorded, whose rewards a
  // replay would pay again.
  progress::ProgressBatch record;
  data.ResetPuzzleState();
  lm_.StartCoroutine(OpenFinishLevel());
}

// ---- the panel ------------------------------------------------------------------------

void LevelFinisher::InitFinishPanel() {
  FinishPanel* p = PanelParts(FinishLevelPanel);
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
  if (p->FinishPuzzleSliderFillArea) p->FinishPuzzleSliderFillArea->color = lm_.board.LevelColor;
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

void LevelFinisher::CloseFinishLevel() {
  if (FinishLevelPanel) FinishLevelPanel->SetActive(false);
  if (lm_.board.gamePlayBG) lm_.board.gamePlayBG->color = engine::Color::White();
  if (lm_.board.gameplaybgRawImage) lm_.board.gameplaybgRawImage->color = engine::Color::White();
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

engine::Routine PlaneRounds(engine::Ref<FinishPanel> panel) {
  while (panel) {
    FlyPlaneOnce(*panel);
    co_await engine::WaitForSeconds(5.0f);
  }
}

}  // namespace

engine::Routine LevelFinisher::OpenFinishLevel() {
  auto& data = lm_.Data();
  auto* sound = services::Sound();
  FinishPanel* p = PanelParts(FinishLevelPanel);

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
      if (!lm_.foundExtraWordsList.empty()) {
        data.AddCredit(static_cast<long long>(lm_.foundExtraWordsList.size()));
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
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = screens::ScreenState::Screens::LevelFinishPanel;
  ScaleTo(lm_.extraWords.extraWordPanel, 0);
  lm_.StartCoroutine(lm_.HideButtons());
  if (auto* dictionary = words::DictionaryController::instance) dictionary->HideDictionaryButton();
  if (!firstCompletion && lm_.WordBagButton) lm_.HideButton(lm_.WordBagButton);
  co_await engine::WaitForSeconds(1.2f);

  // 2. The board clears.
  if (sound) sound->PlaySoundFx("finishpuzzle");
  lm_.HideControlsPanel();
  co_await lm_.clearGridAnimate();

  // 3. The panel with the city and section of the finished level.
  lm_.StartCoroutine(lm_.clearGrid());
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
  if (lm_.board.gamePlayBG) lm_.board.gamePlayBG->color = kTintedBackground;
  if (lm_.board.gameplaybgRawImage) lm_.board.gameplaybgRawImage->color = kTintedBackground;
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
    // The buildings rise one after the other; the plane takes off in the
    // turn after the last building's, once that turn's rise would be over.
    constexpr float kTurn = 0.05f, kRise = 0.3f;
    Sequence rise = Sequence::Create();
    int buildings = 0;
    if (p->Buildings) {
      for (const auto& building : p->Buildings->children()) {
        rise.Insert(kTurn * static_cast<float>(buildings), Tween::Scale(*building, {1, 1, 1}, kRise).SetEase(Ease::OutBounce));
        rise.BindTo(*building);
        ++buildings;
      }
    }
    engine::Ref<FinishPanel> panel(p);
    engine::Ref<LevelManager> self(&lm_);
    rise.Insert(kTurn * static_cast<float>(buildings), Sequence::Create().AppendInterval(kRise))
        .AppendCallback([panel, self] {
          if (panel && self) panel->planeRoutine = self->StartCoroutine(PlaneRounds(panel));
        })
        .BindTo(*p);
    if (p->PlaneContainer) rise.BindTo(*p->PlaneContainer);
  } else {
    co_await engine::WaitForSeconds(0.75f);
  }

  engine::Slider* bar = p ? p->FinishPuzzleSlider : nullptr;
  engine::Text* barLabel = p ? p->FinishPuzzleSliderText : nullptr;
  if (!firstCompletion) {
    // 6. A replay pays nothing and moves no bar.
    ReturnWithSectionCompletionGift = false;
    co_await engine::WaitForSeconds(0.25f);
    lm_.StartCoroutine(ScaleUpNextButton());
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
    if (!lm_.foundExtraWordsList.empty()) FlyExtraWordCoins();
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
        nextOffered_ = true;
        gift->StartCoroutine(gift->AnimateBox());
      } else {
        // Without a gift box on the scene the gift is paid as it is and the
        // section still leads on.
        engine::Log::Warning("LevelManager: no section gift box on the scene; paying the gift and offering the next level");
        data.CollectSectionGift(economy::RemoteConfigController::level_finish_gift_coin);
        lm_.ShowCreditLabel();
        ReturnWithSectionCompletionGift = false;
        lm_.StartCoroutine(ScaleUpNextButton());
      }
    } else {
      ReturnWithSectionCompletionGift = false;
      lm_.StartCoroutine(ScaleUpNextButton());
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

// ---- rewards counting up ---------------------------------------------------------------

engine::Routine LevelFinisher::UpdateScore() {
  // The score was stored with the completion; the label counts up to it.
  auto& data = lm_.Data();
  const int oldScore = scoreBeforeFinish_;
  const int newScore = data.score();
  if (auto* sound = services::Sound()) sound->PlayIncreasePoint(0.5f);
  if (lm_.ScoreText) {
    engine::Ref<engine::Text> label(lm_.ScoreText);
    Tween::Value(&lm_.ScoreText->gameObject(), static_cast<float>(oldScore), static_cast<float>(newScore), 0.5f,
                 [label](float v) {
                   if (label) label->text = N0(std::lround(v));
                 });
  }
  co_await engine::WaitForSeconds(0.5f);
  if (lm_.ScoreText) lm_.ScoreText->text = N0(data.score());
}

namespace {

// One coin of an extra word leaves the word bag's corner for the shop on a
// bow `r` pixels to the side; `land` counts it on the label when it arrives
// (or at once when there is nothing to fly, or when it is taken away in
// flight).
void LaunchExtraWordCoin(LevelManager& lm, float r, const std::function<void()>& land) {
  auto* shop = economy::ShopController::instance;
  if (!lm.board.CoinImage || !lm.canvas || !lm.WordBagButton || !shop || !shop->coinposofshop) {
    land();
    return;
  }
  engine::Vec2 corners[4];
  lm.WordBagButton->transform().GetWorldCorners(corners);
  const engine::Vec3 start{corners[2].x, corners[2].y, 0};
  const engine::Vec3 end = shop->coinposofshop->transform().position();
  // Control points pushed sideways by r, so the coin flies on a bow.
  const float dx = end.x - start.x, dy = end.y - start.y;
  const float len = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
  const engine::Vec3 side{-dy / len * r, dx / len * r, 0};
  const engine::Vec3 nearStart{start.x + dx * 0.25f + side.x, start.y + dy * 0.25f + side.y, 0};
  const engine::Vec3 nearEnd{start.x + dx * 0.75f + side.x, start.y + dy * 0.75f + side.y, 0};
  GameObject& coin = GameObject::Instantiate(*lm.board.CoinImage, lm.canvas);
  coin.SetName("FlyingExtraWordCoin");
  coin.SetActive(true);
  coin.transform().localScale = {1, 1, 1};
  coin.transform().SetPosition(start);
  engine::Ref<GameObject> coinRef(&coin);
  Sequence::Create()
      .Append(Tween::MoveBezier(coin, {start, nearStart, nearEnd, end}, 0.5f).SetEase(Ease::InQuad))
      .BindTo(coin)
      .SetOnComplete([coinRef, land] {
        if (auto* s = services::Sound()) {
          s->PlayIncreaseCoin(0.5f);
          s->PlayIncreaseCoin(0.35f);
        }
        if (coinRef) GameObject::Destroy(coinRef.get(), 0.1f);
        land();
      })
      .SetOnKill(land);
}

}  // namespace

void LevelFinisher::FlyExtraWordCoins() {
  const int coins = static_cast<int>(lm_.foundExtraWordsList.size());
  if (auto* sound = services::Sound()) sound->PlaySoundFx("coinfirst");
  const float width = engine::Engine::Get().canvasSize().x;
  std::uniform_int_distribution<int> bulge(static_cast<int>(width / 8), std::max(static_cast<int>(width / 5) - 1,
                                                                                   static_cast<int>(width / 8)));
  const float r = static_cast<float>(bulge(LevelManager::Random()));
  engine::Ref<LevelManager> self(&lm_);
  // The coins were stored with the completion; each landing coin moves the
  // shop label one step towards the stored balance.
  auto landed = std::make_shared<int>(0);
  const int before = creditBeforeFinish_;
  std::function<void()> land = [self, landed, before] {
    ++*landed;
    if (self && self->ShopCreditText) self->ShopCreditText->text = N0(progress::anticheat::SafeInt::Add(before, *landed));
  };
  // A coin leaves the bag every 0.05 s, its count going down as they leave;
  // the count is cleared after the last.
  Sequence out = Sequence::Create().BindTo(lm_);
  for (int i = 0; i < coins; ++i) {
    out.AppendCallback([self, coins, i, r, land] {
      if (!self) return;
      if (self->WordBagCountText) self->WordBagCountText->text = std::to_string(coins - i - 1);
      LaunchExtraWordCoin(*self, r, land);
    });
    out.AppendInterval(0.05f);
  }
  out.AppendCallback([self] {
    if (self && self->WordBagCountText) self->WordBagCountText->text.clear();
  });
}

engine::Routine LevelFinisher::ScaleUpNextButton() {
  nextOffered_ = true;
  if (auto* sound = services::Sound()) sound->PlaySoundFx("swap");
  if (nextButton) {
    nextButton->SetActive(true);
    Tween::Cancel(*nextButton);
    engine::Ref<GameObject> button(nextButton);
    // The button pops in, then breathes for as long as it stands.
    Sequence::Create()
        .Append(Tween::Scale(*nextButton, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack))
        .AppendCallback([button] {
          if (button) Tween::Scale(*button, {1.15f, 1.15f, 1.15f}, 1.35f).SetEase(Ease::InExpo).SetLoopPingPong();
        })
        .BindTo(*nextButton);
  }
  co_await engine::WaitForSeconds(0.3f);
  if (nextButton) {
    if (GameObject* ps = nextButton->Find("PS")) {
      ps->SetActive(true);
      if (auto* effect = ps->GetComponent<engine::ParticleEffect>()) effect->Play();
    }
  }
  if (auto* sound = services::Sound()) sound->PlaySoundFx("next2");
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = false;
}

// ---- moving on ----------------------------------------------------------------------------

void LevelFinisher::OnClickNext() {
  if (nextRun_.running()) return;
  nextRun_ = lm_.StartCoroutine(Next());
}

void LevelFinisher::OnClickBackButton() {
  if (!nextOffered_) {
    engine::Log::Info("LevelManager: the finish panel is still paying out; its back control waits");
    return;
  }
  if (ReturnWithSectionCompletionGift) {
    if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = true;
    if (auto* gift = screens::SectionGiftAnimator::instance) {
      gift->OnClickCollectButton();
      return;
    }
  }
  OnClickNext();
}

void LevelFinisher::OnCityFinishWatch2XButtonClicked() {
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

engine::Routine LevelFinisher::Next() {
  co_await engine::NextFrame();
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  CloseFinishLevel();
  while (InterstitialShowning) co_await engine::NextFrame();
  if (InterstitialShowningWait) {
    InterstitialShowningWait = false;
    co_await engine::WaitForSeconds(0.35f);
    if (InterstitialWaitPanel) InterstitialWaitPanel->SetActive(false);
  }

  auto& data = lm_.Data();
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
    if (passport.stampCity) co_await passport.stampCity(cityWord(h - 1));
    co_await engine::WaitForSeconds(0.5f);
    if (passport.openGameOver) passport.openGameOver();
    data.recentlyStartedPuzzle = -1;
    co_return;
  }

  try {
    lm_.level = data.getCurrentPuzzle();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("LevelManager: no level can be built: ") + e.what());
    lm_.level.reset();
    co_return;
  }
  lm_.StartCoroutine(lm_.SetBackgroundImage());
  lm_.setLevelColor();
  if (auto* trace = TraceManager::instance) trace->InitTraceManger();

  const bool newestAdvanced = h == c && r == c - 1;
  const bool cityEnd = newestAdvanced && c % progress::kLevelsPerCity == 0;
  const bool sectionEnd = newestAdvanced && c % progress::kLevelsPerSection == 0;
  if (cityEnd || sectionEnd) {
    if (cityEnd && passport.stampCity) co_await passport.stampCity(cityWord(h - 1));
    if (sectionText) {
      sectionText->text = data.GetCityNameViaLanguage(-1) + "\n" + data.GetSectionName(-1);
    }
    co_await engine::WaitForSeconds(cityEnd ? 0.3f : 0.2f);
    if (sectionText) {
      GameObject& banner = sectionText->gameObject();
      banner.SetActive(true);
      // The banner pops up, stands a moment and goes.
      Sequence::Create()
          .Append(Tween::Scale(banner, {1, 1, 1}, 0.5f).SetEase(Ease::OutBack))
          .Append(Tween::Scale(banner, {0, 0, 0}, 0.05f).SetDelay(1.25f))
          .BindTo(banner);
    }
    co_await engine::WaitForSeconds(0.75f);
  }

  // The level screen for the new level.
  lm_.DisableGamePlayButtons(true);
  if (h == 1) {
    if (auto* screen = screens::ScreenState::instance) {
      screen->ExplanationDue.Invoke(screens::ScreenState::Explanation::SecondLevel);
    }
  }
  lm_.foundExtraWordsList.clear();
  if (auto* sound = services::Sound()) sound->PlayGamePlayBG();
  lm_.setWordBagButton();
  ads::MyAdManager::ShowBanner();
  lm_.ShowCreditLabel();
  if (lm_.WordBagCountText) lm_.WordBagCountText->text.clear();
  if (lm_.LevelNameText) lm_.LevelNameText->text = data.GetSectionName(-1);
  lm_.StartCoroutine(lm_.ShowButtons());
  lm_.InitializeBoard();
  if (auto* wheel = UILetterController::instance) wheel->InitLettersForGame();
  lm_.ShowControlsPanel();
  if (data.isFirstTimeDictionaryInformPnael()) screens::DictionaryTutorial::OpenDictionaryPanelInGame();
  // Back is unblocked, unless the second-level explanation opened above: it
  // keeps the back key until the player closes it.
  if (auto* gm = screens::ScreenState::instance) {
    gm->backButtonDisabled = gm->SecondLevelInfoPanel && gm->SecondLevelInfoPanel->activeSelf();
  }
  for (GameObject* g : {lm_.SettingsButton, lm_.ShopButton}) {
    if (!g) continue;
    if (auto* button = g->GetComponent<engine::Button>()) button->interactable = true;
  }
  if (data.isTimeToShowNoAdsPanel()) {
    if (auto* shop = economy::ShopController::instance) shop->OpenDontLikeAdsPanel();
  }
}

// ---- the level screen's names for the level finish -------------------------------------------

void LevelManager::GameOver() { finisher.GameOver(); }
engine::Routine LevelManager::OpenFinishLevel() { return finisher.OpenFinishLevel(); }
void LevelManager::InitFinishPanel() { finisher.InitFinishPanel(); }
void LevelManager::CloseFinishLevel() { finisher.CloseFinishLevel(); }
engine::Routine LevelManager::UpdateScore() { return finisher.UpdateScore(); }
engine::Routine LevelManager::UpdateCreditWithFoundWords() {
  finisher.FlyExtraWordCoins();
  co_return;
}
engine::Routine LevelManager::ScaleUpNextButton() { return finisher.ScaleUpNextButton(); }
void LevelManager::OnClickNext() { finisher.OnClickNext(); }
void LevelManager::OnClickBackButton() { finisher.OnClickBackButton(); }
engine::Routine LevelManager::Next() { return finisher.Next(); }
void LevelManager::OnCityFinishWatch2XButtonClicked() { finisher.OnCityFinishWatch2XButtonClicked(); }

}  // namespace wordplay
