/*
 * Plays an app store inside the process, with one shared state, a catalogue of prices and a file
 * of purchases. Initialize queues the work of loading both and reporting to the listener, which
 * then gets unconfirmed deliveries again. A purchase passes the checks and the player's card or a
 * preset answer, is written to the file as pending, and is handed to the listener in a later
 * main-thread step; confirming it removes the record and marks a non-consumable as owned.
 * Configure has to come before that first queued step, because without a data folder no purchase
 * is read or kept.
 */
#include "platform/sdk/LocalStore.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/engine/DataFile.h"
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

// A delivery the game has not confirmed yet. It stays in the file until ConfirmPendingPurchase, so
// it survives the end of the process.
struct Pending {
  std::string transaction;
  std::string product;
};

struct StoreState {
  std::filesystem::path dataFolder;
  IStoreListener* listener = nullptr;
  bool initialized = false;
  std::vector<ProductDefinition> registered;
  std::map<std::string, CatalogueEntry> catalogue;
  std::vector<Pending> pending;
  std::vector<std::string> owned;
  long long nextTransaction = 1;
  // Grows whenever the listener goes (the scene that held it ended) or the
  // store is reset: a queued action of an earlier generation is dropped, so
  // nothing calls a listener that is gone.
  unsigned generation = 0;
  PurchaseConfirmer confirmer;
  // Used up by the next Initialize.
  std::optional<InitializationFailureReason> forcedInit;
  // Used up by the next purchase that passes the checks.
  LocalStore::NextPurchase next = LocalStore::NextPurchase::Ask;
  PurchaseFailureReason nextReason = PurchaseFailureReason::Unknown;
  bool purchaseInProgress = false;
};

// Made on first use and never replaced as an object: Reset assigns into it, so a reference taken
// from here stays valid.
StoreState& TheStore() {
  static StoreState s;
  return s;
}

// Runs `action` in the frame's main-thread phase, unless the listener has
// gone or the store was reset by then.
void LaterUnlessReset(std::function<void()> action) {
  // The generation is copied when the action is queued and compared when it runs: queued at 3,
  // then ForgetListener makes it 4, and the action is dropped without a word.
  orvel::utilities::ThreadDispatcher::AddAction([generation = TheStore().generation, action = std::move(action)] {
    if (TheStore().generation == generation) action();
  });
}

// The largest files the store reads: a catalogue of a few dozen products and
// the deliveries of one player are a few kilobytes.
constexpr std::uintmax_t kMaxCatalogueBytes = 256u << 10;
constexpr std::uintmax_t kMaxPurchasesBytes = 1u << 20;
// The counter part of a transaction id wraps before it could overflow.
constexpr long long kMaxTransactionCounter = 1'000'000'000'000LL;

// A transaction id that no other delivery of this install had: the counter
// kept in the store's file and a random part, so that ids stay unique when
// the file is lost or set aside and the counter starts again.
std::string NewTransactionId(const char* prefix) {
  // Yields, for example, "T12-" and 16 hex digits, and moves the counter on to 13. The counter
  // changes only in memory here and reaches the file with the next SavePurchases.
  StoreState& s = TheStore();
  const long long n = s.nextTransaction;
  s.nextTransaction = n >= kMaxTransactionCounter ? 1 : n + 1;
  static std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
  char tail[24];
  std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(random()));
  return prefix + std::to_string(n) + "-" + tail;
}

