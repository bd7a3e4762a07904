#pragma once
// Draws the object tree through an SDL_Renderer: the window's renderer and,
// for screenshots without a display, a software renderer on a surface. Draw
// order is tree order (a parent before its children, children in order);
// inactive objects and their children are skipped; every graphic takes the
// alpha of the canvas groups above it.
//
// The canvas is placed in the output by a Letterbox; glyphs are rasterised at
// the real output size of each text, so text stays sharp at any window size
// and on HiDPI screens.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Mesh.h"
#include "platform/desktop/ShapeRaster.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace desktop {

class Renderer {
 public:
  // `fonts` may be nullptr or not loaded: texts are then skipped.
  Renderer(SDL_Renderer* sdl, FontLibrary* fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the whole output to the bar colour, fills the canvas area with the
  // background colour and draws every root of the scene.
  void DrawScene(const engine::Scene& scene, const Letterbox& box);
  // Draws the scene letterboxed into the whole output of `window` and shows
  // it. With `software` (SDL's software renderer) large fills go straight
  // into the window's surface, which a resize replaces.
  void DrawSceneToWindow(const engine::Scene& scene, engine::Vec2 canvasSize, SDL_Window* window, bool software);
  void SetBarColor(engine::Color c) { barColor_ = c; }
  void SetBackgroundColor(engine::Color c) { backgroundColor_ = c; }

  SDL_Renderer* sdl() const { return sdl_; }
  // The surface a software renderer draws on (ARGB8888), or nullptr: large
  // translucent fills (the shade behind a pop-up) are then blended straight
  // into it, several times faster than SDL's own blended fill.
  void SetSoftwareTarget(SDL_Surface* surface) { softwareTarget_ = surface; }
  // Still frames (screenshots): every picture is made at its exact size at
  // once. Otherwise (a running window) a picture whose size or colour changes
  // from frame to frame is drawn scaled from the full picture until it holds
  // still, and each frame makes only so much.
  void SetStillFrames(bool still) { stillFrames_ = still; }
  // Cache sizes (for benchmarks and tests of the caches).
  std::size_t cachedTextTextures() const { return textTextures_.size(); }
  std::size_t cachedLayouts() const { return layouts_.size(); }
  std::size_t cachedShapes() const { return sized_.size(); }
  // Pictures read from files and held (each as pixels and a texture), and
  // the bytes they take.
  std::size_t heldPictures() const { return heldPictures_; }
  std::size_t heldPictureBytes() const { return pictureBytes_; }
  // Pixels of the pictures made and kept (shapes, sizes, tints, shadows).
  std::size_t madePixels() const { return madePixels_; }
  bool HoldsPicture(const std::string& path) const {
    auto it = pictures_.find(path);
    return it != pictures_.end() && it->second.texture;
  }
  // Pictures and the pictures made from them (sizes, tints, shadows) are
  // given back when not drawn for this many frames, and at once, least
  // recently drawn first, while the pictures take more than the budget.
  static constexpr std::uint64_t kPictureKeepFrames = 180;
  static constexpr std::size_t kPictureByteBudget = 40u << 20;

 private:
  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUse = 0;
  };
  struct LayoutEntry {
    TextLayoutResult layout;
    std::uint64_t lastUse = 0;
  };
  // A picture file as loaded: its texture at full size (for rotated draws)
  // and its pixels (for resampling to the size it is shown at).
  struct PictureEntry {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // ARGB8888
    int width = 0, height = 0;
    bool opaque = false;  // no alpha channel: drawn without blending when untinted
    bool smallCopy = false;  // read as a picture's small copy (see SpriteAt)
    std::uint64_t lastUse = 0;
  };
  // A made picture: a shape mask (source nullptr) or a picture at a size.
  // The colour is baked in (0 for the untinted mask or resampled picture).
  struct SizedKey {
    const void* source = nullptr;
    std::uint64_t packed = 0;
    std::uint32_t color = 0;
    bool operator==(const SizedKey&) const = default;
  };
  struct SizedKeyHash {
    std::size_t operator()(const SizedKey& k) const {
      return std::hash<std::uint64_t>()(k.packed ^ (static_cast<std::uint64_t>(k.color) * 0x9E3779B97F4A7C15ull)) ^
             (std::hash<const void*>()(k.source) * 31);
    }
  };
  struct MaskEntry {
    SDL_Surface* surface = nullptr;
    std::uint64_t lastUse = 0;
  };

