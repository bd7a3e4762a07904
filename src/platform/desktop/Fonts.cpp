#include "platform/desktop/Fonts.h"

#include <cmath>
#include <fstream>
#include <algorithm>
#include <iterator>

#include "platform/engine/Log.h"

namespace desktop {
namespace {

// The whole font file in one read (a font is a few hundred kilobytes; reading
// it character by character took longer than the rest of the start-up).
bool ReadFile(const std::filesystem::path& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), size);
  if (in.gcount() != size) out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return !out.empty();
}

}  // namespace

FontLibrary::~FontLibrary() {
  for (auto& [key, entry] : faces_) TTF_CloseFont(entry.font);
  faces_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool FontLibrary::Load(std::string& error, const std::filesystem::path& regular,
                       const std::filesystem::path& bold) {
  if (!ReadFile(regular, regular_)) {
    error = "font not found: " + regular.string() + " (install the Debian package fonts-dejavu-core)";
    return false;
  }
  if (!ReadFile(bold, bold_)) {
    error = "font not found: " + bold.string() + " (install the Debian package fonts-dejavu-core)";
    return false;
  }
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf could not start: ") + TTF_GetError();
      return false;
    }
    ttfStarted_ = true;
  }
  loaded_ = true;
  return true;
}

int FontLibrary::PixelSize(float size) {
  if (!(size > 0)) return 1;
  return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

TTF_Font* FontLibrary::Face(int pixelSize, bool bold, int outline) {
  if (!loaded_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  const auto key = std::make_tuple(pixelSize, bold, outline);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    const auto& bytes = bold ? bold_ : regular_;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
      engine::Log::Error(std::string("Font face could not be opened: ") + TTF_GetError());
      return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    // No face is held by a caller past its text, so the least recently used
    // one can go at once: the faces stay bounded even where no frame is ever
    // drawn (a headless run measures texts at every size an animation takes).
    if (faces_.size() >= kMaxOpenFaces) {
      auto oldest = std::min_element(faces_.begin(), faces_.end(), [](const auto& a, const auto& b) {
        return a.second.lastCall < b.second.lastCall;
      });
      TTF_CloseFont(oldest->second.font);
      faces_.erase(oldest);
    }
    it = faces_.emplace(key, Entry{font, frame_, 0}).first;
  }
  it->second.lastUse = frame_;
  it->second.lastCall = ++calls_;
  return it->second.font;
}

void FontLibrary::EndFrame() {
  ++frame_;
  // Faces cost a little memory each; keep the ones in use and a few recent.
  constexpr std::uint64_t kKeepFrames = 120;
  if (faces_.size() <= 8) return;
  for (auto it = faces_.begin(); it != faces_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      TTF_CloseFont(it->second.font);
      it = faces_.erase(it);
    } else {
      ++it;
    }
  }
}

engine::Vec2 FontMeasurer::Measure(const std::string& utf8, float fontSize, bool bold) const {
  TTF_Font* font = fonts_.Face(FontLibrary::PixelSize(fontSize), bold);
  if (!font) return {fontSize * 0.55f * static_cast<float>(utf8.size()), fontSize * 1.2f};
  int w = 0, h = 0;
  if (utf8.empty()) {
    h = TTF_FontHeight(font);
  } else if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
    return {fontSize * 0.55f * static_cast<float>(utf8.size()), fontSize * 1.2f};
  }
  // The face is opened at a whole pixel size; scale to the size asked for.
  const float k = fontSize / static_cast<float>(FontLibrary::PixelSize(fontSize));
  return {static_cast<float>(w) * k, static_cast<float>(h) * k};
}

}  // namespace desktop
