/*
 * Sweeps a new brick back and forth along the top row until a key drops it, and keeps the stack
 * where bricks can be parked. Each step of RunCarrier moves one column and reads at most one key
 * into lastKey. The stack and switch handlers set lastKey to 0 when they use the key; a value left
 * over ends the sweep. The drop position goes out in fallRow and fallColumn, the brick as the
 * return value.
 */
#include "game/carrier.h"

#include "base/click.h"
#include "display/display_profile.h"
#include "display/playfield.h"
#include "display/text.h"
#include "files/settings.h"
#include "platform/machine/clock.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/random.h"
#include "platform/machine/speaker.h"
#include "screens/popup.h"

namespace {

constexpr int32_t kOddsRange = 1000;
constexpr int32_t kFirstOrdinaryDraw = 100;
constexpr int32_t kFirstEraserDraw = 51;
constexpr int16_t kSpeedUpEvery = 25;
constexpr int32_t kSpeedUpHz = 3000;
constexpr int16_t kSpeedUpDivisor = 10;
constexpr int32_t kStartColumns = 11;
constexpr int16_t kLowestStartColumn = 2;
constexpr int32_t kDirectionDraw = 10;
constexpr int32_t kLeftDraws = 6;
constexpr int16_t kPauseTextX = 30;
constexpr int16_t kPauseTextY = 20;

constexpr uint8_t kKeySlot1 = '1';
constexpr uint8_t kKeySlot3 = '3';
constexpr uint8_t kCommandPark = kScanIns;   // Insert, or R, whose byte is the same
constexpr uint8_t kCommandFetch = kScanDel;  // Delete, or S, whose byte is the same
constexpr uint8_t kKeySound = 's';
constexpr uint8_t kKeyTroublemaker = 'H';
constexpr uint8_t kKeyTroublemakerLower = 'h';
constexpr uint8_t kKeyPause = 'P';
constexpr uint8_t kKeyPauseLower = 'p';

// From a delay of 150 the next values are 135 and 122, as the tenth is rounded down. The floor is
// a tenth of gameSpeed, 15 for a setting of 150. The tone lasts until RunCarrier calls SpeakerOff.
void SpeedUp() {
    if (soundOn) {
        SpeakerTone(kSpeedUpHz);
    }
    currentDelay -= currentDelay / kSpeedUpDivisor;
    if (currentDelay < gameSpeed / kSpeedUpDivisor) {
        currentDelay = gameSpeed / kSpeedUpDivisor;
    }
    troublemakerOn = !troublemakerOn;
}

void Pause() {
    OpenPopup();
    DrawLabel(profile.popupX + kPauseTextX * profile.scale, profile.popupY + kPauseTextY,
              "GAME PAUSED");
    while (!KeyAvailable()) {
    }
    // The key that ends the pause is thrown away with any others waiting, so it cannot drop the
    // brick.
    while (KeyAvailable()) {
        ReadKey();
    }
    ClosePopup();
}

// The stack keys of one sweep step, in the order they are tested.
void HandleStackKeys(BrickCode& brick) {
    if (lastKey >= kKeySlot1 && lastKey <= kKeySlot3) {
        const int16_t i = lastKey - '0';
        lastKey = 0;
        if (i <= brickStack.count) {
            brick = TakeStackSlot(i);
        }
    }
    if (lastKey == kKeyEnter) {
        lastKey = 0;
        // Enter becomes one of the two commands tested below, so it must be handled before them:
        // an eraser in hand is parked, one on top of the stack is fetched.
        if (brick == kColumnEraser) {
            lastKey = kCommandPark;
        } else if (brickStack.count > 0 && brickStack.slots[brickStack.count] == kColumnEraser) {
            lastKey = kCommandFetch;
        }
    }
    if (lastKey == kCommandFetch) {
        lastKey = 0;
        if (brickStack.count > 0) {
            brick = PopStack();
        }
    }
    if (lastKey == kCommandPark) {
        lastKey = 0;
        // With a full stack the key is still used up and the brick stays in hand.
        if (brickStack.count < kStackSlots) {
            PushStack(brick);
            brick = ChooseBrick();
        }
    }
}

void HandleSwitchKeys() {
    if (lastKey == kKeySound) {
        soundOn = !soundOn;
        lastKey = 0;
    }
    if (lastKey == kKeyTroublemaker || lastKey == kKeyTroublemakerLower) {
        troublemakerOn = !troublemakerOn;
        lastKey = 0;
    }
    if (lastKey == kKeyPause || lastKey == kKeyPauseLower) {
        lastKey = 0;
        Pause();
    }
}

}  // namespace

BrickCode ChooseBrick() {
    // Draws 0 to 50 give the troublemaker (51 in 1000), 51 to 99 the eraser (49 in 1000), and the
    // rest an ordinary brick, whose code comes from a second draw.
    const int32_t r = RandomBelow(kOddsRange);
    if (r >= kFirstOrdinaryDraw) {
        return static_cast<BrickCode>(RandomBelow(kLastOrdinary) + 1);
    }
    if (r >= kFirstEraserDraw) {
        return kColumnEraser;
    }
    return kTroublemaker;
}

BrickCode RunCarrier() {
    BrickCode brick = ChooseBrick();
    ++brickCounts[brick];
    ++brickTotal;
    if (brickTotal % kSpeedUpEvery == 0) {
        SpeedUp();
    }
    DrawBrickCount(brick);
    // The start is column 2 to 12, and six draws in ten go left. The loop moves before it draws,
    // so a start at 2 going left first shows in column 1.
    int16_t column = RandomBelow(kStartColumns) + kLowestStartColumn;
    int16_t direction = RandomBelow(kDirectionDraw) < kLeftDraws ? -1 : 1;
    lastKey = 0;
    SpeakerOff();
    do {
        column += direction;
        DrawCell(0, column, brick);
        Click();
        DelayMs(currentDelay);
        if (KeyAvailable()) {
            lastKey = ReadKey();
        }
        HandleStackKeys(brick);
        DrawCell(0, column, kEmptyCell);
        if (column == 0 || column == kLastColumn) {
            direction = -direction;
        }
        HandleSwitchKeys();
    } while (lastKey == 0);
    fallRow = 0;
    fallColumn = column;
    return brick;
}

void PushStack(BrickCode code) {
    if (brickStack.count < kStackSlots) {
        ++brickStack.count;
        brickStack.slots[brickStack.count] = code;
        DrawStack();
    }
}

// The caller must make sure the stack is not empty, since slots[count] is taken as the top brick.
BrickCode PopStack() {
    const BrickCode result = brickStack.slots[brickStack.count];
    brickStack.slots[brickStack.count] = kEmptySlot;
    --brickStack.count;
    DrawStack();
    return result;
}

BrickCode TakeStackSlot(int16_t i) {
    const BrickCode result = brickStack.slots[i];
    brickStack.slots[i] = kEmptySlot;
    // Closes the gap: with codes 4, 7, 2 in the slots, taking slot 1 leaves 7, 2 and an empty
    // third slot.
    for (int16_t j = i; j < brickStack.count; ++j) {
        brickStack.slots[j] = brickStack.slots[j + 1];
    }
    brickStack.slots[brickStack.count] = kEmptySlot;
    DrawStack();
    --brickStack.count;
    return result;
}
