/*
 * Paints a page of German text with brick pictures set among the lines, waits for a key and brings
 * the title picture back. The text lies in one table for each stretch between two pictures, which
 * lets the page be painted from top to bottom. Only x positions have a part that grows with the
 * display's scale; y is used as it stands.
 */
#include "screens/help.h"

#include "base/state.h"
#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/text.h"
#include "files/images.h"
#include "screens/menu_keys.h"
#include "screens/screen_clear.h"

namespace {

// A text at x = fixedX + scaledX * scale, y.
struct HelpLine {
    int16_t fixedX;
    int16_t scaledX;
    int16_t y;
    const char* text;
};

constexpr int16_t kLeft = 4;
constexpr int16_t kRowOfBricksY = 4;

// Texts in code page 437: 84h a-umlaut, 94h o-umlaut, 81h u-umlaut, E1h sharp s.
constexpr HelpLine kFirstLines[] = {
    {kLeft, 0, 6, "Das"},
};
// A literal is split after \x81 where the next letter is also a hex digit: in one piece, the "be"
// of "bereinander" would be read as part of the escape.
constexpr HelpLine kTopLines[] = {
    {0, 160, 6, "sind die PALVEK-"},
    {kLeft, 0, 18, "Spielsteine (BRICKS), die mit der"},
    {kLeft, 0, 30, "SPACE-Taste so abzuwerfen sind, da\xE1"},
    {kLeft, 0, 42, "ein m\x94glichst hoher BONUS erzielt wird."},
    {kLeft, 0, 54,
     "Neben-, \x81"
     "bereinander und diagonal"},
    {kLeft, 0, 66, "liegende gleiche Steine bringen Bonus-"},
    {kLeft, 0, 78, "punkte."},
};
constexpr HelpLine kEraserLines[] = {
    {8, 12, 90, "l\x94scht senkrechte Reihen. Es kann"},
    {kLeft, 0, 102, "mit ENTER im STACK aufgehoben und"},
    {kLeft, 0, 114,
     "sp\x84ter mit ENTER zur\x81"
     "ckgeholt werden."},
};
constexpr HelpLine kTroublemakerLines[] = {
    {8, 12, 126, "tritt dann und wann als St\x94renfried"},
    {kLeft, 0, 138, "in Erscheinung!"},
    {kLeft, 0, 150, "Eine volle Reihe aus lauter gleichen"},
    {kLeft, 0, 162, "Steinen bringt eine Menge Bonus-Punkte."},
    {4, 64, 182,
     "Bitte eine Taste dr\x81"
     "cken."},
};

template <size_t N>
void DrawLines(const HelpLine (&lines)[N]) {
    for (const HelpLine& line : lines) {
        // At a scale of 2 the line {8, 12, 90} starts at x = 8 + 12 * 2 = 32, to the right of the
        // picture at kLeft.
        DrawLabel(line.fixedX + line.scaledX * profile.scale, line.y, line.text);
    }
}

}  // namespace

void HelpScreen() {
    ClearScreenForPage();
    DrawLines(kFirstLines);
    for (int16_t i = 1; i <= kBrickKinds; ++i) {
        // Before scaling, brick 1 stands at 37 and each further one 15 to its right.
        PutImageBlock((22 + 15 * i) * profile.scale, kRowOfBricksY, BrickImages[i]);
    }
    DrawLines(kTopLines);
    // The picture sits 2 above the line it begins, 88 for the text at 90; the next one does the
    // same with 124 and 126.
    PutImageBlock(kLeft, 88, BrickImages[kColumnEraser]);
    DrawLines(kEraserLines);
    PutImageBlock(kLeft, 124, BrickImages[kTroublemaker]);
    DrawLines(kTroublemakerLines);
    WaitForMenuKey();
    RestoreTitlePicture();
}
