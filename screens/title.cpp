#include "screens/title.h"

#include "files/images.h"
#include "platform/machine/bgi.h"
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
            case kKeyF4:
                FreeImages();
                RestoreCrtMode();
                TextMode80();
                HaltProgram(0);
            case kKeyF3:
                OptionsScreen();
                RestoreTitlePicture();
                break;
            case kKeyF1:
                HelpScreen();
                break;
            case kKeyF2:
                return;
            default:
                break;
        }
    }
}
