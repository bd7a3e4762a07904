#pragma once
// Number formats and casing in the culture of a language, through ICU (the
// amounts of the cultures the game's languages name are grouped here, as ICU
// groups them).
//
// The interface language picks the culture ("en" -> "en-US", "pt" ->
// "pt-PT", ...); a language without an entry uses the device's culture,
// which on a desktop comes from the locale environment (LC_ALL, LC_NUMERIC,
// LANG: "es_ES.UTF-8" is "es-ES").
#include <string>
#include <string_view>

namespace words {

struct CultureInfo {
  std::string Name;  // BCP-47 tag: "en-US"

  // An amount with the culture's thousands grouping and no decimals ("N0").
  std::string N0(long long value) const;
  // A fraction as a whole-number percentage ("P0": 0.25 -> "25%").
  std::string P0(double fraction) const;
  // Lower-cases / title-cases UTF-8 text by the culture's rules (Turkish
  // dotted and dotless i, for instance).
  std::string ToLower(std::string_view utf8) const;
  // Every word starts upper-case, the rest of it lower-case.
  std::string ToTitleCase(std::string_view utf8) const;
};

// The culture of a two-letter language code: "tr" -> "tr-TR", "en" ->
// "en-US", "es" -> "es-ES", "de" -> "de-DE", "pt" -> "pt-PT", else the
// device's culture.
CultureInfo CultureForLanguage(std::string_view code);
// The device's culture from the locale environment ("en-US" when it names
// none, or only "C" / "POSIX").
CultureInfo DeviceCulture();

}  // namespace words
