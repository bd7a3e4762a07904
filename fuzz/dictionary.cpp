// The dictionary tables: the JSON text of a language's words and meanings,
// read into the dictionary as the game reads its asset, then looked up.
#include "FuzzSupport.h"
#include "words/DictionaryController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  words::DictionaryController dictionary;
  (void)dictionary.LoadFromText(fuzz::Text(data, size), "fuzz");
  (void)dictionary.ContainsKey(u"TEA");
  (void)dictionary.getDefiniton(u"TEA");
  return 0;
}
