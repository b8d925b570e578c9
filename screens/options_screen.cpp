/*
 * Runs the options page: it is painted once, then keys are handled one at a time until Esc, or
 * until F3 has saved the settings. The keys, the bar and the speed test share gameSpeed, which is
 * a delay in milliseconds, so a smaller value means a faster game. Changes take effect on the
 * globals at once, and leaving with Esc does not put them back.
 */
#include "screens/options_screen.h"

#include "base/click.h"
#include "base/state.h"
#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/images.h"
#include "files/settings.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/memory.h"
#include "screens/menu_keys.h"
#include "screens/screen_clear.h"

namespace {

constexpr uint8_t kKeyFaster = '+';
constexpr uint8_t kKeySlower = '-';
constexpr int16_t kBarLeft = 45;
constexpr int16_t kBarRight = 282;
constexpr int16_t kBarTop = 60;
constexpr int16_t kBarBottom = 64;
constexpr int16_t kBarBoundaryBase = 332;
constexpr uint8_t kVgaBarSurround = 140;
constexpr uint8_t kVgaBarEmpty = 43;
constexpr uint8_t kVgaBarFilled = 108;
constexpr int16_t kCgaBarEmpty = 0;
constexpr int16_t kCgaBarFilled = 1;
constexpr int16_t kEgaBarEmpty = 4;
constexpr int16_t kEgaBarFilled = 2;
constexpr int16_t kSpeedTestSteps = 19;
constexpr int16_t kSpeedTestY = 30;
constexpr int16_t kPreviewY = 170;

int16_t Scaled(int16_t x) {
    return x * profile.scale;
}

void DrawOptionsPage() {
    DrawLabel(Scaled(100), 6, "PALVEK OPTIONS");
    DrawLabel(Scaled(50), 50, "- SLOW   GAME SPEED   FAST  +");
    // The surround reaches 2 beyond the bar on each side, 43 for 45 and 284 for 282, so it has to
    // be drawn before the bar.
    if (displayKind == kVga256) {
        VgaBar(43, 58, 284, 66, kVgaBarSurround);
    }
    DrawSpeedBar();
    DrawLabel(Scaled(90), 80, "F1   TEST SPEED");
    if (displayKind == kCga) {
        DrawLabel(Scaled(90), 100, "F2   CHANGE COLORS");
    }
    DrawLabel(Scaled(90), 120, "F3   SAVE OPTIONS");
    DrawLabel(Scaled(90), 150, "ESC  RETURN");
}

}  // namespace

void OptionsScreen() {
    ClearScreenForPage();
    DrawOptionsPage();
    while (true) {
        switch (WaitForMenuKey()) {
            case kKeyFaster:
                // Plus counts the delay down. At the limit the key does nothing, which also keeps
                // the bar's boundary from moving further.
                if (gameSpeed > kFastestGameSpeed) {
                    --gameSpeed;
                    DrawSpeedBar();
                }
                break;
            case kKeySlower:
                if (gameSpeed < kSlowestGameSpeed) {
                    ++gameSpeed;
                    DrawSpeedBar();
                }
                break;
            case kScanF1:
                SpeedTest();
                break;
            case kScanF2:
                if (displayKind == kCga) {
                    CycleCgaPalette();
                }
                break;
            case kScanF3:
                SaveSettings();
                return;
            case kKeyEsc:
                return;
            default:
                break;
        }
    }
}

// The filled part is drawn second, so the boundary column belongs to it.
void DrawSpeedBar() {
    // A delay of 50 puts the boundary at 332 - 50 = 282, the right end, for a full bar; 287 would
    // put it at 45, the left end. Speeds outside 50 to 287 would draw beyond the bar.
    const auto boundary = Scaled(kBarBoundaryBase - gameSpeed);
    const bool ega = displayKind == kEga;
    FillBlock(boundary, kBarTop, Scaled(kBarRight), kBarBottom, kVgaBarEmpty,
              ega ? kEgaBarEmpty : kCgaBarEmpty);
    FillBlock(Scaled(kBarLeft), kBarTop, boundary, kBarBottom, kVgaBarFilled,
              ega ? kEgaBarFilled : kCgaBarFilled);
}

// Moves one brick from x = 50 to 50 + 12 * 18 = 266, before scaling, covering it with the empty
// cell's picture after each delay. At a gameSpeed of 100 the delays add up to 1.9 seconds, and no
// key is read until the run is over.
void SpeedTest() {
    for (int16_t i = 0; i < kSpeedTestSteps; ++i) {
        const auto x = Scaled(50 + 12 * i);
        PutImageBlock(x, kSpeedTestY, BrickImages[1]);
        if (soundOn) {
            Click();
        }
        DelayMs(gameSpeed);
        PutImageBlock(x, kSpeedTestY, BrickImages[kEmptyCell]);
    }
}

// The bricks are put up before the screen is copied, so the copy carries them into the new palette
// as samples of its colors.
void CycleCgaPalette() {
    for (int16_t i = 1; i <= kBrickKinds; ++i) {
        PutImage(85 + 15 * i, kPreviewY, BrickImages[i], NormalPut);
    }
    // Setting a graphics mode clears the screen in BGI, so the whole picture is held in memory
    // across the change and the block is freed once it is back.
    MemBlock screenCopy = GetMem(ImageSize(0, 0, GetMaxX(), GetMaxY()));
    GetImage(0, 0, GetMaxX(), GetMaxY(), screenCopy);
    ++cgaPaletteIndex;
    // The index wraps before it is used, so cgaModes is not read past its last mode.
    if (cgaPaletteIndex == kCgaModeCount) {
        cgaPaletteIndex = 0;
    }
    SetGraphMode(cgaModes[cgaPaletteIndex]);
    PutImage(0, 0, screenCopy, NormalPut);
    FreeMem(screenCopy);
}
