#include "app/wiring/LocalAdScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "words/LocalizationController.h"

namespace app::wiring {

namespace {
using sdk::localads::Format;
using sdk::localads::Network;
using words::LocalizationController;

// The house advertisement's background: one city after another, ad by ad.
constexpr const char* kCityPictures[] = {"Prefabs/paris1", "Prefabs/tokyo1", "Prefabs/newyork1", "Prefabs/rome1",
                                         "Prefabs/istanbul1", "Prefabs/london1"};

std::string Text(const char* key) { return LocalizationController::GetLocalizedValue(key); }

const char* FormatKey(Format f) {
  switch (f) {
    case Format::Rewarded: return "ad_format_rewarded";
    case Format::AppOpen: return "ad_format_appopen";
    default: return "ad_format_interstitial";
  }
}

// Rounds up, so "1" stays until the time is really over, and never goes below 0. The small amount
// taken off absorbs float error: 5 s less 1.99999 s elapsed is 3.00001, which would show 4 without
// it and shows 3 with it.
int SecondsLeft(float until, float elapsed) { return std::max(0, static_cast<int>(std::ceil(until - elapsed - 1e-4f))); }

// Runs many times a frame through Refresh, so it acts only on a real change. It also accepts null,
// which lets a scene leave out parts of the card.
void SetActive(engine::GameObject* obj, bool active) {
  if (obj && obj->activeSelf() != active) obj->SetActive(active);
}
}  // namespace

void LocalAdScreen::Awake() {
  backKeyTaker_ = engine::Input::AddBackKeyTaker(engine::BindOr(this, &LocalAdScreen::TakeBackKey, false));
}

void LocalAdScreen::OnDestroy() { engine::Input::RemoveBackKeyTaker(backKeyTaker_); }

void LocalAdScreen::Start() {
  if (auto* button = closeButton ? closeButton->GetComponent<engine::Button>() : nullptr) {
    button->onClick.AddListener(this, [](LocalAdScreen& me) {
      if (!me.network) return;
      me.network->CloseOnScreen();
      me.Refresh();
    });
  }
  if (auto* button = banner ? banner->GetComponent<engine::Button>() : nullptr) {
    button->onClick.AddListener(this, [](LocalAdScreen& me) {
      if (me.network) me.network->ClickBanner();
    });
  }
  Refresh();
}

bool LocalAdScreen::TakeBackKey() {
  if (!network) return false;
  const auto screen = network->onScreen();
  if (!screen) return false;
  // The ad is in front of the game: the key is the ad's. It closes the ad
  // only once the close control is shown, as the close control would.
  if (screen->closable) {
    network->CloseOnScreen();
    Refresh();
  }
  // True even when the ad can't be closed yet. The key is used up, so the game behind the card
  // doesn't go back a screen.
  return true;
}

void LocalAdScreen::OnApplicationPause(bool paused) {
  if (network) {
    network->NotifyAppState(paused ? sdk::firstnet::AppState::Background : sdk::firstnet::AppState::Foreground);
  }
}

void LocalAdScreen::Update() {
  if (!network) return;
  network->Tick();
  // Drawn over everything the game shows, also over panels added later.
  if (auto* parent = gameObject().parent(); parent && parent->children().back().get() != &gameObject()) {
    gameObject().SetAsLastSibling();
  }
  Refresh();
}

void LocalAdScreen::Refresh() {
  if (!network) return;
  const auto screen = network->onScreen();
  SetActive(card, screen.has_value());
  if (screen) {
    int shows = 0;
    for (int n = 0; n < 2; ++n) {
      for (int f = 0; f < sdk::localads::kFormatCount; ++f) {
        if (f != static_cast<int>(Format::Banner)) shows += network->impressions(static_cast<Network>(n), static_cast<Format>(f));
      }
    }
    if (shows != shownCount_ && cardPicture) {
      shownCount_ = shows;
      cardPicture->sprite = kCityPictures[static_cast<std::size_t>(std::max(0, shows - 1)) % std::size(kCityPictures)];
    }
    if (networkName) {
      networkName->text = Text(screen->network == Network::Mediation ? "ad_network_mediation" : "ad_network_first");
    }
    if (formatName) formatName->text = Text(FormatKey(screen->format));
    if (cardTitle) cardTitle->text = Text("game_name");
    const bool rewarded = screen->format == Format::Rewarded;
    // The countdown runs to the reward for a rewarded video, else to the
    // moment the ad may be closed (not to the ad's end: the player waits
    // for the close control); then the close control takes its place.
    const float target = rewarded && screen->rewardAt ? *screen->rewardAt : screen->closableAt;
    const bool counting = !screen->closable || (rewarded && screen->rewardAt && !screen->rewardEarned);
    SetActive(closeButton, screen->closable);
    SetActive(timer, counting && !screen->closable);
    if (seconds) seconds->text = std::to_string(SecondsLeft(target, screen->elapsed));
    if (status) {
      if (rewarded && !screen->rewardAt) {
        status->text = Text("ad_no_reward");
      } else if (rewarded && screen->rewardEarned) {
        status->text = Text("ad_reward_earned");
      } else if (rewarded) {
        status->text =
            LocalizationController::Format(Text("ad_reward_in"), std::to_string(SecondsLeft(target, screen->elapsed)));
      } else if (!screen->closable) {
        status->text =
            LocalizationController::Format(Text("ad_close_in"), std::to_string(SecondsLeft(target, screen->elapsed)));
      } else {
        status->text = Text("ad_close_now");
      }
    }
    SetActive(rewardMark, rewarded && screen->rewardAt.has_value());
    SetActive(progress, !(rewarded && !screen->rewardAt));
    if (progressFill) {
      // The bar shows how far the ad has run (a rewarded video: how far to
      // its reward).
      const float end = rewarded && screen->rewardAt ? *screen->rewardAt : screen->length;
      const float span = end > 0 ? end : 1;
      progressFill->fillAmount = std::clamp(screen->elapsed / span, 0.0f, 1.0f);
      if (rewarded && screen->rewardEarned) progressFill->fillAmount = 1;
    }
  }
  const auto bannerNetworkNow = network->bannerOnScreen();
  SetActive(banner, bannerNetworkNow.has_value());
  if (bannerNetworkNow && bannerTitle) bannerTitle->text = Text("game_name");
  if (bannerNetworkNow && bannerNetwork) {
    bannerNetwork->text =
        Text(*bannerNetworkNow == Network::Mediation ? "ad_banner_network_mediation" : "ad_banner_network_first");
  }
}

}  // namespace app::wiring
