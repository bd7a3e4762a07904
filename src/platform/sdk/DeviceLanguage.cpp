/*
 * Picks the player's language from the locale variables of the environment, unless an override is
 * set.
 */
#include "platform/sdk/DeviceLanguage.h"

#include <cctype>
#include <cstdlib>

namespace sdk {

namespace {
std::optional<SystemLanguage> gOverride;
}  // namespace

SystemLanguage DeviceLanguage::FromLocaleName(const std::string& locale) {
  std::string code;
  // Stops at the first character that is not a letter: "pt_BR.UTF-8" gives "pt", while "C" gives
  // "c" and so Other.
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "en") return SystemLanguage::English;
  if (code == "es") return SystemLanguage::Spanish;
  if (code == "pt") return SystemLanguage::Portuguese;
  return SystemLanguage::Other;
}

SystemLanguage DeviceLanguage::Get() {
  if (gOverride) return *gOverride;
  // This is the POSIX order of precedence. An empty variable counts as unset, and the first filled
  // one decides even when its language is Other.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return FromLocaleName(value);
  }
  return SystemLanguage::Other;
}

void DeviceLanguage::Override(std::optional<SystemLanguage> language) { gOverride = language; }

}  // namespace sdk
