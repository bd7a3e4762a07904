#pragma once
// In-app purchases: registers the product catalogue with the store, reads
// each product's localized price for the shop's labels, starts a purchase
// when a buy control is pressed, and hands every delivered purchase to the
// shop's grant operations.
//
// A delivery is granted once: the store's transaction id is remembered in the
// preference store in the same save as the coins it pays, so a delivery that
// the store repeats (after a kill before it heard the confirmation) is
// confirmed again without paying twice. A delivery that cannot be granted yet
// (the shop or the progress store is not up) is left pending with the store
// and granted, then confirmed, as soon as it can be.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/LocalStore.h"

namespace economy {

class IAPManager : public engine::Component, public sdk::IStoreListener {
 public:
  static IAPManager* instance;
  // Raised when the store has restored the player's purchases (the settings
  // panel the restore was asked from closes on it).
  static engine::Event<>& Restored();

  static constexpr const char* NO_ADS = "com.tallfern.glyphtrek.noads";
  static constexpr const char* COIN_PACK1 = "com.tallfern.glyphtrek.coinpack1";
  static constexpr const char* COIN_PACK2 = "com.tallfern.glyphtrek.coinpack2";
  static constexpr const char* COIN_PACK3 = "com.tallfern.glyphtrek.coinpack3";
  static constexpr const char* COIN_PACK4 = "com.tallfern.glyphtrek.coinpack4";
  static constexpr const char* COIN_PACK5 = "com.tallfern.glyphtrek.coinpack5";
  static constexpr const char* COIN_PACK6 = "com.tallfern.glyphtrek.coinpack6";
  static constexpr const char* STARTER_BUNDLE = "com.tallfern.glyphtrek.starterbundle";
  static constexpr const char* SUPER_BUNDLE = "com.tallfern.glyphtrek.superbundle";
  static constexpr const char* HUGE_BUNDLE = "com.tallfern.glyphtrek.hugebundle";
  static constexpr const char* MEGA_BUNDLE = "com.tallfern.glyphtrek.megabundle";
  static constexpr const char* PLAY_PASS = "com.tallfern.glyphtrek.playpass.pack1";
  // Transaction ids already granted (plain store key, "," joined).
  static constexpr const char* kGrantedKey = "com.tallfern.store.granted";

  // The catalogue in the order it is registered.
  static const std::vector<sdk::ProductDefinition>& Catalogue();

  // Price texts of the shop items (empty until the store is ready).
  std::string NoadsPrice, CoinGroup1Price, CoinGroup2Price, CoinGroup3Price, CoinGroup4Price, CoinGroup5Price,
      CoinGroup6Price, StarterBundlePrice, DailyBundlePrice, WeeklyBundlePrice, SuperBundlePrice;
  float CoinGroup1Pricefloat = 0, CoinGroup2Pricefloat = 0, CoinGroup3Pricefloat = 0, CoinGroup4Pricefloat = 0,
        CoinGroup5Pricefloat = 0, CoinGroup6Pricefloat = 0;
  const std::string& CoinGroupPrice(int group) const;
  float CoinGroupPricefloat(int group) const;

  const char* TypeName() const override { return "IAPManager"; }
  void Awake() override;
  void Start() override;
  void Update() override;  // grants deliveries that had to wait
  void OnDestroy() override;

  bool IsInitialized() const;
  void InitializePurchasing();

  void BuyCoin(int coinGroup);
  void BuyBundle(int bundleNo);
  void RemoveAds();
  void BuyProductID(const std::string& productId);
  void RestorePurchases();

  // ---- store listener ----
  void OnInitialized() override;
  void OnInitializeFailed(sdk::InitializationFailureReason reason, const std::string& message) override;
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::Product& product) override;
  void OnPurchaseFailed(const sdk::Product& product, sdk::PurchaseFailureReason reason) override;

  // Deliveries waiting for their grant.
  std::size_t PendingGrants() const { return waiting_.size(); }

 private:
  engine::Routine StartUp();
  // Grants by product id; false when the grant cannot be applied now.
  static bool CanGrantNow();
  static void Grant(const std::string& id);
  static bool AlreadyGranted(const std::string& transaction);
  static void RememberGranted(const std::string& transaction);
  // Writes the preference store at once; false (logged) when it failed.
  static bool GrantIsOnDisk(const sdk::Product& product);
  bool initialized_ = false;
  bool initializing_ = false;
  std::deque<sdk::Product> waiting_;
};

// The spinner shown over the shop while a purchase is in progress.
class IAPLoadingPanel : public engine::Component {
 public:
  static IAPLoadingPanel* instance;
  engine::GameObject* spinner = nullptr;  // the overlay is its parent
  const char* TypeName() const override { return "IAPLoadingPanel"; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Open();
  void Close();
  bool IsOpen() const;
};

}  // namespace economy
