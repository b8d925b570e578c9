#include "tools/artwork/bricks.h"

namespace {

constexpr int kTroublemaker = 7;
// The face of a brick: its last column and row are the grout between neighbouring cells.
constexpr int kFaceRight = kCellWidth - 2;
constexpr int kFaceBottom = kCellHeight - 2;
constexpr int kMarkX = 3;
constexpr int kMarkY = 2;
constexpr int kStripePeriod = 4;
constexpr int kStripeWidth = 2;

// Each kind's own mark, so that kinds stay apart where colours are few.
const Bitmap kMarks[kBrickKinds] = {
    {},
    {"......", ".####.", "######", "######", "######", ".####.", "......"},  // disc
    {"..##..", "..##..", "######", "######", "######", "..##..", "..##.."},  // cross
    {"......", "..##..", ".####.", "######", ".####.", "..##..", "......"},  // diamond
    {"######", "######", "##..##", "##..##", "##..##", "######", "######"},  // square ring
    {"#....#", "##..##", ".####.", "..##..", ".####.", "##..##", "#....#"},  // saltire
    {"......", "..##..", "..##..", ".####.", ".####.", "######", "......"},  // triangle
    {".####.", "######", "#.##.#", "######", ".####.", "..##..", ".#..#."},  // skull
    {"..##..", "..##..", "######", ".####.", "..##..", "......", "######"},  // down to the floor
};

void PaintFace(Surface& s, const Look& look, int x, int y, int k) {
    const BrickColours& c = look.kinds[k];
    BevelBox(s, x, y, x + kFaceRight, y + kFaceBottom, c.light, c.fill, c.dark);
}

// Warning stripes across the face, then a dark window for the skull.
void PaintTroublemaker(Surface& s, const Look& look, int x, int y) {
    const BrickColours& c = look.kinds[kTroublemaker];
    for (int dy = 0; dy <= kFaceBottom; ++dy) {
        for (int dx = 0; dx <= kFaceRight; ++dx) {
            const bool stripe = (dx + dy) % kStripePeriod < kStripeWidth;
            Plot(s, x + dx, y + dy, stripe ? look.hazard : c.dark);
        }
    }
    FillRect(s, x + 2, y + 1, x + kFaceRight - 2, y + kFaceBottom - 1, c.fill);
    DrawBitmap(s, x + kMarkX, y + kMarkY, kMarks[kTroublemaker], c.mark);
}

// A dotted outline on the well background.
void PaintEmptySlot(Surface& s, const Look& look, int x, int y) {
    for (int dx = 0; dx <= kFaceRight; dx += 2) {
        Plot(s, x + dx, y, look.slotFrame);
        Plot(s, x + dx, y + kFaceBottom, look.slotFrame);
    }
    for (int dy = 0; dy <= kFaceBottom; dy += 2) {
        Plot(s, x, y + dy, look.slotFrame);
        Plot(s, x + kFaceRight, y + dy, look.slotFrame);
    }
}

}  // namespace

void PaintBrick(Surface& s, const Look& look, int x, int y, int k) {
    FillRect(s, x, y, x + kCellWidth - 1, y + kCellHeight - 1, look.well);
    if (k == 0) {
        return;
    }
    if (k == kEmptySlotImage) {
        PaintEmptySlot(s, look, x, y);
    } else if (k == kTroublemaker) {
        PaintTroublemaker(s, look, x, y);
    } else {
        PaintFace(s, look, x, y, k);
        DrawBitmap(s, x + kMarkX, y + kMarkY, kMarks[k], look.kinds[k].mark);
    }
}

void PaintBackdrop(Surface& s, const Look& look, int x, int y, int width) {
    const int right = x + width - 2;
    const int bottom = y + kCellHeight - 2;
    FillRect(s, x, y, x + width - 1, y + kCellHeight - 1, look.panel);
    // Sunken: the dark edge on top and left, the light one below and right.
    BevelBox(s, x, y, right, bottom, look.backdrop.light, look.backdrop.fill, look.backdrop.dark);
}
