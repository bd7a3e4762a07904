/*
 * Plays an app store in-process: prices come from a JSON catalogue, and purchases are kept in a
 * file in the data folder. All calls share one StoreState, and reports to the listener go through
 * the thread dispatcher. Configure has to come before Initialize, whose queued action loads
 * catalogue and purchases and then repeats unconfirmed deliveries. A purchase is recorded as
 * pending, saved, and handed to the listener; it leaves the pending list when the listener answers
 * Complete or the game confirms it later. Confirmed non-consumables become owned, and those are
 * what a restore delivers again.
 */
#include "platform/sdk/LocalStore.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "util/ThreadDispatcher.h"

namespace sdk {

namespace {

struct CatalogueEntry {
  std::string title;
  std::string priceString;
  double price = 0;
  std::string currency;
};

// A delivery that was recorded but not confirmed yet. The transaction text identifies it, so the
// same product may be pending several times.
struct Pending {
  std::string transaction;
  std::string product;
};

// pending, owned and nextTransaction are what the purchases file holds; the rest lives only as
// long as the process or until Reset. purchaseInProgress covers just the time in which the
// confirmer is waiting for an answer.
struct StoreState {
  std::filesystem::path dataFolder;
  IStoreListener* listener = nullptr;
  bool initialized = false;
  std::vector<ProductDefinition> registered;
  std::map<std::string, CatalogueEntry> catalogue;
  std::vector<Pending> pending;
  std::vector<std::string> owned;
  // Saved with the purchases so that numbering continues in the next run and a new transaction
  // does not reuse the text of an old one.
  long long nextTransaction = 1;
  PurchaseConfirmer confirmer;
  std::optional<InitializationFailureReason> forcedInit;
  LocalStore::NextPurchase next = LocalStore::NextPurchase::Ask;
  PurchaseFailureReason nextReason = PurchaseFailureReason::Unknown;
  bool purchaseInProgress = false;
};

StoreState& S() {
  static StoreState s;
  return s;
}

// Takes the action by value and moves it on, so callers must capture what they need by value;
// their locals are gone when it runs.
void Later(std::function<void()> action) { orvel::utilities::ThreadDispatcher::AddAction(std::move(action)); }

// Always two decimals with a point: 1.5 gives "$1.50" for USD or an empty currency, "€1.50" for
// EUR and "GBP 1.50" for GBP.
std::string FormatPrice(double price, const std::string& currency) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", price);
  if (currency == "USD" || currency.empty()) return std::string("$") + buf;
  if (currency == "EUR") return std::string("€") + buf;
  return currency + " " + buf;
}

// Reads the catalogue: the data folder's copy when it is usable, else the
// one shipped with the game.
void LoadCatalogue() {
  StoreState& s = S();
  s.catalogue.clear();
  std::optional<std::string> text;
  std::string label = LocalStore::kCatalogueAsset;
  if (!s.dataFolder.empty()) {
    const auto file = s.dataFolder / LocalStore::kCatalogueOverride;
    if (std::filesystem::is_regular_file(file)) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream b;
      b << in.rdbuf();
      text = b.str();
      label = file.string();
    }
  }
  // False means the text is no catalogue at all, which brings in the shipped one. Single bad
  // entries are only skipped, so a data-folder file with an empty products array still counts as
  // usable and leaves the catalogue empty.
  auto parse = [&](const std::string& t) -> bool {
    nlohmann::json doc = nlohmann::json::parse(t, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("products") || !doc["products"].is_array()) return false;
    const std::string currency = doc.value("currency", std::string("USD"));
    for (const auto& p : doc["products"]) {
      if (!p.is_object() || !p.contains("id") || !p["id"].is_string() || !p.contains("price") || !p["price"].is_number()) {
        engine::Log::Warning("Test store: " + label + ": a product without an id or a price is left out");
        continue;
      }
      const double price = p["price"].get<double>();
      if (!std::isfinite(price) || price < 0) {
        engine::Log::Warning("Test store: " + label + ": " + p["id"].get<std::string>() + " has no usable price");
        continue;
      }
      CatalogueEntry e;
      e.price = price;
      e.currency = currency;
      e.title = p.value("title", p["id"].get<std::string>());
      e.priceString = p.contains("priceString") && p["priceString"].is_string() ? p["priceString"].get<std::string>()
                                                                               : FormatPrice(price, currency);
      // When an id appears twice, the later entry replaces the earlier one.
      s.catalogue[p["id"].get<std::string>()] = e;
    }
    return true;
  };
  if (text && !parse(*text)) {
    engine::Log::Warning("Test store: " + label + " is not a catalogue; the shipped one is used");
    text.reset();
  }
  if (!text) {
    s.catalogue.clear();
    const auto shipped = engine::Resources::LoadText(LocalStore::kCatalogueAsset);
    if (!shipped || !parse(*shipped)) engine::Log::Error("Test store: no usable catalogue");
  }
}

