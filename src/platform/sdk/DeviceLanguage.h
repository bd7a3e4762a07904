#pragma once
// The device's system language, as a phone reports it: on a desktop it comes
// from the locale environment (LC_ALL, then LC_MESSAGES, then LANG; the first
// one set and not empty counts). Tests may put an answer in place.
#include <optional>
#include <string>

namespace sdk {

enum class SystemLanguage { English, Spanish, Portuguese, Other };

class DeviceLanguage {
 public:
  static SystemLanguage Get();
  // The language a locale name such as "es_ES.UTF-8" or "pt-BR" stands for;
  // "C", "POSIX" and anything unknown are Other.
  static SystemLanguage FromLocaleName(const std::string& locale);
  // Replaces the answer of Get (nullopt: back to the environment).
  static void Override(std::optional<SystemLanguage> language);
};

}  // namespace sdk
