// The letter picker: a name for the top ten typed without a keyboard. A grid of every character
// a name may hold, with Space, Backspace and ENTER, drawn by the window or the page over its
// own copy of the picture (never into the game's screen); choosing a cell types its keystroke.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine/keystroke.h"

enum class PickerMove { Up, Down, Left, Right };

class NamePicker {
  public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 13;

    struct Cell {
        std::string_view label;  // code page 437
        Keystroke key;
        int column;  // the first column it covers
        int span;    // how many columns it covers
    };

    // The cursor goes back to the first cell.
    void Reset();
    // Moves the cursor one cell, round the edges of the grid. Up and down keep to the column
    // the cursor came from, also across a wide cell.
    void Move(PickerMove move);
    // The keystroke choosing the cell under the cursor types.
    Keystroke Chosen() const { return Cursor().key; }
    const Cell& Cursor() const;

    int row() const { return row_; }
    static int CellsInRow(int row);
    static const Cell& CellAt(int row, int index);

  private:
    int row_ = 0;
    int cell_ = 0;
    int column_ = 0;  // the column up and down keep to
};

// Draws the picker over a picture of 0xAARRGGBB pixels, in the lower part of the screen, below
// the game's name box. The picture is the game's screen size: 320 or 640 wide, 200 high.
void DrawNamePicker(const NamePicker& picker, uint32_t* argb, int width, int height);
