/*
 * Decides which display the run uses, switches the hardware to it and fills in the profile that
 * the drawing code reads. A command-line letter or a detected adapter becomes displayLetter, and
 * that letter picks one of two set-up functions. Both record displayKind and then the buffer sizes
 * and popup position, measured by the image-size function that belongs to their drawing routines.
 * Drawing that depends on the profile must therefore wait until one of them has run.
 */
#include "display/display_profile.h"

#include <string>

#include "display/layout.h"
#include "display/vga.h"
#include "platform/machine/bgi.h"
#include "platform/machine/program.h"

// Indexed by the caller's cgaPalette without a range check: it has to be 0 to 3.
const int16_t cgaModes[kCgaModeCount] = {0, 1, 2, 3};

DisplayKind displayKind = kVga256;
int16_t graphMode = 0;
char displayLetter = 0;
DisplayProfile profile = {};

namespace {

constexpr int16_t kVgaPopupX = 85;
constexpr int16_t kVgaPopupY = 50;
constexpr int16_t kBgiPopupY = 75;
constexpr int16_t kCgaPopupX = 85;
constexpr int16_t kEgaPopupX = 170;
constexpr uint32_t kVgaTitlePictureBytes = 64768;
constexpr int16_t kEgaScale = 2;
constexpr int16_t kEgaText = 14;
constexpr int16_t kEgaLines = 7;
constexpr int16_t kEgaNumbers = 1;
constexpr int16_t kCgaText = 2;
constexpr int16_t kCgaLines = 1;
constexpr int16_t kCgaNumbers = 3;

// Detection's driver code as a display letter; 0 for an adapter the game cannot use.
char LetterOfDriver(int16_t driver) {
    switch (driver) {
        case kCgaDriver:
            return 'C';
        case kEgaDriver:
            return 'E';
        case kVgaDriver:
            return 'V';
        default:
            return 0;
    }
}

void ReportNoAdapter(int16_t code) {
    ConsoleWriteLine("PALVEK: Grafikkarte konnte nicht automatisch ermittelt werden, Code=" +
                     std::to_string(code));
    ConsoleWriteLine("        PALVEK mit Parameter aufrufen, siehe PALVEK.DOC.");
    HaltProgram(0);
}

// A first parameter that names no display: the program says which letters there are and
// ends, rather than guessing at a display the player did not ask for.
void ReportUnknownLetter() {
    ConsoleWriteLine("PALVEK: unknown display '" + ParamStr(1) +
                     "'; use V (256 colours), C (CGA) or E (EGA), or no letter to detect.");
    HaltProgram(0);
}

}  // namespace

void SelectDisplay(int16_t cgaPalette) {
    if (ParamCount() >= 1) {
        const std::string first = ParamStr(1);
        // Just the first character counts, so "ega" selects the same display as "e". An empty
        // parameter gives 0, which ends in the default case below.
        displayLetter = first.empty() ? 0 : first[0];
    } else {
        // Detection leaves its driver code in displayKind for the moment; the set-up function
        // chosen below replaces it with the kind actually used.
        DetectGraph(displayKind, graphMode);
        displayLetter = LetterOfDriver(displayKind);
        if (displayLetter == 0) {
            ReportNoAdapter(displayKind);
        }
    }
    switch (displayLetter) {
        case 'E':
        case 'e':
            InitBgiDisplay(kEga, cgaPalette);
            break;
        case 'C':
        case 'c':
            InitBgiDisplay(kCga, cgaPalette);
            break;
        case 'V':
        case 'v':
            InitVgaDisplay();
            break;
        default:
            ReportUnknownLetter();
    }
}

void InitVgaDisplay() {
    displayKind = kVga256;
    // The colour fields of the profile are not set on this path, as the 256-colour text has
    // palette indices of its own.
    VgaSetMode(kVgaMode13);
    profile.scale = 1;
    profile.screenImageSize = kVgaTitlePictureBytes;
    VgaUseScreen();
    // Far corners are inclusive and four header bytes are added: a brick is 13 x 12 + 4 = 160
    // bytes, a fall frame 13 x 13 + 4 = 173.
    profile.brickImageSize = VgaImageSize(0, 0, kCellRight, kCellBottom);
    profile.fallFrameSize = VgaImageSize(0, 0, kCellRight, kFrameBottom);
    profile.wideBackdropSize = VgaImageSize(0, 0, kWideBackdropRight, kCellBottom);
    profile.narrowBackdropSize = VgaImageSize(0, 0, kNarrowBackdropRight, kCellBottom);
    profile.popupX = kVgaPopupX;
    profile.popupY = kVgaPopupY;
    profile.popupImageSize = VgaImageSize(0, 0, 150, 50);
}

void InitBgiDisplay(DisplayKind kind, int16_t cgaPalette) {
    displayKind = kind;
    // The palette choice matters for CGA alone; EGA takes mode 0.
    graphMode = kind == kCga ? cgaModes[cgaPalette] : 0;
    InitGraph(displayKind, graphMode, "");
    // GetMaxX and GetMaxY depend on the mode, so the full-screen size can be measured only after
    // InitGraph.
    profile.screenImageSize = ImageSize(0, 0, GetMaxX(), GetMaxY());
    const bool ega = displayKind == kEga;
    profile.scale = ega ? kEgaScale : 1;
    SetTextStyle(DefaultFont, HorizDir, 0);
    if (!ega) {
        SetUserCharSize(1, 1, 1, 1);
    }
    profile.textColor = ega ? kEgaText : kCgaText;
    profile.lineColor = ega ? kEgaLines : kCgaLines;
    profile.numberColor = ega ? kEgaNumbers : kCgaNumbers;
    const int16_t s = profile.scale;
    // The scale widens x but not y. On EGA the far corner is 12 * 2 = 24, a 25-pixel-wide image,
    // while cells lie 26 pixels apart.
    profile.brickImageSize = ImageSize(0, 0, kCellRight * s, kCellBottom);
    profile.fallFrameSize = ImageSize(0, 0, kCellRight * s, kFrameBottom);
    profile.wideBackdropSize = ImageSize(0, 0, kWideBackdropRight * s, kCellBottom);
    profile.narrowBackdropSize = ImageSize(0, 0, kNarrowBackdropRight * s, kCellBottom);
    profile.popupX = ega ? kEgaPopupX : kCgaPopupX;
    profile.popupImageSize = ImageSize(0, 0, 150 * s, 50);
    profile.popupY = kBgiPopupY;
    SetBkColor(0);
    ClearDevice();
}
