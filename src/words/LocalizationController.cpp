#include "words/LocalizationController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace words {

namespace {
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}
bool gLoaded = false;

const std::map<std::string, std::string>& Fallbacks() {
  static const std::map<std::string, std::string> fallbacks = {
      {"warning_by_length", "No word has {0} letters here"},
      {"motivation_texts", "Great!,Awesome!,Brilliant!,Superb!,Fantastic!,Well done!"},
      {"no_words_found", "No meaning found"},
  };
  return fallbacks;
}
}  // namespace

void LocalizationController::Load(std::string_view language) {
  Table().clear();
  gLoaded = true;
  const std::string path = "Config/languages/locdata_" + std::string(language);
  if (!engine::Resources::Exists(path)) return;
  auto text = engine::Resources::LoadText(path);
  if (!text) return;
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
    engine::Log::Error("LocalizationController: " + path + " is not a table of texts");
    return;
  }
  for (const auto& item : doc["items"]) {
    if (item.is_object() && item.contains("key") && item["key"].is_string() && item.contains("value") &&
        item["value"].is_string()) {
      Table().emplace(item["key"].get<std::string>(), item["value"].get<std::string>());
    }
  }
}

std::string LocalizationController::GetLocalizedValue(const std::string& key) {
  if (!gLoaded) Load("en");
  if (auto it = Table().find(key); it != Table().end()) return it->second;
  if (auto it = Fallbacks().find(key); it != Fallbacks().end()) return it->second;
  return "missingTextString";
}

std::string LocalizationController::FormatN0(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string LocalizationController::Format(std::string format, const std::string& arg0) {
  for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + arg0.size())) {
    format.replace(at, 3, arg0);
  }
  return format;
}

}  // namespace words
