// Remote tuning values: a JSON document of name / value pairs as a remote
// settings service answers, each value applied to the tuning value of that
// name through the type and range checks every remote answer goes through.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "tuning/RemoteValueCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const nlohmann::json doc = nlohmann::json::parse(fuzz::Text(data, size), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return 0;
  for (const auto* table : {&economy::RemoteConfigController::AllValues(),
                            &economy::FirebaseRemoteConfigController::AllValues()}) {
    for (const auto& value : *table) {
      if (const auto it = doc.find(value.fieldName); it != doc.end()) {
        (void)economy::ApplyRemoteTuningValue(value, *it, "fuzz");
      }
    }
  }
  economy::RemoteConfigController::ResetToDefaults();
  economy::FirebaseRemoteConfigController::ResetToDefaults();
  return 0;
}
