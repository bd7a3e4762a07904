#pragma once
// Where the shop's items stand: the items on offer close up in their grid
// (two to a row, then the bundles three to a row), so that an item the
// player cannot buy (ads already removed, packs a play pass leaves out)
// leaves no hole; and the panel ends above the banner while one is shown.
#include <vector>

namespace engine {
class GameObject;
}

namespace economy {

struct ShopGrid {
  engine::GameObject* content = nullptr;         // the scrolled list, anchored at its top
  std::vector<engine::GameObject*> pairs;        // two to a row, in this order
  std::vector<engine::GameObject*> bundles;      // three to a row, after the pairs
};

// Places the active items of `grid` and sizes its content to them.
void LayOutShopGrid(const ShopGrid& grid);

// The shop card: no taller than its list's content needs, and ending
// `bottomRoom` canvas units above the screen's bottom (0: no further down
// than the scene put it). It keeps its top edge while it is full height and
// stands in the middle of the room it has otherwise; its list stretches with
// it and scrolls what no longer fits.
class ShopCardFit {
 public:
  void Apply(engine::GameObject* card, float contentHeight, float bottomRoom, float canvasHeight);

 private:
  bool known_ = false;
  float baseHeight_ = 0, basePosY_ = 0, chrome_ = 0;
  float appliedRoom_ = -1, appliedContent_ = -1;
};

}  // namespace economy