// 4.5 becomes "$4.50" for USD or no currency, "€4.50" for EUR and "GBP 4.50" for GBP.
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
  StoreState& s = TheStore();
  s.catalogue.clear();
  std::optional<std::string> text;
  std::string label = LocalStore::kCatalogueAsset;
  if (!s.dataFolder.empty()) {
    const auto file = s.dataFolder / LocalStore::kCatalogueOverride;
    engine::DataFileRead read = engine::DataFile::Read(file, kMaxCatalogueBytes);
    // A refused file is moved out of the way; a missing one leaves the text empty without a
    // warning. Both lead to the shipped catalogue.
    if (read.status == engine::DataFileRead::Status::Refused) {
      engine::DataFile::SetAsideWithWarning(file, "Test store: the catalogue", read.why + "; the shipped one is used");
    } else if (read.status == engine::DataFileRead::Status::Read) {
      text = std::move(read.text);
      label = file.string();
    }
  }
  // Writes straight into the shared catalogue. It fails only when the text as a whole is no
  // catalogue; a bad product is skipped with a warning.
  auto parse = [&](const std::string& t) -> bool {
    std::string why;
    const std::optional<nlohmann::json> doc = engine::DataFile::ParseJson(t, why);
    if (!doc || !doc->is_object()) return false;
    const engine::DataFields top(*doc, "Test store: " + label);
    const nlohmann::json* products = top.Array("products");
    if (!products) return false;
    const std::string currency = top.Text("currency").value_or("USD");
    for (const auto& p : *products) {
      const engine::DataFields f(p, top.file());
      const auto id = f.Text("id");
      const auto price = f.Number("price", 0, 1e9);
      if (!id || !price) {
        f.Warn("a product without an id or a usable price");
        continue;
      }
      CatalogueEntry e;
      e.price = *price;
      e.currency = currency;
      e.title = f.Text("title").value_or(*id);
      e.priceString = f.Text("priceString").value_or(FormatPrice(*price, currency));
      // The last entry wins when an id appears twice.
      s.catalogue[*id] = e;
    }
    // True even if every product was skipped, so a data folder's copy with an empty list still
    // replaces the shipped catalogue, and initialisation then finds no product.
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

// An empty path stands for no data folder; loading then finds nothing and saving writes nothing.
std::filesystem::path PurchasesFile() {
  const auto& f = TheStore().dataFolder;
  return f.empty() ? std::filesystem::path{} : f / LocalStore::kPurchasesFile;
}

bool SavePurchases();

// The text of `"key": "..."` in `part`, or "" (the salvage of a file that is
// no JSON any more reads what it can of the store's own layout).
std::string QuotedAfter(std::string_view part, std::string_view key) {
  // For the key product, the text "product": "gems" gives gems: the blanks and the colon after the
  // key are skipped, and the value ends at the next quote.
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::size_t at = part.find(quoted);
  if (at == std::string_view::npos) return "";
  at += quoted.size();
  while (at < part.size() && (part[at] == ' ' || part[at] == '\n' || part[at] == '\t' || part[at] == ':')) ++at;
  if (at >= part.size() || part[at] != '"') return "";
  const std::size_t end = part.find('"', at + 1);
  // The distance counts the opening quote, so a value of up to 199 characters passes; a longer or
  // unclosed one counts as unreadable.
  if (end == std::string_view::npos || end - at > 200) return "";
  return std::string(part.substr(at + 1, end - at - 1));
}

// Deliveries readable in a file that is no JSON: each {...} naming a product.
std::vector<Pending> SalvageDeliveries(std::string_view text) {
  std::vector<Pending> found;
  std::size_t start = 0;
  while ((start = text.find('{', start)) != std::string_view::npos) {
    // A part ends at the next brace of either kind, so the outer object does not swallow its
    // deliveries. In {"pending":[{"product":"gems"}]} the first part ends before the second brace
    // and names no product; the second part yields gems. A file cut off in the middle leaves a
    // last part that runs to its end.
    const std::size_t end = text.find_first_of("{}", start + 1);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    std::string product = QuotedAfter(part, "product");
    if (!product.empty()) found.push_back({QuotedAfter(part, "transaction"), std::move(product)});
    start += 1;
  }
  return found;
}

// Reads the store's file. Whatever cannot be read out of it is named in the
// log and the file is set aside before anything is written over it; every
// delivery that can be read out is kept to be delivered.
void LoadPurchases() {
  // Runs inside Initialize's queued step. The counter is not cleared, so it keeps its value when
  // the file gives none.
  StoreState& s = TheStore();
  s.pending.clear();
  s.owned.clear();
  const auto file = PurchasesFile();
  if (file.empty()) return;
  const engine::DataFileRead read = engine::DataFile::Read(file, kMaxPurchasesBytes);
  if (read.status == engine::DataFileRead::Status::Missing) return;
  const std::string label = "Test store: " + file.string();
  std::vector<std::string> lost;
  std::optional<nlohmann::json> doc;
  std::string why = read.why;
  if (read.status == engine::DataFileRead::Status::Read) doc = engine::DataFile::ParseJson(read.text, why);
  if (doc && !doc->is_object()) {
    why = "does not hold an object";
    doc.reset();
  }
  if (!doc) {
    // Read out what the store's own layout still shows.
    s.pending = SalvageDeliveries(read.text);
    // Any entry in this list makes the file count as damaged, so that it is set aside below.
    lost.push_back("the file " + why);
  } else {
    const engine::DataFields top(*doc, label);
    nlohmann::json pending = doc->value("pending", nlohmann::json::array());
    if (pending.is_object()) {
      lost.push_back("\"pending\" is an object, not a list (read as one delivery)");
      pending = nlohmann::json::array({pending});
    } else if (!pending.is_array()) {
      lost.push_back("\"pending\": " + engine::DataFile::Printable(pending.dump(), 80));
      pending = nlohmann::json::array();
    }
    for (const auto& p : pending) {
      const auto product = p.is_object() && p.contains("product") && p["product"].is_string()
                               ? std::optional<std::string>(p["product"].get<std::string>())
                               : std::nullopt;
      // Without a product there is nothing to deliver, so the entry is only logged; without a
      // transaction it is still kept.
      if (!product) {
        lost.push_back("the entry " + engine::DataFile::Printable(p.dump(), 80) + " of \"pending\"");
        continue;
      }
      // A transaction that is no text is still a paid delivery.
      std::string transaction;
      if (p.contains("transaction") && p["transaction"].is_string()) {
        transaction = p["transaction"].get<std::string>();
      } else if (p.contains("transaction") && p["transaction"].is_number_integer()) {
        transaction = std::to_string(p["transaction"].get<long long>());
      }
      s.pending.push_back({transaction, *product});
    }
    if (const nlohmann::json* owned = top.Array("owned")) {
      for (const auto& o : *owned) {
        if (o.is_string()) s.owned.push_back(o.get<std::string>());
        else lost.push_back("the owned product " + engine::DataFile::Printable(o.dump(), 80));
      }
    } else if (top.Has("owned")) {
      lost.push_back("\"owned\": " + engine::DataFile::Printable(doc->at("owned").dump(), 80));
    }
    // Read before new ids are made below, so they continue from the kept counter.
    if (auto next = top.Integer("nextTransaction", 1, kMaxTransactionCounter)) s.nextTransaction = *next;
  }
  // A delivery whose id was lost gets a new one: it is still owed.
  for (Pending& p : s.pending) {
    if (p.transaction.empty()) p.transaction = NewTransactionId("T");
  }
  if (lost.empty()) return;
  std::string error;
  const auto aside = engine::DataFile::SetAside(file, error);
  std::string names;
  for (const auto& p : s.pending) names += (names.empty() ? "" : ", ") + p.product + " (" + p.transaction + ")";
  std::string what;
  for (const auto& l : lost) what += (what.empty() ? "" : "; ") + l;
  engine::Log::Warning(label + " is damaged (" + what + "): "  + std::to_string(s.pending.size()) +
                       " deliveries read out of it" + (names.empty() ? "" : " (" + names + ")") + " are delivered, nothing else was readable; " +
                       (aside ? "the file is kept as " + aside->string() : "it could not be set aside: " + error));
  // Written only after the damaged file has been moved, as saving would otherwise replace the one
  // copy of what could not be read.
  if (aside) SavePurchases();
}

// Rewrites the whole file from memory. On failure the state in memory stays as it is and goes out
// with the next save; without a data folder there is nothing to write and the answer is true.
bool SavePurchases() {
  StoreState& s = TheStore();
  const auto file = PurchasesFile();
  if (file.empty()) return true;
  nlohmann::json doc;
  doc["pending"] = nlohmann::json::array();
  for (const auto& p : s.pending) doc["pending"].push_back({{"transaction", p.transaction}, {"product", p.product}});
  doc["owned"] = s.owned;
  doc["nextTransaction"] = s.nextTransaction;
  const std::string error = engine::DataFile::WriteAtomically(file, doc.dump(1));
  if (!error.empty()) {
    engine::Log::Error("Test store: " + error);
    return false;
  }
  return true;
}

// The pointer leads into the registered list and lasts only until Initialize or Reset replaces
// that list.
const ProductDefinition* Registered(const std::string& id) {
  for (const auto& d : TheStore().registered) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

Product MakeProduct(const ProductDefinition& d) {
  Product p;
  p.definition = d;
  auto it = TheStore().catalogue.find(d.id);
  if (it != TheStore().catalogue.end()) {
    p.title = it->second.title;
    p.localizedPriceString = it->second.priceString;
    p.localizedPrice = it->second.price;
    p.isoCurrencyCode = it->second.currency;
    p.availableToPurchase = true;
  }
  return p;
}

// Lets a failure or an old delivery name an id that is no longer, or never was, registered.
Product UnknownProduct(const std::string& id) {
  Product p;
  p.definition.id = id;
  p.definition.storeSpecificId = id;
  return p;
}

// Hands one recorded delivery to the game; confirmed at once on Complete.
void DeliverRecorded(const Pending& delivery) {
  StoreState& s = TheStore();
  const ProductDefinition* d = Registered(delivery.product);
  // The record stays pending, to be delivered after a later initialisation.
  if (!s.listener) return;
  Product p = d ? MakeProduct(*d) : UnknownProduct(delivery.product);
  p.transactionID = delivery.transaction;
  // Any other result leaves the record until the game calls ConfirmPendingPurchase with this
  // transaction.
  if (s.listener->ProcessPurchase(p) == PurchaseProcessingResult::Complete) LocalStore::ConfirmPendingPurchase(p);
}

// Records a delivery at once (so that neither a kill nor the scene ending
// before the hand-over can lose it), then hands it over in the frame's
// main-thread phase. A hand-over dropped because the listener went is made
// at the next initialisation, from the file.
void RecordAndDeliver(const std::string& productId) {
  StoreState& s = TheStore();
  Pending delivery{NewTransactionId("T"), productId};
  s.pending.push_back(delivery);
  SavePurchases();
  LaterUnlessReset([delivery] { DeliverRecorded(delivery); });
}

// Whether the player already owns, or is about to be given, this
// non-consumable: it is never sold a second time.
bool OwnedOrOwed(const std::string& id) {
  const StoreState& s = TheStore();
  const ProductDefinition* d = Registered(id);
  if (!d || d->type != ProductType::NonConsumable) return false;
  if (std::find(s.owned.begin(), s.owned.end(), id) != s.owned.end()) return true;
  return std::any_of(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.product == id; });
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

// Counts from 0 up to Unknown, so the enumerators must stay without gaps and Unknown must stay the
// last.
std::optional<PurchaseFailureReason> PurchaseFailureReasonFromName(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(PurchaseFailureReason::Unknown); ++i) {
    const auto r = static_cast<PurchaseFailureReason>(i);
    if (name == PurchaseFailureReasonName(r)) return r;
  }
  return std::nullopt;
}

void LocalStore::Configure(const std::filesystem::path& dataFolder) { TheStore().dataFolder = dataFolder; }

// Forgets listener, products, presets and confirmer in memory but leaves the files alone. The
// generation goes on counting, since starting again at 0 could match an action still in the
// frame's queue.
void LocalStore::Reset() {
  const auto folder = TheStore().dataFolder;
  const unsigned generation = TheStore().generation;
  TheStore() = StoreState{};
  TheStore().dataFolder = folder;
  TheStore().generation = generation + 1;
}

// A listener that has already been replaced changes nothing, so an ending scene cannot cut off the
// next one.
void LocalStore::ForgetListener(const IStoreListener* listener) {
  StoreState& s = TheStore();
  if (s.listener != listener) return;
  s.listener = nullptr;
  s.initialized = false;
  // The generation change below makes an open card's answer void, so that answer could no longer
  // clear this flag and later purchases would fail as already pending.
  s.purchaseInProgress = false;
  ++s.generation;
}

void LocalStore::Initialize(const std::vector<ProductDefinition>& products, IStoreListener* listener) {
  StoreState& s = TheStore();
  s.listener = listener;
  s.registered = products;
  // Taken out at once, so a forced failure hits one initialisation and the next runs normally.
  const auto forced = std::exchange(s.forcedInit, std::nullopt);
  LaterUnlessReset([forced] {
    StoreState& st = TheStore();
    if (!st.listener) return;
    if (forced) {
      st.listener->OnInitializeFailed(*forced, "the test store was told to fail");
      return;
    }
    LoadCatalogue();
    bool any = false;
    for (const auto& d : st.registered) any |= st.catalogue.count(d.id) > 0;
    if (!any) {
      st.listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                      "no registered product is in the catalogue");
      return;
    }
    LoadPurchases();
    // Set before the report so that the listener can already ask for products from inside
    // OnInitialized.
    st.initialized = true;
    st.listener->OnInitialized();
    // Deliveries the game did not confirm in an earlier run come again.
    const std::vector<Pending> again = st.pending;
    // Walks a copy, because a delivery answered with Complete erases its record from the real
    // list.
    for (const Pending& p : again) {
      engine::Log::Info("Test store: delivering again " + p.product + " (" + p.transaction + ")");
      DeliverRecorded(p);
    }
  });
}

