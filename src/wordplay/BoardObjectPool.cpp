/*
 * Makes board cells, lends them out and takes them back for reuse. GetObject pops a waiting cell,
 * or makes one when none is left, and hands it over active and without a parent. ReturnObject
 * strips what play added to the cell and parks it inactive under the pool. The PooledObject on a
 * cell ties it to its pool, and a cell from elsewhere is destroyed instead of stored.
 */
#include "wordplay/BoardObjectPool.h"

#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"

namespace wordplay {

engine::Image* CellImage(engine::GameObject& cell) { return cell.GetComponent<engine::Image>(); }

engine::Text* CellText(engine::GameObject& cell) {
  if (auto* child = cell.Find("Text")) return child->GetComponent<engine::Text>();
  return nullptr;
}

// Goes by the text component's enabled flag, not its string; a cell without a text counts as not
// showing.
bool CellLetterShown(engine::GameObject& cell) {
  auto* text = CellText(cell);
  return text && text->enabled();
}

void SetCellLetterShown(engine::GameObject& cell, bool shown) {
  if (auto* text = CellText(cell)) text->SetEnabled(shown);
}

void BoardObjectPool::Start() { Prefill(amountOfPoolFirst); }

void BoardObjectPool::Prefill(int count) {
  // Counts the cells waiting, not those ever made: with 30 waiting and a count of 100, 70 are
  // added.
  while (static_cast<int>(inactiveInstances.size()) < count) {
    engine::GameObject& cell = MakeCell();
    cell.SetParent(&gameObject(), false);
    cell.SetActive(false);
    inactiveInstances.push_back(&cell);
  }
}

engine::GameObject& BoardObjectPool::MakeCell() {
  if (!cellTemplate) {
    // Without a template the pool still hands out plain cells, so a broken
    // scene shows flat squares instead of stopping the level.
    engine::Log::Error("BoardObjectPool: no cell template; making plain cells");
    engine::GameObject& cell = gameObject().CreateChild("Cell");
    cell.AddComponent<engine::Image>();
    cell.CreateChild("Text").AddComponent<engine::Text>();
    cell.AddComponent<GridCellController>();
    cell.AddComponent<PooledObject>().pool = this;
    return cell;
  }
  engine::GameObject& cell = engine::GameObject::Instantiate(*cellTemplate, &gameObject());
  cell.SetActive(true);
  auto* pooled = cell.GetComponent<PooledObject>();
  if (!pooled) pooled = &cell.AddComponent<PooledObject>();
  // Set even when the template brought its own PooledObject, since ReturnObject refuses a cell
  // whose pool is not this one.
  pooled->pool = this;
  if (!cell.GetComponent<GridCellController>()) cell.AddComponent<GridCellController>();
  return cell;
}

engine::GameObject& BoardObjectPool::GetObject() {
  engine::GameObject* cell = nullptr;
  // Entries marked destroyed are dropped on the way, so the loop ends with a usable cell or an
  // empty stack.
  while (!inactiveInstances.empty() && !cell) {
    cell = inactiveInstances.back();
    inactiveInstances.pop_back();
    if (cell->destroyed()) cell = nullptr;
  }
  if (!cell) cell = &MakeCell();
  cell->SetParent(nullptr, false);
  cell->SetActive(true);
  return *cell;
}

void BoardObjectPool::ReturnObject(engine::GameObject& toReturn) {
  // Comes first so that no running tween goes on changing a cell that is waiting or already lent
  // out again.
  engine::Tween::Cancel(toReturn);
  auto* pooled = toReturn.GetComponent<PooledObject>();
  if (!pooled || pooled->pool != this) {
    engine::Log::Warning(toReturn.name() + " was returned to a pool it wasn't spawned from! Destroying.");
    // Detached first, so that a board being emptied does not see it again
    // before the deferred destroy happens.
    toReturn.SetParent(nullptr, false);
    engine::GameObject::Destroy(&toReturn);
    return;
  }
  if (auto* image = CellImage(toReturn)) image->color = defautlColor;
  SetCellLetterShown(toReturn, false);
  for (const char* name : {"highlight", "coin"}) {
    // A cell may carry several children of one name. Each is detached before its deferred destroy;
    // otherwise Find would keep returning the same child and the loop would not end.
    while (auto* child = toReturn.Find(name)) {
      child->SetParent(nullptr, false);
      engine::GameObject::Destroy(child);
    }
  }
  toReturn.SetParent(&gameObject(), false);
  toReturn.SetActive(false);
  inactiveInstances.push_back(&toReturn);
}

}  // namespace wordplay
