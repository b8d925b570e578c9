/*
 * Implements pixels, lines, bars and image blocks directly on the 320 x 200 frame buffer, with
 * mode and palette changes passed to the BIOS. VgaUseScreen must set frameBuffer before anything
 * draws or reads pixels, since the routines do not test it for null. Each drawing routine clips to
 * the screen, so callers may pass shapes that overhang it. VgaGetImage and VgaPutImage share one
 * block layout: two header words, then the rows without padding.
 */
#include "display/vga.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/machine/row_copy.h"
#include "platform/machine/video.h"

uint8_t* frameBuffer = nullptr;

namespace {

bool OnScreen(int x, int y) {
    return x >= 0 && x <= kVgaMaxX && y >= 0 && y <= kVgaMaxY;
}

// Low byte first, assembled bytewise so that neither alignment nor the host's byte order matters.
uint16_t LoadWord(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void StoreWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void VgaSetMode(int16_t mode) {
    BiosSetVideoMode(static_cast<uint8_t>(mode));
}

void VgaUseScreen() {
    frameBuffer = VgaVideoMemory();
}

void VgaPutPixel(int16_t x, int16_t y, uint8_t colour) {
    if (OnScreen(x, y)) {
        frameBuffer[y * kVgaScreenWidth + x] = colour;
    }
}

// Off-screen coordinates read as 0 instead of reading outside the frame buffer.
uint16_t VgaGetPixel(int16_t x, int16_t y) {
    return OnScreen(x, y) ? frameBuffer[y * kVgaScreenWidth + x] : 0;
}

uint16_t VgaImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t width = x2 - x1 + 1;
    const int16_t height = y2 - y1 + 1;
    // The result has 16 bits: a full screen, 64000 + 4 bytes, still fits.
    return static_cast<uint16_t>(std::abs(width) * std::abs(height) + kVgaBlockHeaderBytes);
}

// A rectangle given bottom-right first, or a block too small for it, is refused; the part of
// the rectangle off the screen is stored as colour 0.
void VgaGetImage(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, MemBlock& block) {
    if (x2 < x1 || y2 < y1) {
        return;
    }
    const uint32_t width = x2 - x1 + 1u;
    const uint32_t height = y2 - y1 + 1u;
    if (block.bytes == nullptr || width * height + kVgaBlockHeaderBytes > block.size) {
        return;
    }
    StoreWord(block.bytes, static_cast<uint16_t>(width));
    // A 13 x 12 brick stores the words 13 and 11; VgaPutImage adds the one back.
    StoreWord(block.bytes + 2, static_cast<uint16_t>(height - 1));
    // With x1 at 310 and a width of 13, 10 pixels are copied from each row on the screen and 3 are
    // zeroed. The stored row keeps its full width.
    const uint32_t visible = x1 <= kVgaMaxX ? std::min<uint32_t>(width, kVgaScreenWidth - x1) : 0;
    uint8_t* out = block.bytes + kVgaBlockHeaderBytes;
    for (uint32_t r = 0; r < height; ++r, out += width) {
        const uint32_t y = y1 + r;
        const uint32_t copied = y <= kVgaMaxY ? visible : 0;
        if (copied > 0) {
            std::memcpy(out, frameBuffer + y * kVgaScreenWidth + x1, copied);
        }
        std::memset(out + copied, 0, width - copied);
    }
}

// A block whose header words describe more pixels than it holds is refused; a block that
// reaches past the screen is drawn only where it is on the screen.
void VgaPutImage(uint16_t x, uint16_t y, const MemBlock& block) {
    if (block.bytes == nullptr || block.size < kVgaBlockHeaderBytes) {
        return;
    }
    const uint32_t width = LoadWord(block.bytes);
    const uint32_t height = LoadWord(block.bytes + 2) + 1u;
    if (width * height + kVgaBlockHeaderBytes > block.size) {
        return;
    }
    // Coordinates are unsigned, so -1 arrives as 65535 and the block is not drawn at all, rather
    // than clipped at the left.
    if (x > kVgaMaxX) {
        return;
    }
    const uint32_t visible = std::min<uint32_t>(width, kVgaScreenWidth - x);
    const uint8_t* in = block.bytes + kVgaBlockHeaderBytes;
    // The source advances by the full width even when less is visible; otherwise the rows of a
    // clipped image would slant.
    for (uint32_t r = 0; r < height && y + r <= kVgaMaxY; ++r, in += width) {
        CopyRow(frameBuffer + (y + r) * kVgaScreenWidth + x, in, visible);
    }
}

void VgaBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    // Corners are in order by now, so clipping is a maximum and a minimum: x from -5 to 3 becomes
    // 0 to 3, four bytes a row. If left passes right, the bar lies wholly beside the screen.
    const int left = std::max<int>(x1, 0);
    const int right = std::min<int>(x2, kVgaMaxX);
    if (left > right) {
        return;
    }
    for (int y = std::max<int>(y1, 0); y <= std::min<int>(y2, kVgaMaxY); ++y) {
        std::memset(frameBuffer + y * kVgaScreenWidth + left, colour,
                    static_cast<size_t>(right - left + 1));
    }
}

// Steps with an integer error term instead of a slope. From (0, 0) to (4, 2), err starts at -2 and
// the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2). A vertical line has dx 0, so err starts
// at 0 and x never moves. Both end points are drawn, and VgaPutPixel does the clipping.
void VgaLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    const int16_t dx = std::abs(x2 - x1);
    const int16_t dy = std::abs(y2 - y1);
    int16_t err = -((dx + 1) / 2);
    const int16_t sx = x2 > x1 ? 1 : -1;
    const int16_t sy = y2 > y1 ? 1 : -1;
    int16_t x = x1;
    int16_t y = y1;
    VgaPutPixel(x, y, colour);
    while (x != x2 || y != y2) {
        if (err < 0) {
            x += sx;
            err += dy;
        }
        if (err >= 0 && y != y2) {
            y += sy;
            err -= dx;
        }
        VgaPutPixel(x, y, colour);
    }
}

// Each side starts where the last one ended, so corners are written twice, which changes nothing
// because pixels are overwritten.
void VgaRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    VgaLine(x1, y1, x2, y1, colour);
    VgaLine(x2, y1, x2, y2, colour);
    VgaLine(x2, y2, x1, y2, colour);
    VgaLine(x1, y2, x1, y1, colour);
}

void VgaSetDacBlock(int16_t first, int16_t count, const uint8_t* table) {
    BiosSetDacBlock(first, count, table);
}
