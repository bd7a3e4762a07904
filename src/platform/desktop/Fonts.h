#pragma once
// The game's two typefaces (regular and bold DejaVu Sans from the system's
// fonts) opened through SDL_ttf at whatever pixel size a text needs. Faces are
// opened from the file bytes mapped once at load, kept per (size, bold,
// outline) and closed when unused for a while, so animated sizes (a pop-up
// scaling in) do not pile up.
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop/MediaLibraries.h"
#include "platform/engine/UI.h"

namespace desktop {

// A font file's bytes, mapped read-only: the system's page cache holds them
// once for every process, and only the parts the faces read count in this
// one (a copy would hold the whole file, a megabyte and a half for the
// two). Read into memory instead where the file cannot be mapped.
class FontBytes {
 public:
  FontBytes() = default;
  ~FontBytes();
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;
  // False when the file is missing, empty or not a plain file.
  bool Open(const std::filesystem::path& path);
  const unsigned char* data() const { return map_ ? static_cast<const unsigned char*>(map_) : copy_.data(); }
  std::size_t size() const { return map_ ? mapped_ : copy_.size(); }
  bool mapped() const { return map_ != nullptr; }

 private:
  void Close();
  void* map_ = nullptr;
  std::size_t mapped_ = 0;
  std::vector<unsigned char> copy_;
};

class FontLibrary {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  FontLibrary() = default;
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Maps both font files; SDL_ttf is loaded and started with the first face
  // (a failure then is logged once). On failure `error` names the missing
  // file and the package that provides it.
  bool Load(std::string& error, const std::filesystem::path& regular = kRegularPath,
            const std::filesystem::path& bold = kBoldPath);
  bool loaded() const { return loaded_; }

  // At most this many faces are open at once.
  static constexpr std::size_t kMaxOpenFaces = 24;
  // A face at `pixelSize` (clamped to 1..512); nullptr when not loaded or
  // SDL_ttf cannot start. The face is valid until the next call (it may then
  // be closed).
  TTF_Font* Face(int pixelSize, bool bold, int outline = 0);
  // Pixel size of the face used for a size asked in (fractional) pixels.
  static int PixelSize(float size);
  // Called once per drawn frame: closes faces unused for many frames.
  void EndFrame();
  std::size_t openFaces() const { return faces_.size(); }
  // SDL_ttf's functions: only once Face has given a face.
  const TextLibrary& text() const { return *ttf_; }

 private:
  struct Entry {
    TTF_Font* font = nullptr;
    std::uint64_t lastUse = 0;   // frame
    std::uint64_t lastCall = 0;  // call of Face
  };
  bool StartText();
  bool loaded_ = false;
  const TextLibrary* ttf_ = nullptr;  // started
  bool ttfFailed_ = false;
  FontBytes regular_, bold_;
  std::map<std::tuple<int, bool, int>, Entry> faces_;
  std::uint64_t frame_ = 0;
  std::uint64_t calls_ = 0;
};

// Text measured with the real faces, installed with engine::SetTextMeasurer
// so that layout and link hit tests see what the renderer draws.
class FontMeasurer : public engine::TextMeasurer {
 public:
  explicit FontMeasurer(FontLibrary& fonts) : fonts_(fonts) {}
  engine::Vec2 Measure(const std::string& utf8, float fontSize, bool bold) const override;

 private:
  FontLibrary& fonts_;
};

}  // namespace desktop