// An empty path means that no data folder is set; loading and saving then do nothing, and
// purchases live in memory only.
std::filesystem::path PurchasesFile() {
  const auto& f = S().dataFolder;
  return f.empty() ? std::filesystem::path{} : f / LocalStore::kPurchasesFile;
}

// Replaces the lists in memory with those of the file. Entries of the wrong shape are skipped one
// by one, so one bad entry does not cost the others.
void LoadPurchases() {
  StoreState& s = S();
  s.pending.clear();
  s.owned.clear();
  const auto file = PurchasesFile();
  if (file.empty() || !std::filesystem::exists(file)) return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(b.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Kept aside rather than overwritten: it may hold a paid delivery.
    std::error_code ec;
    auto aside = file;
    aside += ".damaged";
    std::filesystem::rename(file, aside, ec);
    engine::Log::Warning("Test store: " + file.string() + " is damaged; set aside as " + aside.string());
    return;
  }
  if (doc.contains("pending") && doc["pending"].is_array()) {
    for (const auto& p : doc["pending"]) {
      if (p.is_object() && p.contains("transaction") && p["transaction"].is_string() && p.contains("product") &&
          p["product"].is_string()) {
        s.pending.push_back({p["transaction"].get<std::string>(), p["product"].get<std::string>()});
      }
    }
  }
  if (doc.contains("owned") && doc["owned"].is_array()) {
    for (const auto& o : doc["owned"]) {
      if (o.is_string()) s.owned.push_back(o.get<std::string>());
    }
  }
  if (doc.contains("nextTransaction") && doc["nextTransaction"].is_number_integer()) {
    // The counter is kept at 1 or above: a stored -5 becomes 1. When the file has no whole number
    // here, the current value stays.
    s.nextTransaction = std::max<long long>(1, doc["nextTransaction"].get<long long>());
  }
}

// Writes the whole state to a temporary file and renames it over the old one, so a crash leaves
// either the old or the new contents. On failure it returns false and the lists in memory keep
// their changes.
bool SavePurchases() {
  StoreState& s = S();
  const auto file = PurchasesFile();
  if (file.empty()) return true;
  nlohmann::json doc;
  doc["pending"] = nlohmann::json::array();
  for (const auto& p : s.pending) doc["pending"].push_back({{"transaction", p.transaction}, {"product", p.product}});
  doc["owned"] = s.owned;
  doc["nextTransaction"] = s.nextTransaction;
  auto tmp = file;
  // The process id keeps two running copies of the game from writing to the same temporary file.
  tmp += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
      engine::Log::Error("Test store: cannot write " + tmp.string());
      return false;
    }
    const std::string text = doc.dump(1);
    // The data is forced to disk before the rename; otherwise a power cut could leave the final
    // name on a file whose contents were not written.
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                    ::fsync(::fileno(f)) == 0;
    std::fclose(f);
    if (!ok) {
      engine::Log::Error("Test store: cannot write " + tmp.string());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    engine::Log::Error("Test store: cannot replace " + file.string() + ": " + ec.message());
    return false;
  }
  return true;
}

// The pointer leads into the registered list, so it holds only until Initialize replaces that list
// or Reset clears it.
const ProductDefinition* Registered(const std::string& id) {
  for (const auto& d : S().registered) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Availability and price are filled in only for an id found in the catalogue; InitiatePurchase
// relies on this to turn down a product that is registered but has no price.
Product MakeProduct(const ProductDefinition& d) {
  Product p;
  p.definition = d;
  auto it = S().catalogue.find(d.id);
  if (it != S().catalogue.end()) {
    p.title = it->second.title;
    p.localizedPriceString = it->second.priceString;
    p.localizedPrice = it->second.price;
    p.isoCurrencyCode = it->second.currency;
    p.availableToPurchase = true;
  }
  return p;
}

// Carries just the id, so that a failed purchase or an old delivery can still be reported for a
// product that is not registered.
Product UnknownProduct(const std::string& id) {
  Product p;
  p.definition.id = id;
  p.definition.storeSpecificId = id;
  return p;
}

// Hands one recorded delivery to the game; confirmed at once on Complete.
void DeliverRecorded(const Pending& delivery) {
  StoreState& s = S();
  const ProductDefinition* d = Registered(delivery.product);
  if (!s.listener) return;
  Product p = d ? MakeProduct(*d) : UnknownProduct(delivery.product);
  p.transactionID = delivery.transaction;
  if (s.listener->ProcessPurchase(p) == PurchaseProcessingResult::Complete) LocalStore::ConfirmPendingPurchase(p);
}

// Records a delivery first (so a kill cannot lose it), then hands it over.
void RecordAndDeliver(const std::string& productId) {
  StoreState& s = S();
  // The counter moves on before the save, so the file holds the next free number: with 7 the
  // delivery becomes "T7" and 8 is stored.
  Pending delivery{"T" + std::to_string(s.nextTransaction++), productId};
  s.pending.push_back(delivery);
  SavePurchases();
  DeliverRecorded(delivery);
}

}  // namespace