bool LocalStore::IsInitialized() { return TheStore().initialized; }

// Empty before initialisation. Otherwise it follows the order of registration and includes
// products that the catalogue lacks.
std::vector<Product> LocalStore::Products() {
  std::vector<Product> all;
  if (!TheStore().initialized) return all;
  for (const auto& d : TheStore().registered) all.push_back(MakeProduct(d));
  return all;
}

std::optional<Product> LocalStore::WithID(const std::string& id) {
  if (!TheStore().initialized) return std::nullopt;
  const ProductDefinition* d = Registered(id);
  if (!d) return std::nullopt;
  return MakeProduct(*d);
}

// The checks come first and leave a preset alone: with Buy preset, asking for an owned
// non-consumable fails as a duplicate and Buy still waits for the next purchase. Failures and
// deliveries are queued, so the listener is not called from inside this method.
void LocalStore::InitiatePurchase(const std::string& id) {
  StoreState& s = TheStore();
  const auto product = WithID(id);
  Product p = product ? *product : UnknownProduct(id);
  auto fail = [p](PurchaseFailureReason reason) {
    LaterUnlessReset([p, reason] {
      if (TheStore().listener) TheStore().listener->OnPurchaseFailed(p, reason);
    });
  };
  if (!s.initialized) return fail(PurchaseFailureReason::PurchasingUnavailable);
  if (!product || !product->availableToPurchase) return fail(PurchaseFailureReason::ProductUnavailable);
  if (s.purchaseInProgress) return fail(PurchaseFailureReason::ExistingPurchasePending);
  if (OwnedOrOwed(id)) {
    engine::Log::Info("Test store: " + id + " is owned already; not sold again");
    return fail(PurchaseFailureReason::DuplicateTransaction);
  }
  const NextPurchase next = std::exchange(s.next, NextPurchase::Ask);
  const PurchaseFailureReason reason = s.nextReason;
  switch (next) {
    case NextPurchase::Cancel: return fail(PurchaseFailureReason::UserCancelled);
    case NextPurchase::Fail: return fail(reason);
    case NextPurchase::Buy:
      RecordAndDeliver(id);
      return;
    case NextPurchase::Ask: break;
  }
  if (!s.confirmer) {
    // Nobody to ask: a purchase the player never saw is not made.
    engine::Log::Warning("Test store: no confirmation card; " + id + " is not bought");
    return fail(PurchaseFailureReason::PurchasingUnavailable);
  }
  // Set before the card is opened, as the confirmer may answer inside this very call and the
  // answer clears the flag.
  s.purchaseInProgress = true;
  auto answered = std::make_shared<bool>(false);
  s.confirmer(p, [p, answered, generation = s.generation](bool buy) {
    // Drops a second answer, and one that comes after the listener has gone or the store was
    // reset.
    if (*answered || TheStore().generation != generation) return;
    *answered = true;
    TheStore().purchaseInProgress = false;
    if (buy) {
      RecordAndDeliver(p.definition.id);
      return;
    }
    LaterUnlessReset([p] {
      if (TheStore().listener) TheStore().listener->OnPurchaseFailed(p, PurchaseFailureReason::UserCancelled);
    });
  });
}

