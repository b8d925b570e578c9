/*
 * Sends block copies and rectangle fills to one of two sets of routines, chosen from displayKind
 * at the time of the call, so the display must be set up first.
 */
#include "display/blocks.h"

#include "display/display_profile.h"
#include "display/vga.h"
#include "platform/machine/bgi.h"

void PutImageBlock(int16_t x, int16_t y, const MemBlock& block) {
    if (displayKind == kVga256) {
        VgaPutImage(x, y, block);
    } else {
        PutImage(x, y, block, NormalPut);
    }
}

void GetImageBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, MemBlock& block) {
    if (displayKind == kVga256) {
        VgaGetImage(x1, y1, x2, y2, block);
    } else {
        GetImage(x1, y1, x2, y2, block);
    }
}

void FillBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t vgaColour,
               int16_t bgiColour) {
    if (displayKind == kVga256) {
        VgaBar(x1, y1, x2, y2, vgaColour);
    } else {
        // Bar fills in the current style, so the style is set first.
        SetFillStyle(SolidFill, bgiColour);
        Bar(x1, y1, x2, y2);
    }
}
