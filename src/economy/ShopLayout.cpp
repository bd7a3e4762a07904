#include "economy/ShopLayout.h"

#include <algorithm>

#include "platform/engine/Object.h"

namespace economy {

namespace {

constexpr float kTopGap = 5;       // above the first row
constexpr float kRowGap = 10;      // between two rows of pairs
constexpr float kBundleGap = 15;   // between the pairs and the bundles
constexpr float kBottomGap = 10;   // under the last row
constexpr float kPairX = 118;      // the two columns' centres
constexpr float kBundleX = 158;    // the three bundle columns' step
constexpr float kCardMargin = 8;   // between the card and the banner

void Place(engine::GameObject* item, float x, float top) {
  engine::RectTransform& r = item->rect();
  r.anchoredPosition = {x, -(top + r.sizeDelta.y / 2)};
}

std::vector<engine::GameObject*> Shown(const std::vector<engine::GameObject*>& items) {
  std::vector<engine::GameObject*> out;
  for (auto* o : items) {
    if (o && o->activeSelf()) out.push_back(o);
  }
  return out;
}

}  // namespace

void LayOutShopGrid(const ShopGrid& grid) {
  if (!grid.content) return;
  float top = kTopGap;
  const auto pairs = Shown(grid.pairs);
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    const bool alone = i + 1 == pairs.size();
    float height = pairs[i]->rect().sizeDelta.y;
    Place(pairs[i], alone ? 0 : -kPairX, top);
    if (!alone) {
      Place(pairs[i + 1], kPairX, top);
      height = std::max(height, pairs[i + 1]->rect().sizeDelta.y);
    }
    top += height + kRowGap;
  }
  const auto bundles = Shown(grid.bundles);
  if (!bundles.empty()) top += kBundleGap - kRowGap;
  for (std::size_t i = 0; i < bundles.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bundles.size() - i);
    float height = 0;
    for (std::size_t k = 0; k < n; ++k) {
      // Centred on the row: 3 at -step, 0, +step; 2 at -step/2, +step/2.
      const float x = (static_cast<float>(k) - static_cast<float>(n - 1) / 2) * kBundleX;
      Place(bundles[i + k], x, top);
      height = std::max(height, bundles[i + k]->rect().sizeDelta.y);
    }
    top += height + kRowGap;
  }
  if (!pairs.empty() || !bundles.empty()) top += kBottomGap - kRowGap;
  grid.content->rect().sizeDelta.y = top;
}

void ShopCardFit::Apply(engine::GameObject* card, float contentHeight, float bottomRoom, float canvasHeight) {
  if (!card || canvasHeight <= 0) return;
  engine::RectTransform& r = card->rect();
  if (!known_) {
    known_ = true;
    baseHeight_ = r.sizeDelta.y;
    basePosY_ = r.anchoredPosition.y;
    // What the card shows around its list (title row, margins).
    const engine::GameObject* list = card->Find("ShopList");
    chrome_ = list ? -list->rect().sizeDelta.y : 0;
  }
  if (bottomRoom == appliedRoom_ && contentHeight == appliedContent_) return;
  appliedRoom_ = bottomRoom;
  appliedContent_ = contentHeight;
  // Measured from the screen's middle, as the card is placed.
  const float top = basePosY_ + baseHeight_ / 2;
  const float baseBottom = basePosY_ - baseHeight_ / 2;
  const float lowest = bottomRoom > 0 ? std::max(baseBottom, bottomRoom + kCardMargin - canvasHeight / 2) : baseBottom;
  const float height = std::min(top - lowest, contentHeight > 0 ? contentHeight + chrome_ : top - lowest);
  r.sizeDelta.y = height;
  r.anchoredPosition.y = (top + lowest) / 2;
}

}  // namespace economy
