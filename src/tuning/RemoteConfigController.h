#pragma once
// Process-wide tuning values of the economy and the boosters, each with its
// built-in default and, where the remote-settings service may replace it, the
// key under which that service holds it. No value is ever stored: every run
// starts from these defaults.
//
// The component (one per run) subscribes to the remote-settings service at
// start and applies its answers each time it has new values; one frame after
// start it asks the cloud suite to check its dependencies and, when they are
// available, turns analytics on and starts the cloud remote config
// (FirebaseRemoteConfigController).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace economy {

// One tuning value in a table: its field name, its remote key ("" when no
// remote service applies to it) and where it lives.
struct TuningValue {
  const char* fieldName;
  const char* remoteKey;
  std::variant<int*, float*, bool*, std::string*> field;
};

// Sets a tuning value from text by its type ("true"/"false" or "1"/"0" for a
// flag). False, with nothing changed, when the text does not parse.
bool SetTuningValueFromText(const TuningValue& value, std::string_view text);

class RemoteConfigController : public engine::Component {
 public:
  static RemoteConfigController* instance;
  const char* TypeName() const override { return "RemoteConfigController"; }
  void Awake() override;
  void Start() override;
  void Update() override;  // looks for a changed remote-settings file
  void OnDestroy() override;

  // Applies the remote-settings values in table order; an absent key keeps
  // the value as it is.
  static void HandleRemoteSettings();

  // ---- applied from the remote-settings service ----
  static int initial_coin;
  static int RandomHintCost;
  static int rewarded_video_cost;
  static int level_finish_gift_coin;
  static int DontLikeAdsIndex;
  static int next_notification_day_count;
  static int coin_per_invite;
  static bool rewardedVideo_order_unity_isfirst;
  static int MultiHintFirstAppearIndex;
  static int MultiHintUnlockIndex;
  static int MultiHintCost;
  static int PickUpHintFirstAppearIndex;
  static int PickUpHintUnlockIndex;
  static int PickUpHintCost;
  static int FirstFreePickUpHintCount;
  static int FirstRamdomPickUpHintCount;
  static int FirstMultiHintPickUpHintCount;
  static int CoinPack1;
  static int CoinPack2;
  static int CoinPack3;
  static int CoinPack4;
  static int CoinPack5;
  static int CoinPack6;
  static int StarterKitCoinCount;
  static int StarterKitHintCount;
  static int DailyBundleCoinCount;
  static int DailyBundleHintCount;
  static int WeeklyBundleCoinCount;
  static int WeeklyBundleHintCount;
  static int SuperBundleCoinCount;
  static int SuperBundleHintCount;
  static int StarterBundleOffsetDayCount;
  static float WatchButtonFirstWaitingTime;
  static float WatchDurationToDisappear;
  static int ThresholdCreditOfWatchButtonToAppear;
  static float WatchButtonWaitingTime;
  static int ThresholdOfWrongWord;
  static float ThresholdOfWaiting;
  static bool FacebookEnabled;

  // ---- built in only ----
  static int banner_ads_begin;
  static int SectionLevelCount;
  static bool isFirebaseInitialized;

  // The values of the remote-settings service, in the order in which its
  // answers are applied.
  static const std::vector<TuningValue>& RemoteSettingsValues();
  // Every value of this class (the remote ones first, then the built-in ones).
  static const std::vector<TuningValue>& AllValues();
  // Puts every value back to its built-in default (a new run of the game).
  static void ResetToDefaults();

  // Sends one named analytics event to the cloud suite's analytics. Dropped
  // at once while the cloud suite is not ready.
  static void SendFirebaseData(const std::string& eventname);

 private:
  engine::Routine CheckDependencies();
  std::uint64_t subscription_ = 0;
};

}  // namespace economy
