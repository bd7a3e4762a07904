// The test store's deliveries file as it lies in the data folder: read when
// the store initialises (set aside and read out when damaged), every
// delivery it holds handed to a listener that confirms it, and the file
// written again. Whatever was pending before is pending or confirmed after;
// nothing in the file may crash the store.
#include "FuzzSupport.h"
#include "platform/sdk/LocalStore.h"
#include "util/ThreadDispatcher.h"

namespace {

struct Listener : sdk::IStoreListener {
  int delivered = 0;
  void OnInitialized() override {}
  void OnInitializeFailed(sdk::InitializationFailureReason, const std::string&) override {}
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::Product& p) override {
    ++delivered;
    if (p.transactionID.empty()) __builtin_trap();  // every delivery has an id
    return delivered % 2 ? sdk::PurchaseProcessingResult::Complete : sdk::PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(const sdk::Product&, sdk::PurchaseFailureReason) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("store_purchases", sdk::LocalStore::kPurchasesFile, data, size);
  static const std::vector<sdk::ProductDefinition> products = {
      {"com.tallfern.glyphtrek.noads", "com.tallfern.glyphtrek.noads", sdk::ProductType::NonConsumable},
      {"com.tallfern.glyphtrek.coinpack1", "com.tallfern.glyphtrek.coinpack1", sdk::ProductType::Consumable}};
  Listener listener;
  sdk::LocalStore::Reset();
  sdk::LocalStore::Configure(file.parent_path());
  sdk::LocalStore::Initialize(products, &listener);
  orvel::utilities::ThreadDispatcher::Drain();
  if (sdk::LocalStore::IsInitialized()) {
    sdk::LocalStore::Deliver("com.tallfern.glyphtrek.coinpack1");
    orvel::utilities::ThreadDispatcher::Drain();
  }
  sdk::LocalStore::ForgetListener(&listener);
  return 0;
}
