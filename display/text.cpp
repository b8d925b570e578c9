/*
 * Draws text for the three displays behind one call, DrawLabel, and formats numbers for
 * fixed-width fields. In 256 colours a string passes through VgaDrawText to VgaDrawChar, which
 * sets the glyph's pixels in the frame buffer; CGA and EGA hand it to the graphics library. Glyph
 * backgrounds stay untouched, so a caller replacing text must first restore what lies behind it.
 */
#include "display/text.h"

#include "display/display_profile.h"
#include "display/font.h"
#include "display/vga.h"
#include "platform/machine/bgi.h"

namespace {

constexpr int16_t kEgaShadowColour = 6;
constexpr int16_t kEgaShadowOffset = 2;
constexpr size_t kMaxTextLength = 255;

// The EGA screen is twice as wide: a blank after every character keeps a text's share of it.
std::string Spaced(const std::string& text) {
    std::string spaced;
    for (char ch : text) {
        spaced += ch;
        spaced += ' ';
    }
    // Spacing doubles the length, so a text of 128 characters or more is cut: 256 becomes 255.
    if (spaced.size() > kMaxTextLength) {
        spaced.resize(kMaxTextLength);
    }
    return spaced;
}

}  // namespace

std::string RightAligned(int32_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, width - digits.size(), ' ');
    }
    return digits;
}

void VgaDrawChar(int16_t x, int16_t y, uint8_t ch, uint8_t colour) {
    const uint8_t* glyph = GlyphOf(ch);
    // The side panel's numbers are drawn again after every drop: a glyph wholly on the screen
    // goes straight into the frame buffer, without a bounds check for every pixel.
    if (x >= 0 && x + kGlyphColumns <= kVgaScreenWidth && y >= 0 &&
        y + kGlyphRows <= kVgaScreenHeight) {
        uint8_t* out = frameBuffer + y * kVgaScreenWidth + x;
        for (int row = 0; row < kGlyphRows; ++row, out += kVgaScreenWidth) {
            for (int column = 0; column < kGlyphColumns; ++column) {
                // Column 0 tests bit 4 and column 4 tests bit 0. Clear bits are skipped, leaving
                // the background visible.
                if (glyph[row] & (1 << (kGlyphColumns - 1 - column))) {
                    out[column] = colour;
                }
            }
        }
        return;
    }
    // Glyphs partly off the screen come here, where VgaPutPixel drops the outside pixels. At x 315
    // a glyph still fits (315 + 5 = 320); at 316 it is clipped.
    for (int row = 1; row <= kGlyphRows; ++row) {
        for (int column = 1; column <= kGlyphColumns; ++column) {
            if (glyph[row - 1] & (1 << (kGlyphColumns - column))) {
                VgaPutPixel(x + column - 1, y + row - 1, colour);
            }
        }
    }
}

void VgaDrawText(int16_t x, int16_t y, const std::string& text, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        VgaDrawChar(x + kCharAdvance * i, y, static_cast<uint8_t>(text[i]), colour);
    }
}

void DrawLabel(int16_t x, int16_t y, const std::string& text) {
    switch (displayKind) {
        case kVga256:
            // The shadow goes first so that the text covers it where they overlap.
            VgaDrawText(x + 1, y, text, kShadowColour);
            VgaDrawText(x, y, text, kTextColour);
            break;
        case kCga:
            OutTextXY(x, y, text);
            break;
        case kEga: {
            const std::string spaced = Spaced(text);
            SetColor(kEgaShadowColour);
            OutTextXY(x + kEgaShadowOffset, y, spaced);
            // Also leaves the text colour current for later library calls.
            SetColor(profile.textColor);
            OutTextXY(x, y, spaced);
            break;
        }
        default:
            break;
    }
}