const char* InitializationFailureReasonName(InitializationFailureReason r) {
  switch (r) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  return "PurchasingUnavailable";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason r) {
  switch (r) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

std::optional<InitializationFailureReason> InitializationFailureReasonFromName(const std::string& name) {
  for (auto r : {InitializationFailureReason::PurchasingUnavailable, InitializationFailureReason::NoProductsAvailable,
                 InitializationFailureReason::AppNotKnown}) {
    if (name == InitializationFailureReasonName(r)) return r;
  }
  return std::nullopt;
}

std::optional<PurchaseFailureReason> PurchaseFailureReasonFromName(const std::string& name) {
  // Walks the values from 0 up to Unknown, so Unknown has to stay the last enumerator and the
  // values must have no gaps; a reason placed after it would not be found.
  for (int i = 0; i <= static_cast<int>(PurchaseFailureReason::Unknown); ++i) {
    const auto r = static_cast<PurchaseFailureReason>(i);
    if (name == PurchaseFailureReasonName(r)) return r;
  }
  return std::nullopt;
}

// Only remembers the folder; its files are read later, in the action queued by Initialize.
void LocalStore::Configure(const std::filesystem::path& dataFolder) { S().dataFolder = dataFolder; }

// Forgets the listener, the confirmer and all lists but keeps the folder. The purchases file is
// not touched, so the next Initialize reads it again.
void LocalStore::Reset() {
  const auto folder = S().dataFolder;
  S() = StoreState{};
  S().dataFolder = folder;
}

void LocalStore::Initialize(const std::vector<ProductDefinition>& products, IStoreListener* listener) {
  StoreState& s = S();
  s.listener = listener;
  s.registered = products;
  // Taken out as it is read, so a forced failure applies to one call and a retry goes the normal
  // way.
  const auto forced = std::exchange(s.forcedInit, std::nullopt);
  Later([forced] {
    StoreState& st = S();
    // The listener is looked up when the action runs, so a Reset in between silences the report.
    if (!st.listener) return;
    if (forced) {
      st.listener->OnInitializeFailed(*forced, "the test store was told to fail");
      return;
    }
    LoadCatalogue();
    bool any = false;
    // One registered product with a price is enough to start; the others are still listed, but
    // cannot be bought.
    for (const auto& d : st.registered) any |= st.catalogue.count(d.id) > 0;
    if (!any) {
      st.listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                      "no registered product is in the catalogue");
      return;
    }
    LoadPurchases();
    // Set before the listener is told, because Products and WithID return nothing until then and
    // the listener may call them from OnInitialized.
    st.initialized = true;
    st.listener->OnInitialized();
    // Deliveries the game did not confirm in an earlier run come again.
    const std::vector<Pending> again = st.pending;
    // Goes through a copy, since a delivery answered with Complete is erased from st.pending
    // during the loop.
    for (const Pending& p : again) {
      engine::Log::Info("Test store: delivering again " + p.product + " (" + p.transaction + ")");
      DeliverRecorded(p);
    }
  });
}

bool LocalStore::IsInitialized() { return S().initialized; }

// Keeps the order of registration and includes products that the catalogue does not price.
std::vector<Product> LocalStore::Products() {
  std::vector<Product> all;
  if (!S().initialized) return all;
  for (const auto& d : S().registered) all.push_back(MakeProduct(d));
  return all;
}

std::optional<Product> LocalStore::WithID(const std::string& id) {
  if (!S().initialized) return std::nullopt;
  const ProductDefinition* d = Registered(id);
  if (!d) return std::nullopt;
  return MakeProduct(*d);
}

