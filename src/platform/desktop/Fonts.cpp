#include "platform/desktop/Fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/engine/Log.h"

namespace desktop {
FontBytes::~FontBytes() { Close(); }

void FontBytes::Close() {
  if (map_) ::munmap(map_, mapped_);
  map_ = nullptr;
  mapped_ = 0;
  copy_.clear();
}

bool FontBytes::Open(const std::filesystem::path& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return false;
  }
  const auto bytes = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map != MAP_FAILED) {
    map_ = map;
    mapped_ = bytes;
  } else {
    // The whole file in one read (a font is a few hundred kilobytes).
    copy_.resize(bytes);
    std::size_t got = 0;
    while (got < bytes) {
      const ssize_t n = ::read(fd, copy_.data() + got, bytes - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    copy_.resize(got);
  }
  ::close(fd);
  return size() > 0;
}

FontLibrary::~FontLibrary() {
  for (auto& [key, entry] : faces_) ttf_->CloseFont(entry.font);
  faces_.clear();
  if (ttf_) ttf_->Quit();
}

bool FontLibrary::Load(std::string& error, const std::filesystem::path& regular,
                       const std::filesystem::path& bold) {
  if (!regular_.Open(regular)) {
    error = "font not found: " + regular.string() + " (install the Debian package fonts-dejavu-core)";
    return false;
  }
  if (!bold_.Open(bold)) {
    error = "font not found: " + bold.string() + " (install the Debian package fonts-dejavu-core)";
    return false;
  }
  // SDL_ttf starts with the first face.
  loaded_ = true;
  return true;
}

bool FontLibrary::StartText() {
  if (ttf_) return true;
  if (ttfFailed_) return false;
  std::string why;
  const TextLibrary* ttf = Text(why);
  // SDL_ttf reports its errors through SDL's own.
  if (ttf && ttf->Init() != 0) why = std::string("SDL_ttf could not start: ") + SDL_GetError();
  if (!ttf || !why.empty()) {
    // Said once; texts are then measured by estimate and not drawn.
    ttfFailed_ = true;
    engine::Log::Error("Fonts: " + why + "; texts are not drawn");
    return false;
  }
  ttf_ = ttf;
  return true;
}

int FontLibrary::PixelSize(float size) {
  // Written as a negation so that NaN also ends up at 1, along with zero and negative sizes.
  if (!(size > 0)) return 1;
  return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

TTF_Font* FontLibrary::Face(int pixelSize, bool bold, int outline) {
  if (!loaded_ || !StartText()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  const auto key = std::make_tuple(pixelSize, bold, outline);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    const auto& bytes = bold ? bold_ : regular_;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = rw ? ttf_->OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
      engine::Log::Error(std::string("Font face could not be opened: ") + SDL_GetError());
      return nullptr;
    }
    ttf_->SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) ttf_->SetFontOutline(font, outline);
    // No face is held by a caller past its text, so the least recently used
    // one can go at once: the faces stay bounded even where no frame is ever
    // drawn (a headless run measures texts at every size an animation takes).
    if (faces_.size() >= kMaxOpenFaces) {
      auto oldest = std::min_element(faces_.begin(), faces_.end(), [](const auto& a, const auto& b) {
        return a.second.lastCall < b.second.lastCall;
      });
      ttf_->CloseFont(oldest->second.font);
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
      ttf_->CloseFont(it->second.font);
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
    h = fonts_.text().FontHeight(font);
  } else if (fonts_.text().SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
    return {fontSize * 0.55f * static_cast<float>(utf8.size()), fontSize * 1.2f};
  }
  // The face is opened at a whole pixel size; scale to the size asked for.
  const float k = fontSize / static_cast<float>(FontLibrary::PixelSize(fontSize));
  return {static_cast<float>(w) * k, static_cast<float>(h) * k};
}

}  // namespace desktop