  void DrawTree(const engine::GameObject& obj);
  void FindCover(const engine::GameObject& obj);
  static engine::Color ImageColor(const engine::GameObject& obj, const engine::Image& img, float alpha);
  void DrawImage(const engine::GameObject& obj, const engine::Image& img, const engine::Affine& m,
                 float alpha);
  void DrawRawImage(const engine::GameObject& obj, const engine::RawImage& img, const engine::Affine& m,
                    float alpha);
  void DrawText(const engine::GameObject& obj, const engine::Text& text, const engine::Affine& m,
                float alpha);
  void DrawLine(const engine::LineRenderer& line, const engine::Affine& m, float alpha);
  void DrawParticles(const engine::GameObject& obj, const engine::ParticleEffect& fx,
                     const engine::Affine& m, float alpha);
  // The shape of an image in its own space (convex), before filling.
  void ShapeOutline(engine::Image::Shape shape, const engine::Rect& r, float cornerRadius, float pixelScale,
                    std::vector<engine::Vec2>& out) const;
  void FillShape(const std::vector<engine::Vec2>& local, const engine::Rect& uvRect, const engine::Affine& m,
                 SDL_Color color, SDL_Texture* texture, float feather);

  // Unrotated drawing by copying made pictures (see ShapeRaster.h).
  SDL_Rect PixelBox(const engine::Affine& m, const engine::Rect& r) const;
  bool Visible(const SDL_Rect& r) const;
  void FillBox(const SDL_Rect& box, SDL_Color color);
  void FillExcept(const SDL_Rect& area, const SDL_Rect* hidden, SDL_Color color);
  // `hidden`: a part that something opaque will cover (a box's own body over
  // its shadow); the plain fill inside leaves it out.
  void DrawBox(const SDL_Rect& box, BoxShape shape, float radius, float feather, SDL_Color color,
               const SDL_Rect* hidden = nullptr);
  // Copies with the texture's own colours, `alpha` applied on top.
  void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, Uint8 alpha, bool opaque);
  // Draws `picture` filling `box`, cut to `mask`, with an optional part
  // (`crop`, in the pixels of the box) for horizontal and vertical fills.
  void DrawPicture(const PictureEntry& picture, const SDL_Rect& box, BoxShape mask, float radius,
                   const SDL_Rect* crop, SDL_Color color);
  const TextureEntry* ShapeTexture(BoxShape shape, float radius, float feather, int w, int h, SDL_Color color);
  bool MayMake(const SizedKey& key, std::size_t cost);
  const TextureEntry* SizedPicture(const PictureEntry& picture, int w, int h, BoxShape mask, float radius,
                                   SDL_Color color);
  // The blurred silhouette of a picture at w x h, `margin` larger all round.
  const TextureEntry* PictureShadow(const PictureEntry& picture, int w, int h, int margin, int blur, SDL_Color color);
  const TextureEntry* TintedTexture(const SizedKey& base, SDL_Surface* pixels, SDL_Color color);
  // Drops made pictures and masks not drawn for more than `keepFrames`.
  void PruneMade(std::uint64_t keepFrames);
  void DrawImageUpright(const engine::Image& img, const PictureEntry* picture, const engine::Rect& r,
                        const engine::Affine& m, float alpha, SDL_Color color);

  const PictureEntry* Picture(const std::string& path, bool rawPath);
  // The picture to draw `sprite` from at w x h pixels: its small copy (the
  // same name under a "Thumbs" folder next to it, made when the art is
  // built) when that copy is at least as large, else the picture itself.
  // `later`: set when the picture is to be read in a coming frame (this
  // frame's share of reading is spent); nothing is then drawn of it. With
  // `smallCopyOnly` (reading ahead) the picture itself is never read.
  const PictureEntry* SpriteAt(const std::string& sprite, float w, float h, bool* later, bool smallCopyOnly = false);
  // Whether `r` lies within a view's height above or below the current view.
  bool NearView(const SDL_Rect& r) const;
  // A picture about to come into view (a book sliding in from the side):
  // the view widened by a screen on each side.
  bool NearSideways(const SDL_Rect& r) const;
  // Pictures that will be drawn soon (a panel shrunk to nothing, a picture
  // just outside the screen) are read at the end of the frame, with the
  // time the frame left (see ReadAhead).
  void QueueReadAhead(const std::string& sprite);
  void ReadAhead();
  // Gives back pictures as kPictureKeepFrames and kPictureByteBudget say.
  void PrunePictures(bool overBudgetOnly);
  void FreePicture(std::unordered_map<std::string, PictureEntry>::iterator it);
  const TextureEntry* TextTexture(const std::string& text, int pixelSize, bool bold, int outline, SDL_Color color);
  const TextLayoutResult& Layout(const engine::Text& text, const TextLayoutParams& params, float pixelScale);
  void EndFrame();

  SDL_Renderer* sdl_;
  FontLibrary* fonts_;
  SDL_Surface* softwareTarget_ = nullptr;
  engine::Color barColor_ = engine::Color::Black();
  engine::Color backgroundColor_{0.12f, 0.14f, 0.2f, 1};
  engine::Affine view_;      // canvas -> output pixels
  float viewScale_ = 1;
  std::vector<SDL_Rect> clipStack_;
  const engine::Component* cover_ = nullptr;  // see DrawScene
  bool covered_ = false;
  Mesh mesh_;
  std::uint64_t frame_ = 0;
  std::unordered_map<std::string, PictureEntry> pictures_;
  std::unordered_map<std::string, std::string> smallCopies_;  // sprite -> its small copy's path, or ""
  std::size_t pictureBytes_ = 0;
  // Seconds spent in this frame reading small copies, the pictures of
  // scrolled views and the pictures read ahead, making sizes of small copies
  // and laying out texts, and the share of a frame they may take (past it,
  // the rest waits for the coming frames).
  double smallWorkSeconds_ = 0;
  static constexpr double kSmallCopySecondsPerFrame = 0.0025;
  // Reading ahead starts only while the frame has taken less than this: a
  // frame busy with what it must draw (a panel's first texts) leaves its
  // reading to the next ones.
  static constexpr double kReadAheadBeforeSeconds = 0.003;
  // Nor is a picture of a scrolled view read once the frame has taken this
  // long: it shows in the next frame.
  static constexpr double kReadSharedBeforeSeconds = 0.004;
  double FrameSeconds() const;  // since this frame began
  std::chrono::steady_clock::time_point frameStart_;
  std::vector<std::string> readAhead_;
  // Read ahead and not drawn since: not read ahead again once let go, so
  // that a picture parked out of view is not read over and over.
  std::unordered_set<std::string> readAheadUnused_;
  std::size_t heldPictures_ = 0;
  std::unordered_map<SizedKey, TextureEntry, SizedKeyHash> sized_;
  std::unordered_map<SizedKey, MaskEntry, SizedKeyHash> masks_;
  std::size_t madePixels_ = 0;  // pixels held by sized_
  bool stillFrames_ = false;
  // Pixels of resampling a frame may do (a few milliseconds).
  static constexpr std::size_t kMakeBudgetPerFrame = 600000;
  std::size_t makeBudget_ = kMakeBudgetPerFrame;
  std::unordered_map<SizedKey, std::uint64_t, SizedKeyHash> wanted_;  // asked for, not made: last frame
  std::unordered_map<std::string, TextureEntry> textTextures_;
  std::unordered_map<std::string, LayoutEntry> layouts_;
  // Reused buffers.
  std::vector<engine::Vec2> shape_, clipped_, points_, uv_;
};

}  // namespace desktop
