#include "tools/content/ContentText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace gtcontent {

const Language& LanguageFor(std::string_view code) {
  static const Language en{"en", "en_US", u""};
  static const Language es{"es", "es_ES", u"\u00D1"};
  static const Language pt{"pt", "pt_PT", u"\u00C7"};
  if (code == "en") return en;
  if (code == "es") return es;
  if (code == "pt") return pt;
  throw std::invalid_argument("unknown language code: " + std::string(code));
}

bool IsLanguageWord(std::u16string_view word, const Language& lang) {
  if (word.empty()) return false;
  for (char16_t c : word) {
    if ((c < u'A' || c > u'Z') && lang.keep.find(c) == std::u16string::npos) return false;
  }
  return true;
}

std::u16string FoldWord(std::string_view utf8, const Language& lang) {
  // Plain ASCII (most words of every list) folds by upper-casing alone: no
  // ASCII letter changes case differently in these locales, and none has an
  // accent to drop.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char c : utf8) out += static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (!IsLanguageWord(out, lang)) return {};
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return {};

  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // One locale object per language and thread: making one reads ICU's data.
  thread_local std::map<std::string, icu::Locale> locales;
  auto locale = locales.find(lang.locale);
  if (locale == locales.end()) locale = locales.emplace(lang.locale, icu::Locale(lang.locale.c_str())).first;
  text.toUpper(locale->second);
  icu::UnicodeString composed = nfc->normalize(text, status);
  if (U_FAILURE(status)) return {};

  std::u16string out;
  for (int32_t i = 0; i < composed.length(); ++i) {
    const char16_t c = composed.charAt(i);
    if (c < 0x80 || lang.keep.find(c) != std::u16string::npos) {
      out += c;
      continue;
    }
    // Decompose the letter and keep its base, dropping combining accents.
    icu::UnicodeString one(c);
    icu::UnicodeString parts = nfd->normalize(one, status);
    if (U_FAILURE(status)) return {};
    for (int32_t k = 0; k < parts.length(); ++k) {
      const char16_t p = parts.charAt(k);
      if (u_charType(p) == U_NON_SPACING_MARK) continue;
      out += p;
    }
  }
  if (!IsLanguageWord(out, lang)) return {};
  return out;
}

}  // namespace gtcontent
