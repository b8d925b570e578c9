/*
 * Blanks the whole screen for a page: a filled background with a border on VGA, plain colour 0
 * without a border on the other displays.
 */
#include "screens/screen_clear.h"

#include "display/display_profile.h"
#include "display/vga.h"
#include "platform/machine/bgi.h"

namespace {

constexpr uint8_t kVgaPageColour = 143;
constexpr uint8_t kVgaPageFrame = 140;

}  // namespace

void ClearScreenForPage() {
    if (displayKind == kVga256) {
        VgaBar(0, 0, kVgaMaxX, kVgaMaxY, kVgaPageColour);
        VgaRectangle(0, 0, kVgaMaxX, kVgaMaxY, kVgaPageFrame);
    } else {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, GetMaxX(), GetMaxY());
    }
}
