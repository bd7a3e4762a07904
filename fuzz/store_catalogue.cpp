// The test store's catalogue as a tester may put it in the data folder:
// read when the store initialises; the products it prices are offered, a
// damaged one leaves the shipped catalogue in use.
#include "FuzzSupport.h"
#include "platform/sdk/LocalStore.h"
#include "util/ThreadDispatcher.h"

namespace {

struct Listener : sdk::IStoreListener {
  void OnInitialized() override {}
  void OnInitializeFailed(sdk::InitializationFailureReason, const std::string&) override {}
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::Product&) override {
    return sdk::PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const sdk::Product&, sdk::PurchaseFailureReason) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("store_catalogue", sdk::LocalStore::kCatalogueOverride, data, size);
  static const std::vector<sdk::ProductDefinition> products = {
      {"com.tallfern.glyphtrek.coinpack1", "com.tallfern.glyphtrek.coinpack1", sdk::ProductType::Consumable},
      {"x", "x", sdk::ProductType::Subscription}};
  Listener listener;
  sdk::LocalStore::Reset();
  sdk::LocalStore::Configure(file.parent_path());
  sdk::LocalStore::Initialize(products, &listener);
  orvel::utilities::ThreadDispatcher::Drain();
  for (const sdk::Product& p : sdk::LocalStore::Products()) {
    if (p.availableToPurchase && !(p.localizedPrice >= 0)) __builtin_trap();  // a price is a number, never negative
  }
  sdk::LocalStore::ForgetListener(&listener);
  return 0;
}
