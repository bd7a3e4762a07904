/*
 * Connects the store to the shop: it registers the products, copies their prices into fields for
 * the labels, starts purchases and pays out what the store delivers. Start-up runs from Start
 * through StartUp and InitializePurchasing to OnInitialized, and until then purchases and restores
 * are refused. A delivery enters at ProcessPurchase, which either pays through Grant or parks it
 * in waiting_ for Update to pay later. Both paths keep one order: remember the transaction id,
 * grant, save to disk, and only then tell the store it is done.
 */
#include "economy/IAPManager.h"

#include <algorithm>
#include <sstream>

#include "ads/AppOpenAdManager.h"
#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"

namespace economy {

IAPManager* IAPManager::instance = nullptr;
IAPLoadingPanel* IAPLoadingPanel::instance = nullptr;

namespace {

using engine::Log;

void CloseOverlay() {
  if (auto* p = IAPLoadingPanel::instance) p->Close();
}

// Empty items are dropped, so "a,,b" gives a and b, and an empty text gives an empty list.
std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

}  // namespace

// Product id and store id are the same text here. Each id sold also needs a branch in Grant, and
// one in OnInitialized if a label shows its price.
const std::vector<sdk::ProductDefinition>& IAPManager::Catalogue() {
  using sdk::ProductType;
  static const std::vector<sdk::ProductDefinition> catalogue = {
      {NO_ADS, NO_ADS, ProductType::NonConsumable},
      {COIN_PACK1, COIN_PACK1, ProductType::Consumable},
      {COIN_PACK2, COIN_PACK2, ProductType::Consumable},
      {COIN_PACK3, COIN_PACK3, ProductType::Consumable},
      {COIN_PACK4, COIN_PACK4, ProductType::Consumable},
      {COIN_PACK5, COIN_PACK5, ProductType::Consumable},
      {COIN_PACK6, COIN_PACK6, ProductType::Consumable},
      {STARTER_BUNDLE, STARTER_BUNDLE, ProductType::Consumable},
      {SUPER_BUNDLE, SUPER_BUNDLE, ProductType::Consumable},
      {HUGE_BUNDLE, HUGE_BUNDLE, ProductType::Consumable},
      {MEGA_BUNDLE, MEGA_BUNDLE, ProductType::Consumable},
      {PLAY_PASS, PLAY_PASS, ProductType::Consumable},
  };
  return catalogue;
}

// The result is a reference, so an unknown group has to return a static empty string; a temporary
// would be gone before the caller reads it.
const std::string& IAPManager::CoinGroupPrice(int group) const {
  static const std::string none;
  switch (group) {
    case 1: return CoinGroup1Price;
    case 2: return CoinGroup2Price;
    case 3: return CoinGroup3Price;
    case 4: return CoinGroup4Price;
    case 5: return CoinGroup5Price;
    case 6: return CoinGroup6Price;
    default: return none;
  }
}

// 0 means no price is known, for an unknown group as well as before the store has answered;
// ShopController::BonusLabel shows no bonus for it.
float IAPManager::CoinGroupPricefloat(int group) const {
  switch (group) {
    case 1: return CoinGroup1Pricefloat;
    case 2: return CoinGroup2Pricefloat;
    case 3: return CoinGroup3Pricefloat;
    case 4: return CoinGroup4Pricefloat;
    case 5: return CoinGroup5Pricefloat;
    case 6: return CoinGroup6Pricefloat;
    default: return 0;
  }
}

void IAPManager::Awake() {
  // Only the first manager takes the role; a later one destroys its own object and leaves
  // `instance` alone.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void IAPManager::OnDestroy() {
  // The store keeps what it has not been able to hand over for the manager
  // of the next scene.
  sdk::LocalStore::ForgetListener(this);
  // A duplicate being destroyed must not clear the pointer to the manager that is in use.
  if (instance != this) return;
  instance = nullptr;
}

void IAPManager::Start() {
  if (instance == this) StartCoroutine(StartUp());
}

engine::Routine IAPManager::StartUp() {
  // The engine's services need no start-up on the desktop ("production").
  co_await engine::NextFrame();
  // Checked after the wait, because InitializePurchasing is public and may have been called during
  // that frame.
  if (!initialized_ && !initializing_) {
    Log::Info("initialize inapp ....");
    InitializePurchasing();
  }
}

// Both sides must agree: this manager has received OnInitialized, and the store itself still
// reports ready.
bool IAPManager::IsInitialized() const { return initialized_ && sdk::LocalStore::IsInitialized(); }

void IAPManager::InitializePurchasing() {
  if (IsInitialized() || initializing_) return;
  // Set before the call: if the store answers inside Initialize, the callback clears the flag, and
  // setting it afterwards would leave it stuck and block later attempts.
  initializing_ = true;
  sdk::LocalStore::Initialize(Catalogue(), this);
}

void IAPManager::OnInitialized() {
  initializing_ = false;
  initialized_ = true;
  Log::Info("===================OnInitialized: PASS");
  // The bundle ids and the shop's names are offset: SUPER_BUNDLE fills the daily price,
  // HUGE_BUNDLE the weekly and MEGA_BUNDLE the super one. BuyBundle and Grant number them 2, 3 and
  // 4 in the same order, so a change in one place must be made in all three.
  for (const sdk::Product& p : sdk::LocalStore::Products()) {
    const std::string& id = p.definition.id;
    const std::string& price = p.localizedPriceString;
    const float number = static_cast<float>(p.localizedPrice);
    if (id == NO_ADS) {
      NoadsPrice = price;
    } else if (id == COIN_PACK1) {
      CoinGroup1Price = price, CoinGroup1Pricefloat = number;
    } else if (id == COIN_PACK2) {
      CoinGroup2Price = price, CoinGroup2Pricefloat = number;
    } else if (id == COIN_PACK3) {
      CoinGroup3Price = price, CoinGroup3Pricefloat = number;
    } else if (id == COIN_PACK4) {
      CoinGroup4Price = price, CoinGroup4Pricefloat = number;
    } else if (id == COIN_PACK5) {
      CoinGroup5Price = price, CoinGroup5Pricefloat = number;
    } else if (id == COIN_PACK6) {
      CoinGroup6Price = price, CoinGroup6Pricefloat = number;
    } else if (id == STARTER_BUNDLE) {
      StarterBundlePrice = price;
    } else if (id == SUPER_BUNDLE) {
      DailyBundlePrice = price;
    } else if (id == HUGE_BUNDLE) {
      WeeklyBundlePrice = price;
    } else if (id == MEGA_BUNDLE) {
      SuperBundlePrice = price;
    }
  }
}

void IAPManager::OnInitializeFailed(sdk::InitializationFailureReason reason, const std::string& message) {
  // Clearing this lets a later InitializePurchasing try again; until one succeeds, purchases stay
  // refused.
  initializing_ = false;
  Log::Info(std::string("OnInitializeFailed InitializationFailureReason:") + sdk::InitializationFailureReasonName(reason) +
            (message.empty() ? "" : " " + message));
}

// Groups count from 1, as in CoinGroupPrice, so group 3 is packs[2], COIN_PACK3. An invalid group
// still closes the overlay, since no store callback will follow to do it.
void IAPManager::BuyCoin(int coinGroup) {
  static const char* const packs[] = {COIN_PACK1, COIN_PACK2, COIN_PACK3, COIN_PACK4, COIN_PACK5, COIN_PACK6};
  if (coinGroup < 1 || coinGroup > 6) {
    Log::Info("Invalid group number");
    CloseOverlay();
    return;
  }
  BuyProductID(packs[coinGroup - 1]);
}

void IAPManager::BuyBundle(int bundleNo) {
  static const char* const bundles[] = {STARTER_BUNDLE, SUPER_BUNDLE, HUGE_BUNDLE, MEGA_BUNDLE};
  if (bundleNo < 1 || bundleNo > 4) {
    Log::Info("Invalid group number");
    CloseOverlay();
    return;
  }
  BuyProductID(bundles[bundleNo - 1]);
}

void IAPManager::RemoveAds() { BuyProductID(NO_ADS); }

// Only starts a purchase; the outcome comes through ProcessPurchase or OnPurchaseFailed. Each
// early exit closes the overlay itself, because neither callback will run for it.
void IAPManager::BuyProductID(const std::string& productId) {
  Log::Info("BuyProductID :" + productId);
  if (!IsInitialized()) {
    Log::Info("BuyProductID FAIL. Not initialized.");
    CloseOverlay();  // no purchase starts, so nothing would ever close it
    return;
  }
  // Coming back from the store's purchase screen shows no app-open ad.
  ads::AppOpenAdManager::SetSafeExit(0);
  Log::Info("initialized and going to buying");
  const auto product = sdk::LocalStore::WithID(productId);
  if (!product || !product->availableToPurchase) {
    Log::Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    // No store screen opened: the next return is not one the player chose.
    ads::AppOpenAdManager::SetIsSafeExit(false);
    CloseOverlay();
    return;
  }
  Log::Info("Purchasing product asychronously: '" + productId + "'");
  sdk::LocalStore::InitiatePurchase(productId);
}

engine::Event<>& IAPManager::Restored() {
  static engine::Event<> restored;
  return restored;
}

void IAPManager::RestorePurchases() {
  if (!IsInitialized()) {
    Log::Info("RestorePurchases FAIL. Not initialized.");
    return;
  }
  // The desktop's test store restores like the phone stores that support it.
  Log::Info("RestorePurchases started ...");
  sdk::LocalStore::RestoreTransactions([](bool result) {
    Log::Info(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
              ". If no further messages, no purchases available to restore.");
    // Raised only on success, so a failed restore leaves listeners such as the settings panel
    // untouched.
    if (result) Restored().Invoke();
  });
}

// Grant uses the shop without a null check, and coins are credited to the progress store, so both
// must exist first.
bool IAPManager::CanGrantNow() {
  return ShopController::instance != nullptr && progress::GameDataController::instance != nullptr;
}

// Exact match against the remembered ids; an empty id never counts as granted.
bool IAPManager::AlreadyGranted(const std::string& transaction) {
  if (transaction.empty()) return false;
  const auto granted = SplitComma(engine::PlayerPrefs::GetString(kGrantedKey, ""));
  return std::find(granted.begin(), granted.end(), transaction) != granted.end();
}

void IAPManager::RememberGranted(const std::string& transaction) {
  if (transaction.empty()) return;
  auto granted = SplitComma(engine::PlayerPrefs::GetString(kGrantedKey, ""));
  granted.push_back(transaction);
  // Only the recent ones can come again; keep the list short.
  if (granted.size() > 50) granted.erase(granted.begin(), granted.end() - 50);
  std::string joined;
  for (const auto& t : granted) joined += (joined.empty() ? "" : ",") + t;
  engine::PlayerPrefs::SetString(kGrantedKey, joined);
}

// Call only when CanGrantNow holds and after RememberGranted: it pays at once and does no
// duplicate check itself.
void IAPManager::Grant(const std::string& id) {
  auto* shop = ShopController::instance;
  if (id == NO_ADS) {
    shop->RemoveAdsSuccess();
  } else if (id == COIN_PACK1) {
    shop->BuyCoinSucces(1);
  } else if (id == COIN_PACK2) {
    shop->BuyCoinSucces(2);
  } else if (id == COIN_PACK3) {
    shop->BuyCoinSucces(3);
  } else if (id == COIN_PACK4) {
    shop->BuyCoinSucces(4);
  } else if (id == COIN_PACK5) {
    shop->BuyCoinSucces(5);
  } else if (id == COIN_PACK6) {
    shop->BuyCoinSucces(6);
  } else if (id == STARTER_BUNDLE) {
    shop->BuyBundleSucces(1);
  } else if (id == SUPER_BUNDLE) {
    shop->BuyBundleSucces(2);
  } else if (id == HUGE_BUNDLE) {
    shop->BuyBundleSucces(3);
  } else if (id == MEGA_BUNDLE) {
    shop->BuyBundleSucces(4);
  } else if (id == PLAY_PASS) {
    progress::StaticGameDataController::IsPlayPassActive = true;
  } else {
    Log::Info("ProcessPurchase: FAIL. Unrecognized product: '" + id + "'");
  }
}

sdk::PurchaseProcessingResult IAPManager::ProcessPurchase(const sdk::Product& product) {
  const std::string& id = product.definition.id;
  Log::Info("==========PurchaseProcessingResult " + id);
  // Closed first so that no outcome below, paid, parked or repeated, leaves the spinner over the
  // shop.
  CloseOverlay();
  if (AlreadyGranted(product.transactionID)) {
    // Saved again before confirming: an earlier save may have failed, leaving the id remembered in
    // memory but not on disk.
    if (!GrantIsOnDisk(product)) return sdk::PurchaseProcessingResult::Pending;
    Log::Info("ProcessPurchase: " + id + " (" + product.transactionID + ") was granted before; confirmed again");
    return sdk::PurchaseProcessingResult::Complete;
  }
  if (!CanGrantNow()) {
    Log::Warning("ProcessPurchase: " + id + " waits for the shop; kept pending with the store");
    waiting_.push_back(product);
    return sdk::PurchaseProcessingResult::Pending;
  }
  // The transaction is remembered in the same save that stores the grant's
  // coins, so the two survive a kill together; the store hears Complete
  // only once that save is on disk.
  RememberGranted(product.transactionID);
  Grant(id);
  return GrantIsOnDisk(product) ? sdk::PurchaseProcessingResult::Complete : sdk::PurchaseProcessingResult::Pending;
}

bool IAPManager::GrantIsOnDisk(const sdk::Product& product) {
  // Written and synced now, not at the frame's end: the store forgets the
  // delivery as soon as it hears Complete, so a kill right after that must
  // find the grant in the file.
  if (engine::PlayerPrefs::Save() && engine::PlayerPrefs::Flush()) return true;
  Log::Error("ProcessPurchase: " + product.definition.id + " (" + product.transactionID +
             ") could not be stored; the store keeps it and delivers it again at the next start");
  return false;
}

void IAPManager::Update() {
  if (waiting_.empty() || !CanGrantNow()) return;
  while (!waiting_.empty()) {
    // Taken out of the queue before paying, so a delivery whose save fails is not met again on the
    // next turn and the loop ends.
    sdk::Product p = waiting_.front();
    waiting_.pop_front();
    // The same transaction can be queued twice if the store repeats it during the wait; the second
    // copy is confirmed without being paid.
    if (!AlreadyGranted(p.transactionID)) {
      RememberGranted(p.transactionID);
      Grant(p.definition.id);
    }
    if (!GrantIsOnDisk(p)) continue;  // left pending with the store
    Log::Info("ProcessPurchase: " + p.definition.id + " granted after waiting; confirmed");
    // ProcessPurchase answered Pending for this delivery, so the store needs this explicit
    // confirmation to consider it finished.
    sdk::LocalStore::ConfirmPendingPurchase(p);
  }
}

void IAPManager::OnPurchaseFailed(const sdk::Product& product, sdk::PurchaseFailureReason reason) {
  CloseOverlay();
  Log::Info("++++++++++++++OnPurchaseFailed: FAIL. Product: '" + product.definition.storeSpecificId +
            "', PurchaseFailureReason: " + sdk::PurchaseFailureReasonName(reason));
}

// ---- the loading overlay ----------------------------------------------------------

void IAPLoadingPanel::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void IAPLoadingPanel::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void IAPLoadingPanel::Update() {
  if (!spinner || !spinner->activeInHierarchy()) return;
  // One full turn a second, clockwise in the screen plane.
  spinner->transform().localEulerAngles.z -= 360.0f * engine::Time::deltaTime();
}

// Switches the parent, not the spinner, so that everything under the overlay appears with it;
// without a spinner or a parent nothing happens.
void IAPLoadingPanel::Open() {
  if (spinner && spinner->parent()) spinner->parent()->SetActive(true);
}

void IAPLoadingPanel::Close() {
  if (spinner && spinner->parent()) spinner->parent()->SetActive(false);
}

bool IAPLoadingPanel::IsOpen() const { return spinner && spinner->parent() && spinner->parent()->activeSelf(); }

}  // namespace economy
