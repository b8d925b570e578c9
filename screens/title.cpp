#include "screens/title.h"

#include "files/images.h"
#include "platform/machine/bgi.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/program.h"
#include "screens/help.h"
#include "screens/menu_keys.h"
#include "screens/options_screen.h"

// Quitting writes no file: the settings are saved only on the options screen, and the
// high-score table is as start-up left it.
void TitleMenu() {
    ShowTitlePicture();
    while (true) {
        switch (WaitForMenuKey()) {
            case kScanF4:
                FreeImages();
                RestoreCrtMode();
                TextMode80();
                HaltProgram(0);
            case kScanF3:
                OptionsScreen();
                RestoreTitlePicture();
                break;
            case kScanF1:
                HelpScreen();
                break;
            case kScanF2:
                return;
            default:
                break;
        }
    }
}