// Checks run in a fixed order: store ready, product purchasable, no card open. Every refusal
// reaches the listener through the dispatcher, not from inside this call. After that a preset
// outcome or the player's answer decides.
void LocalStore::InitiatePurchase(const std::string& id) {
  StoreState& s = S();
  const auto product = WithID(id);
  Product p = product ? *product : UnknownProduct(id);
  auto fail = [p](PurchaseFailureReason reason) {
    Later([p, reason] {
      if (S().listener) S().listener->OnPurchaseFailed(p, reason);
    });
  };
  if (!s.initialized) return fail(PurchaseFailureReason::PurchasingUnavailable);
  if (!product || !product->availableToPurchase) return fail(PurchaseFailureReason::ProductUnavailable);
  if (s.purchaseInProgress) return fail(PurchaseFailureReason::ExistingPurchasePending);
  // Used up only here, after the checks, so an attempt refused above leaves the preset for the
  // next one. The reason is not cleared, but it counts only together with Fail.
  const NextPurchase next = std::exchange(s.next, NextPurchase::Ask);
  const PurchaseFailureReason reason = s.nextReason;
  switch (next) {
    case NextPurchase::Cancel: return fail(PurchaseFailureReason::UserCancelled);
    case NextPurchase::Fail: return fail(reason);
    // Goes straight to the delivery without asking the confirmer and without setting
    // purchaseInProgress.
    case NextPurchase::Buy:
      Later([id] { RecordAndDeliver(id); });
      return;
    case NextPurchase::Ask: break;
  }
  if (!s.confirmer) {
    // Nobody to ask: a purchase the player never saw is not made.
    engine::Log::Warning("Test store: no confirmation card; " + id + " is not bought");
    return fail(PurchaseFailureReason::PurchasingUnavailable);
  }
  // Set before the confirmer is called, because the confirmer may answer at once and the answer
  // clears it.
  s.purchaseInProgress = true;
  // Held by shared pointer so that all copies of the callback share it; a second answer, such as a
  // double click on the card, does nothing.
  auto answered = std::make_shared<bool>(false);
  s.confirmer(p, [p, answered](bool buy) {
    if (*answered) return;
    *answered = true;
    S().purchaseInProgress = false;
    Later([p, buy] {
      if (buy) {
        RecordAndDeliver(p.definition.id);
      } else if (S().listener) {
        S().listener->OnPurchaseFailed(p, PurchaseFailureReason::UserCancelled);
      }
    });
  });
}

// Finds the delivery by its transaction alone. An unknown transaction or a repeated confirmation
// removes nothing and returns before ownership or the file is touched.
void LocalStore::ConfirmPendingPurchase(const Product& product) {
  StoreState& s = S();
  const auto before = s.pending.size();
  std::erase_if(s.pending, [&](const Pending& p) { return p.transaction == product.transactionID; });
  if (s.pending.size() == before) return;
  const ProductDefinition* d = Registered(product.definition.id);
  // Consumables are not recorded as owned, so a restore does not bring them back. The search keeps
  // a restored product from being listed twice.
  if (d && d->type == ProductType::NonConsumable &&
      std::find(s.owned.begin(), s.owned.end(), d->id) == s.owned.end()) {
    s.owned.push_back(d->id);
  }
  // One save covers both changes, so the file does not show a product as neither pending nor owned
  // in between.
  SavePurchases();
}

// Delivers each owned product again under a new transaction from the shared counter: with the
// counter at 5 and two products owned they become "R5" and "R6", and 7 is next. The callback gets
// false only when the store is not initialized; owning nothing still counts as success.
void LocalStore::RestoreTransactions(std::function<void(bool)> done) {
  Later([done = std::move(done)] {
    StoreState& s = S();
    if (!s.initialized) {
      if (done) done(false);
      return;
    }
    // Copied because the listener runs inside the loop and a confirmation there may add to
    // s.owned.
    const std::vector<std::string> owned = s.owned;
    for (const std::string& id : owned) {
      Pending again{"R" + std::to_string(s.nextTransaction++), id};
      s.pending.push_back(again);
      // Saved before the hand-over, so a restore that is cut short is delivered again by the next
      // Initialize.
      SavePurchases();
      DeliverRecorded(again);
    }
    if (done) done(true);
  });
}

void LocalStore::SetConfirmer(PurchaseConfirmer confirmer) { S().confirmer = std::move(confirmer); }

// Passing nullopt withdraws a failure that was set and not used yet.
void LocalStore::ForceInitialization(std::optional<InitializationFailureReason> failure) { S().forcedInit = failure; }

void LocalStore::SetNextPurchase(NextPurchase what, PurchaseFailureReason reason) {
  S().next = what;
  S().nextReason = reason;
}

// Makes a delivery that no purchase call asked for. The confirmer, the preset outcome and an open
// card play no part; true means the delivery was queued, not that the game has received it.
bool LocalStore::Deliver(const std::string& id) {
  if (!S().initialized || !Registered(id) || !S().catalogue.count(id)) return false;
  Later([id] { RecordAndDeliver(id); });
  return true;
}

// One entry for each pending transaction, so a product id can appear more than once.
std::vector<std::string> LocalStore::PendingProducts() {
  std::vector<std::string> ids;
  for (const auto& p : S().pending) ids.push_back(p.product);
  return ids;
}

std::vector<std::string> LocalStore::OwnedProducts() { return S().owned; }

}  // namespace sdk
