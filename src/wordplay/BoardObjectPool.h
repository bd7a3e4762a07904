#pragma once
// The board's cells and their pool. A cell is an image (the square) with a
// child text (the letter), a GridCellController naming the letter it holds,
// and a PooledObject naming the pool that made it. Cells are recycled between
// levels so that opening a level makes no objects once the pool is warm.
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace wordplay {

class BoardObjectPool;

class PooledObject : public engine::CloneableComponent<PooledObject> {
 public:
  BoardObjectPool* pool = nullptr;
  const char* TypeName() const override { return "PooledObject"; }
};

// The letter a cell holds and the cell's tap.
class GridCellController : public engine::CloneableComponent<GridCellController>,
                           public engine::IPointerClickHandler {
 public:
  int wordIndex = -1;
  int charIndex = -1;
  const char* TypeName() const override { return "GridCellController"; }
  void OnPointerClick(const engine::PointerEventData& e) override;
  // The tap rule, also callable without a pointer event.
  void OnCellTapped();
};

// The parts of a cell object.
engine::Image* CellImage(engine::GameObject& cell);
engine::Text* CellText(engine::GameObject& cell);  // the child text "Text"
// Whether the cell's letter is showing.
bool CellLetterShown(engine::GameObject& cell);
void SetCellLetterShown(engine::GameObject& cell, bool shown);

class BoardObjectPool : public engine::Component {
 public:
  engine::GameObject* cellTemplate = nullptr;
  engine::Color defautlColor = engine::Color::White();
  int amountOfPoolFirst = 100;
  std::vector<engine::GameObject*> inactiveInstances;  // a stack: back is next out

  const char* TypeName() const override { return "BoardObjectPool"; }
  void Start() override;
  // Makes cells in advance until `count` wait in the pool.
  void Prefill(int count);
  engine::GameObject& GetObject();
  void ReturnObject(engine::GameObject& toReturn);

 private:
  engine::GameObject& MakeCell();
};

}  // namespace wordplay
