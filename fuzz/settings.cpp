// The settings file a tester puts in the data folder, read at start, and
// every kind of value read back through the typed getters.
#include "FuzzSupport.h"
#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("settings", "settings.json", data, size);
  app::Settings::Load(file);
  for (const auto& [key, value] : app::Settings::Raw().items()) {
    (void)app::Settings::GetString(key, "");
    (void)app::Settings::GetNumber(key, 0);
    (void)app::Settings::GetInt(key, 0, -5, 5);
    (void)app::Settings::GetBool(key, false);
  }
  (void)app::Settings::Ads();
  app::Settings::Clear();
  return 0;
}
