#pragma once
// The board of the level screen: the grid of cells taken from the cell pool
// and sized to the board area, the letters and coins laid into it, a
// half-played level laid back in, the level colour and the dark levels, the
// background picture, and whether the board is in play.
//
// One board belongs to the level screen (LevelManager), which opens levels
// on it and is the name the rest of the game calls.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "puzzle/Puzzle.h"

namespace engine {
class GridLayoutGroup;
class Image;
class RawImage;
}  // namespace engine

namespace wordplay {

class BoardObjectPool;
class LevelManager;

// Board sizing: the unit of a board of `rows` x `columns` cells in a
// container of `width` x `height`; a cell is 10 units, gaps 1 unit across and
// 2 down. Boards up to 5 x 5 are sized as square 4 x 4 or 5 x 5 boards.
float BoardUnit(int rows, int columns, float width, float height);
// Whether a background name (city word + section 1..6) is one of the dark
// backgrounds: a plain substring search over the fixed list text.
bool IsDarkBackgroundName(const std::string& backgroundName);
// The distinct word lengths of a puzzle, in the order of PuzzleWords.
std::vector<int> DistinctWordLengths(const PuzzleUncrossed& puzzle);

class LevelBoard {
 public:
  explicit LevelBoard(LevelManager& screen) : screen_(screen) {}
  LevelBoard(const LevelBoard&) = delete;
  LevelBoard& operator=(const LevelBoard&) = delete;

  // ---- wired from the scene ------------------------------------------------
  engine::GridLayoutGroup* glg = nullptr;
  BoardObjectPool* pool = nullptr;
  engine::GameObject* CoinImage = nullptr;  // template of a cell's coin
  engine::Image* gamePlayBG = nullptr;
  engine::RawImage* gameplaybgRawImage = nullptr;
  engine::Color darkCellcolor{0.13f, 0.16f, 0.24f, 1.0f};

  // ---- the board of the open level -----------------------------------------
  std::vector<std::vector<engine::Image*>> GridCellObjects;  // [row][column]
  std::vector<int> levelWordsLengths;
  engine::Color LevelColor{0.2f, 0.55f, 0.85f, 1};

  // Lays the open level's board in: cleared, sized, its cells taken from the
  // pool and popped in word by word, a half-played level laid back in.
  engine::Routine loadGrid();
  engine::Routine setGrid();
  engine::Routine clearGrid();
  engine::Routine clearGridAnimate();
  bool isDarkLevel() const;
  void setLevelColor();
  engine::Routine SetBackgroundImage();
  // The cell object at a board position (nullptr outside the board).
  engine::GameObject* CellAt(int row, int column) const;
  // The cell object of letter `charIndex` of word `wordIndex`.
  engine::GameObject* CellOf(int wordIndex, int charIndex) const;
  // A found word's cell: letter shown in white on the level colour.
  void MarkCellFound(engine::GameObject& cell);
  // Whether every routine that lays the board in has ended.
  bool boardReady() const { return boardReady_; }

  // ---- the board in play ---------------------------------------------------
  // A board is in play from the moment it is laid out until its level is
  // finished or it is cleared (the back key, the finish). Whatever runs over
  // several frames on a board (a hint's reveals, a late save) belongs to the
  // board it started on: it keeps boardToken() and asks boardInPlay(token)
  // before each step, so that it never saves, charges or finishes a level on
  // a board that is gone.
  int boardToken() const { return boardGeneration_; }
  bool boardInPlay() const { return boardInPlay_; }
  bool boardInPlay(int token) const { return boardInPlay_ && token == boardGeneration_; }
  // The player leaves the board (the back key): it is no longer in play, also
  // when it is still being built (it is not put in play once laid out).
  void LeaveBoard() {
    boardInPlay_ = false;
    leftBoard_ = boardGeneration_;
  }
  // The level on the board is finished: the board is no longer in play.
  void EndPlay() { boardInPlay_ = false; }

 private:
  // Step 6 of loadGrid: the saved extra words, hinted letters and found
  // words of the level in progress shown on the new board.
  void RestoreLevelInProgress(bool dark);

  LevelManager& screen_;
  bool boardReady_ = false;
  bool boardInPlay_ = false;
  int boardGeneration_ = 0;
  int leftBoard_ = -1;  // the generation of the board last left by the player
  std::string shownPicture_;  // the section whose downloaded picture is the background
};

}  // namespace wordplay
