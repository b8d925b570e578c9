// Reads texts off a screenshot as a player sees them: each character cell is compared with
// the glyph the set-up draws it with, pixel for pixel, ink and shadow.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/test_support.h"

enum class Font { Small5x7, Bgi8x8 };

// How a text looks on the screen.
struct TextLook {
    Font font = Font::Bgi8x8;
    int advance = 8;  // screen pixels from one character to the next
    int stretch = 1;  // screen pixels across for each font pixel
    uint8_t ink = 0;
    std::optional<uint8_t> shadow;  // the colour drawn under the text, shadowDx to the right
    int shadowDx = 0;
};

// The set-up's command-line letter.
char SetupLetter(DisplayKind kind);

// The game's labels: in 256 colours the 5x7 font in 52 over a shadow in 60 one pixel to the
// right; in EGA the 8x8 font with a blank after every character, yellow (14) over a brown (6)
// shadow two pixels to the right; in CGA the 8x8 font in the colour the screen left current.
TextLook LabelLook(char setup, uint8_t cgaColour);
// Text of the graphics library written straight out: the 8x8 font, no shadow.
TextLook PlainLook(uint8_t ink);
// Text painted into a picture file in the 8x8 font, each font pixel `stretch` pixels wide.
TextLook PictureLook(uint8_t ink, int stretch);

// The pixels a text of that look sets with its first cell at (x, y), with their colours: the
// shadow first, the text over it. Nothing is cut at the screen's edges.
using PixelColours = std::map<std::pair<int, int>, uint8_t>;
PixelColours TextPixels(const TextLook& look, int x, int y, const std::string& text);

struct TextRead {
    std::string text;     // one character a cell, '?' where no glyph matches
    std::string problem;  // the first cell that is not the expected character; empty if none
};

// Reads `cells` characters from the cell at (x, y). Each cell is first compared with the
// character `expected` holds at its place (if any), then with every glyph of the font.
TextRead ReadText(const Png& screen, const TextLook& look, int x, int y, size_t cells,
                  const std::string& expected = "");

// Success when `text` stands at (x, y) and, unless told otherwise, the cell after it holds
// no ink (a text ink-coloured like what surrounds it cannot be told from its surroundings).
::testing::AssertionResult TextAt(const Png& screen, const TextLook& look, int x, int y,
                                  const std::string& text, bool endsThere = true);
