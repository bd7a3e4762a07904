#pragma once
// Interface texts by key. For now the least the level screen needs: the
// table "Config/languages/locdata_<language>" ({"items": [{"key","value"}]})
// is read when it exists; the texts the level screen shows have English
// fallbacks until every table is shipped; any other missing key answers
// "missingTextString". Number formatting groups thousands with ",".
// The language panel and the on-screen text refresh come later.
#include <map>
#include <string>
#include <string_view>

namespace words {

class LocalizationController {
 public:
  // Loads the table of `language`; safe to call again after a change.
  static void Load(std::string_view language);
  static std::string GetLocalizedValue(const std::string& key);
  static std::string Get(const std::string& key) { return GetLocalizedValue(key); }
  // An amount with thousands grouping and no decimals ("N0").
  static std::string FormatN0(long long value);
  // Puts {0}, {1}, ... of `format` in place.
  static std::string Format(std::string format, const std::string& arg0);
};

}  // namespace words
