/*
 * Starts the program, then plays game after game until AskGameOver returns true. Within a game,
 * RunCarrier and DropBrick take turns, linked by carrierCode and lastKey.
 */
#include "game/flow.h"

#include "base/state.h"
#include "display/display_profile.h"
#include "display/playfield.h"
#include "files/highscores.h"
#include "files/images.h"
#include "files/settings.h"
#include "game/carrier.h"
#include "game/drop.h"
#include "game/setup.h"
#include "platform/machine/bgi.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "screens/popup.h"
#include "screens/title.h"
#include "screens/top_ten.h"

void StartUp() {
    if (RegisterBGIdriver(kCgaDriver) < 0 || RegisterBGIdriver(kEgaDriver) < 0) {
        HaltProgram(0);
    }
    LoadSettings();
    troublemakerOn = false;
    LoadHighScores();
    SeedRandomFromClock();
    SelectDisplay(cgaPaletteIndex);
    AllocateImages();
    if (displayKind != kVga256) {
        SetColor(profile.textColor);
    }
}

void PlayGame() {
    StartGame();
    // Cleared so that the key that ended the last game cannot count in this one.
    lastKey = 0;
    do {
        carrierCode = RunCarrier();
        if (lastKey == kKeySpace) {
            DropBrick();
        }
        // Asking first avoids waiting for a key; an Esc pressed during a drop ends the game here.
        if (KeyAvailable()) {
            lastKey = ReadKey();
        }
    } while (lastKey != kKeyEsc && !gameOverFlag && brickTotal != kBricksPerGame);
}

void RunProgram() {
    StartUp();
    TitleMenu();
    DrawPlayfield();
    do {
        PlayGame();
        EnterHighScore();
    } while (!AskGameOver());
    // Saving and freeing come before the halt, because main answers a ProgramHalt with Finish
    // alone.
    SaveHighScores();
    FreeImages();
    TextMode80();
    HaltProgram(0);
}
