// The program entry: the platform starts, the game runs, and every end passes through here.
#include "files/highscores.h"
#include "files/images.h"
#include "game/flow.h"
#include "platform/machine/program.h"
#include "platform/run/session.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/run/window_module.h"
#endif

namespace {

// A closed window or Ctrl+C: keep what the player earned, release the buffers, end with 0.
int EndAfterClosedWindow() {
    try {
        SaveCompletedHighScores();
        FreeImages();
    } catch (const ProgramHalt& halt) {
        return FinishPlatform(halt.code);
    }
    return FinishPlatform(0);
}

// The backend of a run that is not headless: the page in the browser build, else the window
// module, loaded only now.
#ifdef __EMSCRIPTEN__
constexpr WindowOpener kOpenWindow = MakeWebBackend;
#else
constexpr WindowOpener kOpenWindow = OpenWindowModule;
#endif

}  // namespace

int main(int argc, char** argv) {
    const int early = StartPlatform(argc, argv, kOpenWindow);
    if (early >= 0) {
        return early;
    }
    try {
        RunProgram();
    } catch (const ProgramHalt& halt) {
        return FinishPlatform(halt.code);
    } catch (const WindowClosed&) {
        return EndAfterClosedWindow();
    }
}
