/*
 * Draws a framed box over the playfield and runs two dialogs in it, the game-over question and the
 * name entry. Each dialog opens the box, which first copies the pixels beneath it into popupSave,
 * then polls the keyboard until it has its answer, and closes the box by putting those pixels
 * back. There is a single save buffer, so opening a second box before closing the first would
 * replace the playfield copy with a picture of the box. Positions are offsets from the profile's
 * corner: x offsets are multiplied by the profile's scale, y offsets are not.
 */
#include "screens/popup.h"

#include <cstring>

#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/images.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/speaker.h"

const char nameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8E\x99\x9A"
    "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\xE1"
    " .0123456789";

// OpenPopup sets these two on CGA and EGA only; on VGA they keep their old values and the kVga
// constants are used.
int16_t popupFillColor = 0;
int16_t popupFrameColor = 0;

namespace {

constexpr int16_t kPopupWidth = 150;
constexpr int16_t kPopupHeight = 50;
constexpr uint8_t kVgaFill = 158;
constexpr uint8_t kVgaOuterFrame = 153;
constexpr uint8_t kVgaInnerFrame = 156;
constexpr int16_t kCgaFill = 3;
constexpr int16_t kCgaFrame = 1;
constexpr int16_t kEgaFill = 4;
constexpr int16_t kEgaFrame = 14;
constexpr int32_t kBeepHz = 100;
constexpr int32_t kBeepMs = 10;
constexpr size_t kMaxTextLength = 255;
constexpr int16_t kNameTextX = 20;
constexpr int16_t kNameTextY = 32;
constexpr int16_t kNameEraseBottom = 40;

int16_t Right() {
    return profile.popupX + kPopupWidth * profile.scale;
}
int16_t Bottom() {
    return profile.popupY + kPopupHeight;
}

int16_t BoxX(int16_t x) {
    return profile.popupX + x * profile.scale;
}
int16_t BoxY(int16_t y) {
    return profile.popupY + y;
}

// Both the test for zero and the minus one keep the string's terminating zero from counting as a
// name character.
bool IsNameCharacter(uint8_t byte) {
    return byte != 0 && std::memchr(nameCharacters, byte, sizeof nameCharacters - 1) != nullptr;
}

// Takes the length before the last character is removed. At scale 1 a length of 3 clears x offsets
// 36 to 44, the third cell. Length 0 clears 12 to 20, just left of the text; the cast to int makes
// that -1 instead of a huge unsigned number.
void EraseNameCell(size_t length) {
    const int16_t s = profile.scale;
    const int16_t x1 = profile.popupX + kNameTextX * s + 8 * s * (static_cast<int>(length) - 1);
    const int16_t x2 = x1 + 8 * s;
    FillBlock(x1, BoxY(kNameTextY), x2, BoxY(kNameEraseBottom), kVgaFill, popupFillColor);
}

}  // namespace

void OpenPopup() {
    const int16_t x = profile.popupX;
    const int16_t y = profile.popupY;
    if (displayKind == kVga256) {
        VgaGetImage(x, y, Right(), Bottom(), popupSave);
        VgaBar(x, y, Right(), Bottom(), kVgaFill);
        VgaRectangle(x, y, Right(), Bottom(), kVgaOuterFrame);
        VgaRectangle(x + 1, y + 1, x + kPopupWidth - 1, y + kPopupHeight - 1, kVgaInnerFrame);
        return;
    }
    const bool ega = displayKind == kEga;
    popupFillColor = ega ? kEgaFill : kCgaFill;
    popupFrameColor = ega ? kEgaFrame : kCgaFrame;
    GetImage(x, y, Right(), Bottom(), popupSave);
    SetFillStyle(SolidFill, popupFillColor);
    Bar(x, y, Right(), Bottom());
    SetColor(popupFrameColor);
    Rectangle(x, y, Right(), Bottom());
    SetColor(0);
}

void ClosePopup() {
    PutImageBlock(profile.popupX, profile.popupY, popupSave);
}

bool AskGameOver() {
    OpenPopup();
    DrawLabel(BoxX(40), BoxY(10), "GAME OVER");
    DrawLabel(BoxX(30), BoxY(35), "EXIT (Y/N)?");
    uint8_t key = 0;
    while (key != 'Y' && key != 'y' && key != 'N' && key != 'n') {
        if (KeyAvailable()) {
            key = ReadKeyByte();
        }
    }
    const bool leave = key == 'Y' || key == 'y';
    ClosePopup();
    return leave;
}

// The beep sounds whether the player has switched the sound off or not.
uint8_t ReadNameKey() {
    // Only name characters, Enter and Backspace get out of this loop, so ReadName can take
    // whatever is neither of the two keys as text.
    while (true) {
        while (!KeyAvailable()) {
        }
        const uint8_t key = ReadKey();
        if (IsNameCharacter(key) || key == kKeyEnter || key == kKeyBackspace) {
            return key;
        }
        SpeakerTone(kBeepHz);
        DelayMs(kBeepMs);
        SpeakerOff();
    }
}

std::string ReadName() {
    OpenPopup();
    DrawLabel(BoxX(kNameTextX), BoxY(8), "PLEASE ENTER");
    DrawLabel(BoxX(kNameTextX), BoxY(18), "YOUR NAME:");
    std::string name;
    for (uint8_t key = ReadNameKey(); key != kKeyEnter; key = ReadNameKey()) {
        if (key == kKeyBackspace) {
            EraseNameCell(name.size());
            if (!name.empty()) {
                name.pop_back();
            }
        } else if (name.size() < kMaxTextLength) {
            // At 255 characters further ones are dropped without a beep.
            name += static_cast<char>(key);
        }
        DrawLabel(BoxX(kNameTextX), BoxY(kNameTextY), name);
    }
    ClosePopup();
    return name;
}
