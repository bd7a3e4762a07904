// The localisation tables: the JSON text of a language's interface texts.
#include "FuzzSupport.h"
#include "words/LocalizationController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  words::LocalizationData table;
  std::string error;
  (void)words::ParseLocalizationData(fuzz::Text(data, size), table, error);
  return 0;
}
