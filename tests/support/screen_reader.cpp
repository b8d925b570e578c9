/*
 * Compares screenshot pixels with font glyphs, and computes the pixels a text should set. A
 * TextLook with font, spacing and colours is handed down from call to call: TextAt calls ReadText,
 * which tests a cell with CellShows and falls back on DecodeCell, which runs CellShows over the
 * font's characters. Reading and TextPixels both take their shapes from GlyphSet, so they agree on
 * them. The functions keep no state between calls.
 */
#include "support/screen_reader.h"

#include "platform/machine/bgi.h"
#include "support/glyphs5x7.h"

namespace {

int GlyphWidth(Font font) {
    return font == Font::Small5x7 ? 5 : 8;
}

int GlyphHeight(Font font) {
    return font == Font::Small5x7 ? 7 : 8;
}

// Positions outside the glyph count as clear, which CellShows relies on in the gap after a glyph,
// where the column runs past its width.
bool GlyphSet(Font font, uint8_t code, int column, int row) {
    if (column < 0 || column >= GlyphWidth(font) || row < 0 || row >= GlyphHeight(font)) {
        return false;
    }
    if (font == Font::Small5x7) {
        return Glyph5x7Of(code).rows[row][column] == '#';
    }
    // The top bit is the leftmost pixel: column 0 tests 0x80, column 7 tests 0x01.
    return (kBgiFont8x8[code][row] & (0x80 >> column)) != 0;
}

bool OnScreen(const Png& screen, int x, int y) {
    return x >= 0 && x < screen.width && y >= 0 && y < screen.height;
}

// True when the cell whose top-left pixel is (x, y) shows the glyph of `code`: ink on the
// glyph's pixels, the shadow where it peeks out, and no ink anywhere else in the cell.
bool CellShows(const Png& screen, const TextLook& look, int x, int y, uint8_t code) {
    auto inkAt = [&](int dx, int dy) {
        // dx is negative left of the shadow's start; without the test -1 / 2 would round to 0 and
        // read column 0.
        return dx >= 0 && GlyphSet(look.font, code, dx / look.stretch, dy);
    };
    for (int dy = 0; dy < GlyphHeight(look.font); ++dy) {
        for (int dx = 0; dx < look.advance; ++dx) {
            if (!OnScreen(screen, x + dx, y + dy)) {
                // A cell cut by the screen's edge is judged by the part that shows.
                continue;
            }
            const uint8_t pixel = screen.at(x + dx, y + dy);
            if (inkAt(dx, dy)) {
                if (pixel != look.ink) {
                    return false;
                }
            } else if (look.shadow && inkAt(dx - look.shadowDx, dy)) {
                // Ink is tested before shadow because the text covers its shadow. With a 5-pixel
                // glyph, an advance of 8 and shadowDx 1, ink can fall on columns 0 to 4 and shadow
                // on 1 to 5, while 6 and 7 must be free of ink.
                if (pixel != *look.shadow) {
                    return false;
                }
            } else if (pixel == look.ink) {
                // Other pixels may have any colour but the ink's, so the text can stand on a
                // picture.
                return false;
            }
        }
    }
    return true;
}

// Looks for the ink colour alone, so shadow reaching into the cell does not count.
bool CellHasInk(const Png& screen, const TextLook& look, int x, int y) {
    for (int dy = 0; dy < GlyphHeight(look.font); ++dy) {
        for (int dx = 0; dx < look.advance; ++dx) {
            if (OnScreen(screen, x + dx, y + dy) && screen.at(x + dx, y + dy) == look.ink) {
                return true;
            }
        }
    }
    return false;
}

// The cell drawn as rows: '#' ink, 's' shadow colour, '.' anything else.
std::string CellPicture(const Png& screen, const TextLook& look, int x, int y) {
    std::string picture;
    for (int dy = 0; dy < GlyphHeight(look.font); ++dy) {
        picture += "\n    ";
        for (int dx = 0; dx < look.advance; ++dx) {
            char c = ' ';
            if (OnScreen(screen, x + dx, y + dy)) {
                const uint8_t pixel = screen.at(x + dx, y + dy);
                c = pixel == look.ink ? '#' : look.shadow && pixel == *look.shadow ? 's' : '.';
            }
            picture += c;
        }
    }
    return picture;
}

// The first character whose glyph the cell shows, printable ones first; 0 when none does.
// In the 5x7 font every byte without a glyph of its own shows the diamond; it reads as 0x04.
int DecodeCell(const Png& screen, const TextLook& look, int x, int y) {
    constexpr int kDiamondStandIn = 0x04;
    if (look.font == Font::Small5x7) {
        if (CellShows(screen, look, x, y, ' ')) {
            return ' ';  // the underscore draws nothing either
        }
        for (const Glyph5x7& glyph : Glyphs5x7()) {
            if (CellShows(screen, look, x, y, glyph.code)) {
                return glyph.code;
            }
        }
        return CellShows(screen, look, x, y, kDiamondStandIn) ? kDiamondStandIn : 0;
    }
    // The first pass takes 0x20 to 0x7E, the second the rest, so a shape shared by two codes reads
    // as the printable one. Code 0 is left out because 0 means no match.
    for (int pass = 0; pass < 2; ++pass) {
        for (int code = 1; code < 256; ++code) {
            const bool printable = code >= 0x20 && code < 0x7F;
            if (printable == (pass == 0) &&
                CellShows(screen, look, x, y, static_cast<uint8_t>(code))) {
                return code;
            }
        }
    }
    return 0;
}

std::string Printable(const std::string& text) {
    std::string shown;
    // unsigned char keeps bytes from 0x80 up positive: 0xDB gives \xDB, where a signed char would
    // be widened to FFFFFFDB.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

}  // namespace

char SetupLetter(DisplayKind kind) {
    return kind == kCga ? 'C' : kind == kEga ? 'E' : 'V';
}

PixelColours TextPixels(const TextLook& look, int x, int y, const std::string& text) {
    PixelColours pixels;
    auto paint = [&](int dx, uint8_t colour) {
        for (size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<uint8_t>(text[i]);
            const int left = x + static_cast<int>(i) * look.advance + dx;
            for (int row = 0; row < GlyphHeight(look.font); ++row) {
                for (int column = 0; column < GlyphWidth(look.font); ++column) {
                    if (!GlyphSet(look.font, code, column, row)) {
                        continue;
                    }
                    for (int j = 0; j < look.stretch; ++j) {
                        pixels[{left + column * look.stretch + j, y + row}] = colour;
                    }
                }
            }
        }
    };
    // The map keeps the last colour written to a pixel, so painting the shadow first lets the ink
    // win where both fall on one place.
    if (look.shadow) {
        paint(look.shadowDx, *look.shadow);
    }
    paint(0, look.ink);
    return pixels;
}

TextLook LabelLook(char setup, uint8_t cgaColour) {
    switch (setup) {
        case 'V':
            return {Font::Small5x7, 8, 1, 52, uint8_t{60}, 1};
        case 'E':
            return {Font::Bgi8x8, 16, 1, 14, uint8_t{6}, 2};
        // Takes 'C' and any other letter, lower case included; cgaColour matters only here.
        default:
            return PlainLook(cgaColour);
    }
}

TextLook PlainLook(uint8_t ink) {
    return {Font::Bgi8x8, 8, 1, ink, std::nullopt, 0};
}

TextLook PictureLook(uint8_t ink, int stretch) {
    return {Font::Bgi8x8, 8 * stretch, stretch, ink, std::nullopt, 0};
}

TextRead ReadText(const Png& screen, const TextLook& look, int x, int y, size_t cells,
                  const std::string& expected) {
    TextRead read;
    for (size_t i = 0; i < cells; ++i) {
        const int cellX = x + static_cast<int>(i) * look.advance;
        const bool hinted = i < expected.size();
        const auto hint = hinted ? static_cast<uint8_t>(expected[i]) : uint8_t{0};
        // Several codes can share one glyph, as the diamond does in the 5x7 font, so the expected
        // character is tried first; otherwise a right text could read back as different codes.
        if (hinted && CellShows(screen, look, cellX, y, hint)) {
            read.text += static_cast<char>(hint);
            continue;
        }
        const int found = DecodeCell(screen, look, cellX, y);
        read.text += found != 0 ? static_cast<char>(found) : '?';
        // Only the first mismatch is described; a cell past the end of expected is read without
        // being judged.
        if (read.problem.empty() && hinted) {
            read.problem = "cell " + std::to_string(i) + " at (" + std::to_string(cellX) + ", " +
                           std::to_string(y) + ") should be '" + Printable(std::string(1, hint)) +
                           "' but " +
                           (found != 0 ? "reads '" + Printable(std::string(1, found)) + "'"
                                       : "matches no glyph") +
                           ":" + CellPicture(screen, look, cellX, y);
        }
    }
    return read;
}

::testing::AssertionResult TextAt(const Png& screen, const TextLook& look, int x, int y,
                                  const std::string& text, bool endsThere) {
    // With a width of 0 every position is off the screen and CellShows would accept any text, so
    // this has to come first.
    if (screen.width == 0) {
        return ::testing::AssertionFailure() << "no screenshot";
    }
    const TextRead read = ReadText(screen, look, x, y, text.size(), text);
    if (!read.problem.empty()) {
        return ::testing::AssertionFailure()
               << "at (" << x << ", " << y << ") reads \"" << Printable(read.text)
               << "\" instead of \"" << Printable(text) << "\"; " << read.problem;
    }
    // First cell past the text: 5 characters from x 10 with an advance of 8 put it at 50.
    const int after = x + static_cast<int>(text.size()) * look.advance;
    if (endsThere && CellHasInk(screen, look, after, y)) {
        return ::testing::AssertionFailure()
               << "\"" << Printable(text) << "\" at (" << x << ", " << y
               << ") goes on past its end:" << CellPicture(screen, look, after, y);
    }
    return ::testing::AssertionSuccess();
}
