#pragma once
// The daily gift: on the first start of the game on a new trusted day the
// welcome screen offers three boxes; the player opens one and wins 20 to 50
// coins, or twice that for watching a rewarded video. The day comes from the
// trusted time (TimerController), never from the device.
//
// The day is stored before the panel opens (closing the game then forfeits
// the gift, as on the phone), but coins once won are owed until paid: a stop
// during the double video pays the single gift at the next start.
#include <optional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/WallClock.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

namespace screens {

inline constexpr const char* kDailyLastDoyKey = "DR_LastDOY";
inline constexpr const char* kDailyLastYearKey = "DR_LastYear";
// The UTC offset (seconds) of the zone the stored day was counted in.
inline constexpr const char* kDailyLastOffsetKey = "DR_LastOffset";
inline constexpr const char* kDailyStreakKey = "DR_LastRewardDay";
// Coins won and not yet paid (0 or absent: none).
inline constexpr const char* kDailyOwedKey = "DR_GiftOwed";

class DailyGiftController : public engine::Component {
 public:
  static DailyGiftController* instance;

  std::optional<sdk::LocalDateTime> currentDate;
  bool isRewardedAdLoaded = false;
  int credittoadd = 0;

  engine::GameObject* DailyGiftPanel = nullptr;  // with child "BG"
  engine::GameObject* Buttons[3] = {nullptr, nullptr, nullptr};  // each with child "kapak"
  engine::GameObject* CollectButton = nullptr;
  engine::GameObject* DoubleCollectButton = nullptr;
  engine::GameObject* CoinImagBig = nullptr;  // with child "isik"
  engine::Text* picktext = nullptr;
  engine::Text* CongText = nullptr;
  engine::Text* coincountText = nullptr;
  engine::Text* DoublecoincountText = nullptr;
  // The small panel that says when the next gift comes, with its countdown.
  engine::GameObject* NextGiftPanel = nullptr;
  engine::Text* NextGiftCountdown = nullptr;
  // Its "Your next gift comes in" line, and what it says instead while the
  // date is unknown (the gift needs the date from the internet).
  engine::GameObject* NextGiftLine = nullptr;
  engine::GameObject* OfflineText = nullptr;

  const char* TypeName() const override { return "DailyGiftController"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  engine::Routine CheckDailyGiftCR();
  void SelectDailyGift(int index);
  void Collect();
  void OnDailyGiftWatch2XButtonClicked();
  void CloseDailyGiftPanel();
  // The welcome screen's daily button: today's gift while it is still to be
  // taken, otherwise the time until the next one.
  void OnDailyButton();
  void CloseNextGiftPanel();

  // ---- state, for the automation ----
  bool giftPending() const { return pending_; }
  bool panelOpen() const { return panelOpen_; }
  bool selected() const { return selected_; }
  bool paying() const { return paying_; }
  int lastPaid() const { return lastPaid_; }
  // Seconds until the next trusted day (nothing while the date is unknown).
  std::optional<long long> SecondsToNextDay() const;

 private:
  void OpenPanel();
  engine::Routine SelectRoutine(int index);
  void Pay(int coins);
  void SetEnabled(engine::GameObject* button, bool on);
  bool pending_ = false;
  bool panelOpen_ = false;
  bool selected_ = false;
  bool paying_ = false;
  int lastPaid_ = 0;
  engine::Event<>::Id adLoadedHandler_ = 0;
  engine::GameObject* selectedButton_ = nullptr;
};

}  // namespace screens
