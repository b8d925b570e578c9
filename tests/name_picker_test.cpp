// The letter picker: every character a name may hold, once; its moves round the grid; and its
// picture, which covers only its own panel below the name box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/realtime/name_picker.h"

namespace {

// The characters a name may hold, in code page 437: the capitals, Ä Ö Ü, the small letters,
// ä ö ü ß, space, full stop and the digits; then Backspace and ENTER.
std::vector<uint8_t> NameKeys() {
    // The literal is split after \x9a because a hex escape takes every hex digit that follows:
    // joined to the small letters, it would swallow the a, b, c and so on.
    const std::string chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8e\x99\x9a"
        "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\xe1"
        " .0123456789\x08\x0d";
    // Copies through iterators, so each char is converted to uint8_t and 0x8e becomes 142 even
    // where char is signed.
    return {chars.begin(), chars.end()};
}

// Both lists are sorted before they are compared, so the order of the cells does not matter, but a
// missing, extra or doubled character does.
TEST(NamePicker, HoldsEveryCharacterOfANameOnce) {
    std::vector<uint8_t> keys;
    for (int row = 0; row < NamePicker::kRows; ++row) {
        for (int i = 0; i < NamePicker::CellsInRow(row); ++i) {
            EXPECT_FALSE(NamePicker::CellAt(row, i).key.extended);
            keys.push_back(NamePicker::CellAt(row, i).key.code);
        }
    }
    std::vector<uint8_t> expected = NameKeys();
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

struct MoveCase {
    const char* what;
    std::vector<PickerMove> moves;
    uint8_t chosen;
};

TEST(NamePicker, MovesRoundTheGridAndKeepToItsColumn) {
    using enum PickerMove;
    // Space is a wide cell starting in column 5. Going up from column 7 (H) lands on it, and
    // coming down again returns to H, so the column is remembered. Reaching Space sideways from
    // Backspace takes its first column instead, and up from there is 0x81.
    const MoveCase cases[] = {
        {"at the start", {}, 'A'},
        {"right", {Right, Right}, 'C'},
        {"left round the edge", {Left}, 'M'},
        {"down a row", {Down}, 'N'},
        {"the small letters", {Down, Down, Right}, 'b'},
        {"the umlauts", {Down, Down, Down, Down, Right, Right}, 0x9a},
        {"up round the top", {Up}, '5'},
        {"down into the wide cell of Space",
         {Right, Right, Right, Right, Right, Right, Right, Up},
         ' '},
        {"and back to the column it came from",
         {Left, Left, Left, Left, Left, Left, Up, Down},
         'H'},
        {"ENTER at the end of the last row", {Up, Left}, 13},
        {"Backspace before it", {Up, Left, Left}, 8},
        {"up from a wide cell to its first column", {Up, Left, Left, Left, Up}, 0x81},
        {"right from the last digit", {Up, Right, Right, Right, Right, Right}, ' '},
    };
    for (const MoveCase& c : cases) {
        NamePicker picker;
        for (PickerMove move : c.moves) {
            picker.Move(move);
        }
        EXPECT_EQ(picker.Chosen().code, c.chosen) << c.what;
    }
}

// Fills the picture before the picker is drawn; DrawnBox counts a pixel that still has this value
// as untouched.
constexpr uint32_t kGame = 0xFF123456;

std::vector<uint32_t> Drawn(const NamePicker& picker, int width) {
    std::vector<uint32_t> argb(static_cast<size_t>(width) * 200, kGame);
    DrawNamePicker(picker, argb.data(), width, 200);
    return argb;
}

// Starts inside out, so the first drawn pixel sets all four edges, which are inclusive.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box DrawnBox(const std::vector<uint32_t>& argb, int width) {
    Box box;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
            if (argb[static_cast<size_t>(y) * width + x] != kGame) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

TEST(NamePicker, DrawsBelowTheNameBoxAndTwiceAsWideOnEga) {
    const NamePicker picker;
    const Box narrow = DrawnBox(Drawn(picker, 320), 320);
    EXPECT_GT(narrow.top, 125) << "the name box, at lines 75 to 125 at the lowest, stays seen";
    EXPECT_LE(narrow.bottom, 199);
    EXPECT_GE(narrow.left, 0);
    EXPECT_LE(narrow.right, 319);
    // Inclusive edges of a centred panel add up to 319 on 320 columns. An empty picture fails here
    // too, since its box keeps the starting values.
    EXPECT_EQ(narrow.left + narrow.right, 319) << "centred";
    const Box wide = DrawnBox(Drawn(picker, 640), 640);
    EXPECT_EQ(wide.left, 2 * narrow.left);
    // Column x becomes columns 2x and 2x + 1, so a right edge at 309 would become 619.
    EXPECT_EQ(wide.right, 2 * narrow.right + 1);
    EXPECT_EQ(wide.top, narrow.top);
}

// Moving there and back must restore the exact picture, so no trace of an earlier move may remain
// in it.
TEST(NamePicker, TheCursorIsSeen) {
    NamePicker picker;
    const std::vector<uint32_t> before = Drawn(picker, 320);
    picker.Move(PickerMove::Right);
    EXPECT_NE(Drawn(picker, 320), before);
    picker.Move(PickerMove::Left);
    EXPECT_EQ(Drawn(picker, 320), before);
}

}  // namespace
