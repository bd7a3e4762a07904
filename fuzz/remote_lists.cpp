// The sister games' lists as a server sends them: the cross-promotion list,
// the banner file and the dialog file. Whatever comes, what is kept is
// index-aligned and clean: at most the tiles' number of games, each with a
// name a label may show (valid UTF-8, no control, direction or markup
// characters), an application id and a plain file name.
#include <cstdlib>

#include "FuzzSupport.h"
#include "services/RemoteContent.h"

namespace {

// Stops the run (a find) when a kept name breaks what a label may hold.
void CheckLabel(const std::string& name) {
  if (name.empty() || name.size() > 4 * services::kMaxGameNameCharacters) std::abort();
  if (services::CleanGameName(name) != name) std::abort();  // cleaning twice changes nothing
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '<' || c == '>') std::abort();
    // U+202A..U+202E and U+2066..U+2069 are E2 80 AA..AE and E2 81 A6..A9.
    if (c == 0xE2 && i + 2 < name.size()) {
      const auto b = static_cast<unsigned char>(name[i + 1]), d = static_cast<unsigned char>(name[i + 2]);
      if ((b == 0x80 && d >= 0xAA && d <= 0xAE) || (b == 0x81 && d >= 0xA6 && d <= 0xA9)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string text(fuzz::Text(data, size));
  if (const auto games = services::ParseCrossPromoList(text)) {
    if (games->size() > services::kMaxCrossPromoGames) std::abort();
    for (const auto& g : *games) {
      CheckLabel(g.name);
      if (!services::IsApplicationId(g.appId) || !services::IsPlainFileName(g.videoFile)) std::abort();
    }
  }
  (void)services::CleanGameName(text);
  if (const auto banners = services::ParseBannerFile(text)) {
    if (banners->count < 0 || banners->count > 3 || banners->count > static_cast<int>(banners->apps.size())) std::abort();
  }
  if (const auto dialog = services::ParseDialogFile(text)) {
    if (!services::IsApplicationId(dialog->app)) std::abort();
  }
  return 0;
}
