#pragma once
// The app store of the desktop game: a local test store behind the interface
// a phone's store-purchasing package offers (initialise with a catalogue and
// a listener, products with their localized prices, purchase, confirm a
// pending purchase, restore). No money moves: a purchase asks the player on a
// plain "test store" card and, on Buy, delivers the product.
//
// - The catalogue (ids, titles, prices) is "Config/store_catalogue.json" of
//   the assets, or "store_catalogue.json" in the data folder when present.
//   Products the game registers but the catalogue lacks are unavailable.
// - Deliveries not yet confirmed by the game, and the non-consumables owned,
//   are kept in "store_purchases.json" in the data folder (written to a
//   temporary file and renamed, so a kill never tears it). A damaged file is
//   set aside, never written over, and every delivery still readable in it
//   is delivered. Transaction ids never repeat within an install, even when
//   the file is lost. An owned non-consumable is not sold again. After the next
//   initialisation every unconfirmed delivery is delivered again, as a real
//   store does; Restore delivers the owned non-consumables again.
// - The automation decides the outcome of the initialisation and of the next
//   purchase, and can make the store deliver a product by itself.
//
// Every listener call arrives on the main thread, in the frame's main-thread
// phase (through ThreadDispatcher), never inside the call that caused it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class ProductType { Consumable, NonConsumable, Subscription };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };

const char* InitializationFailureReasonName(InitializationFailureReason r);
const char* PurchaseFailureReasonName(PurchaseFailureReason r);
std::optional<InitializationFailureReason> InitializationFailureReasonFromName(const std::string& name);
std::optional<PurchaseFailureReason> PurchaseFailureReasonFromName(const std::string& name);

struct ProductDefinition {
  std::string id;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
};

struct Product {
  ProductDefinition definition;
  std::string title;
  std::string localizedPriceString;  // shown as is ("$0.99")
  double localizedPrice = 0;         // the same price as a number
  std::string isoCurrencyCode;
  bool availableToPurchase = false;
  std::string transactionID;  // set on a delivery
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized() = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
  // Complete: the store forgets the delivery. Pending: it keeps it until
  // ConfirmPendingPurchase, and delivers it again at the next start.
  virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

// Shows the player the purchase and calls `answer` once with Buy (true) or
// Cancel (false).
using PurchaseConfirmer = std::function<void(const Product& product, std::function<void(bool buy)> answer)>;

class LocalStore {
 public:
  static constexpr const char* kCatalogueAsset = "Config/store_catalogue.json";
  static constexpr const char* kCatalogueOverride = "store_catalogue.json";
  static constexpr const char* kPurchasesFile = "store_purchases.json";

  // The data folder (catalogue override, purchases file). Set before
  // Initialize.
  static void Configure(const std::filesystem::path& dataFolder);
  // A fresh process: not initialised, no listener, no forced outcomes.
  static void Reset();

  static void Initialize(const std::vector<ProductDefinition>& products, IStoreListener* listener);
  // The listener is going away (its scene ends): nothing is called on it any
  // more, and actions queued for it are dropped. Deliveries it had not
  // confirmed stay recorded and go to the next listener at its
  // initialisation.
  static void ForgetListener(const IStoreListener* listener);
  static bool IsInitialized();
  static std::vector<Product> Products();
  static std::optional<Product> WithID(const std::string& id);

  static void InitiatePurchase(const std::string& id);
  static void ConfirmPendingPurchase(const Product& product);
  // Delivers every owned non-consumable again; `done` tells whether the
  // restore ran.
  static void RestoreTransactions(std::function<void(bool)> done);

  static void SetConfirmer(PurchaseConfirmer confirmer);

  // ---- the automation ----
  // The outcome of the next Initialize (nothing: success).
  static void ForceInitialization(std::optional<InitializationFailureReason> failure);
  enum class NextPurchase { Ask, Buy, Cancel, Fail };
  static void SetNextPurchase(NextPurchase what, PurchaseFailureReason reason = PurchaseFailureReason::Unknown);
  // The store delivers a product by itself (a purchase made on another
  // device, a restore, a delivery the store retries). False when the id is
  // not in the catalogue.
  static bool Deliver(const std::string& id);
  // Deliveries waiting for the game's confirmation (product ids).
  static std::vector<std::string> PendingProducts();
  static std::vector<std::string> OwnedProducts();
};

}  // namespace sdk
