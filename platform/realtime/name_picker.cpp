/*
 * Lets a name be typed by moving a cursor over a fixed grid of cells, and draws that grid as a
 * panel over the picture. Move and DrawNamePicker both read kGrid, so a cell's column decides
 * where it is drawn as well as which cell a step up or down lands on. The cursor is a row, a cell
 * index in it and a remembered column, because the last row has fewer and partly wider cells than
 * the others.
 */
#include "platform/realtime/name_picker.h"

#include <array>
#include <span>

#include "platform/machine/key_codes.h"
#include "platform/realtime/argb_canvas.h"

namespace {

using Cell = NamePicker::Cell;

constexpr Cell Char(const char* label, int column) {
    return {label, {false, static_cast<uint8_t>(label[0])}, column, 1};
}

// A row of thirteen single characters, one a column.
constexpr std::array<Cell, NamePicker::kColumns> Letters(const char* chars) {
    constexpr int kColumns = NamePicker::kColumns;
    std::array<Cell, kColumns> row{};
    for (int i = 0; i < kColumns; ++i) {
        row[i] = {std::string_view(chars + i, 1), {false, static_cast<uint8_t>(chars[i])}, i, 1};
    }
    return row;
}

// Every character a name may hold: the capitals, the small letters, the umlauts and sharp s
// (code page 437), the full stop and the digits; then Space, Backspace and ENTER.
constexpr auto kRow0 = Letters("ABCDEFGHIJKLM");
constexpr auto kRow1 = Letters("NOPQRSTUVWXYZ");
constexpr auto kRow2 = Letters("abcdefghijklm");
constexpr auto kRow3 = Letters("nopqrstuvwxyz");
// The full stop also ends the last hex escape: a digit directly after it would be read as part of
// the escape.
constexpr auto kRow4 = Letters("\x8e\x99\x9a\x84\x94\x81\xe1.01234");
// Columns must rise from 0, as Move's search relies on it, and the spans fill all thirteen: five
// single digits, then 3 + 2 + 3.
constexpr std::array<Cell, 8> kRow5 = {
    Char("5", 0),
    Char("6", 1),
    Char("7", 2),
    Char("8", 3),
    Char("9", 4),
    Cell{"SPACE", {false, kKeySpace}, 5, 3},
    Cell{"<-", {false, kKeyBackspace}, 8, 2},
    Cell{"ENTER", {false, kKeyEnter}, 10, 3},
};
constexpr std::array<std::span<const Cell>, NamePicker::kRows> kGrid = {
    kRow0, kRow1, kRow2, kRow3, kRow4, kRow5,
};

// The panel in the game's 320 x 200 coordinates, below the name box, which ends at line 125
// at the lowest.
constexpr int kCellWidth = 20;
constexpr int kRowHeight = kCanvasGlyphSize + 1;
constexpr int kPad = 2;
constexpr int kHintRows = 1;
constexpr int kPanelWidth = NamePicker::kColumns * kCellWidth + 2 * kPad;
constexpr int kPanelHeight = (NamePicker::kRows + kHintRows) * kRowHeight + 2 * kPad;
constexpr int kPanelX = (320 - kPanelWidth) / 2;
constexpr int kPanelY = 200 - kPanelHeight - 1;
constexpr std::string_view kHint = "A TYPE   B ERASE   START ENTER";

constexpr uint32_t kPanelColour = 0xFF102040;
constexpr uint32_t kFrameColour = 0xFFD0D0D0;
constexpr uint32_t kTextColour = 0xFFF0F0F0;
constexpr uint32_t kHintColour = 0xFF90A0C0;
constexpr uint32_t kCursorColour = 0xFFF0C020;

}  // namespace

int NamePicker::CellsInRow(int row) {
    return static_cast<int>(kGrid[row].size());
}

const Cell& NamePicker::CellAt(int row, int index) {
    return kGrid[row][index];
}

const Cell& NamePicker::Cursor() const {
    return CellAt(row_, cell_);
}

void NamePicker::Reset() {
    row_ = 0;
    cell_ = 0;
    column_ = 0;
}

void NamePicker::Move(PickerMove move) {
    switch (move) {
        case PickerMove::Left:
        case PickerMove::Right: {
            const int step = move == PickerMove::Right ? 1 : -1;
            // Adding the row's length keeps a step left of cell 0 from going negative: in the last
            // row (0 - 1 + 8) % 8 = 7, the ENTER cell.
            cell_ = (cell_ + step + CellsInRow(row_)) % CellsInRow(row_);
            column_ = Cursor().column;
            return;
        }
        case PickerMove::Up:
        case PickerMove::Down: {
            const int step = move == PickerMove::Down ? 1 : -1;
            row_ = (row_ + step + kRows) % kRows;
            cell_ = 0;
            // Picks the last cell that starts at or before the remembered column, which stays
            // unchanged: up from H in column 7 wraps to SPACE, which starts in column 5, and up
            // again reaches the full stop in column 7.
            while (cell_ + 1 < CellsInRow(row_) && CellAt(row_, cell_ + 1).column <= column_) {
                ++cell_;
            }
            return;
        }
    }
}

void DrawNamePicker(const NamePicker& picker, uint32_t* argb, int width, int height) {
    const ArgbCanvas canvas = ArgbCanvas::Over(argb, width, height);
    canvas.Fill(kPanelX, kPanelY, kPanelWidth, kPanelHeight, kPanelColour);
    canvas.Frame(kPanelX, kPanelY, kPanelWidth, kPanelHeight, kFrameColour);
    const int gridX = kPanelX + kPad;
    const int gridY = kPanelY + kPad;
    for (int row = 0; row < NamePicker::kRows; ++row) {
        for (int i = 0; i < NamePicker::CellsInRow(row); ++i) {
            const Cell& cell = NamePicker::CellAt(row, i);
            const int x = gridX + cell.column * kCellWidth;
            const int y = gridY + row * kRowHeight;
            const int w = cell.span * kCellWidth;
            // Comparing addresses works because CellAt and Cursor both return references into
            // kGrid; copies would not match.
            const bool chosen = &cell == &picker.Cursor();
            if (chosen) {
                canvas.Fill(x, y, w, kRowHeight, kCursorColour);
            }
            canvas.Text(x + (w - CanvasTextWidth(cell.label)) / 2, y + 1, cell.label,
                        chosen ? kPanelColour : kTextColour);
        }
    }
    const int hintY = gridY + NamePicker::kRows * kRowHeight + 1;
    canvas.Text(kPanelX + (kPanelWidth - CanvasTextWidth(kHint)) / 2, hintY, kHint, kHintColour);
}