// Matches by transaction, not by product, so of two deliveries of the same product one stays.
// Confirming the same transaction twice does nothing the second time.
void LocalStore::ConfirmPendingPurchase(const Product& product) {
  StoreState& s = TheStore();
  const auto before = s.pending.size();
  std::erase_if(s.pending, [&](const Pending& p) { return p.transaction == product.transactionID; });
  if (s.pending.size() == before) return;
  const ProductDefinition* d = Registered(product.definition.id);
  if (d && d->type == ProductType::NonConsumable &&
      std::find(s.owned.begin(), s.owned.end(), d->id) == s.owned.end()) {
    s.owned.push_back(d->id);
  }
  // One write takes the delivery out and puts the ownership in, so no save lies between the two.
  SavePurchases();
}

// Hands each owned product out again under a new transaction, recorded first so that an
// unconfirmed one returns at the next start. The answer is false before initialisation and true
// with nothing owned; after a reset it does not come at all.
void LocalStore::RestoreTransactions(std::function<void(bool)> done) {
  LaterUnlessReset([done = std::move(done)] {
    StoreState& s = TheStore();
    if (!s.initialized) {
      if (done) done(false);
      return;
    }
    const std::vector<std::string> owned = s.owned;
    for (const std::string& id : owned) {
      Pending again{NewTransactionId("R"), id};
      s.pending.push_back(again);
      SavePurchases();
      DeliverRecorded(again);
    }
    if (done) done(true);
  });
}

void LocalStore::SetConfirmer(PurchaseConfirmer confirmer) { TheStore().confirmer = std::move(confirmer); }

// No value takes back a failure that no Initialize has used yet.
void LocalStore::ForceInitialization(std::optional<InitializationFailureReason> failure) { TheStore().forcedInit = failure; }

void LocalStore::SetNextPurchase(NextPurchase what, PurchaseFailureReason reason) {
  TheStore().next = what;
  TheStore().nextReason = reason;
}

// Skips the card, the preset and the ownership check, so it also delivers a non-consumable the
// player has. True means recorded; the listener gets it later.
bool LocalStore::Deliver(const std::string& id) {
  if (!TheStore().initialized || !Registered(id) || !TheStore().catalogue.count(id)) return false;
  RecordAndDeliver(id);
  return true;
}

// A product with two open deliveries appears twice.
std::vector<std::string> LocalStore::PendingProducts() {
  std::vector<std::string> ids;
  for (const auto& p : TheStore().pending) ids.push_back(p.product);
  return ids;
}

std::vector<std::string> LocalStore::OwnedProducts() { return TheStore().owned; }

}  // namespace sdk
