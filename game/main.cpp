// The program entry: the platform starts, the game runs, and every end passes through here.
#include <cstdio>
#include <exception>
#include <new>

#include "files/highscores.h"
#include "files/images.h"
#include "game/flow.h"
#include "platform/machine/memory.h"
#include "platform/machine/program.h"
#include "platform/machine/runtime_error.h"
#include "platform/run/session.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/run/window_module.h"
#endif

namespace {

// sysexits' EX_SOFTWARE: something the program did not expect, never a player's doing.
constexpr int kExitUnexpected = 70;

// The backend of a run that is not headless: the page in the browser build, else the window
// module, loaded only now.
#ifdef __EMSCRIPTEN__
constexpr WindowOpener kOpenWindow = MakeWebBackend;
#else
constexpr WindowOpener kOpenWindow = OpenWindowModule;
#endif

// Writing the screenshot and the record may itself find no memory left.
int Finish(int code) {
    try {
        return FinishPlatform(code);
    } catch (const std::bad_alloc&) {
        if (code != kErrorOutOfMemory) {
            ReportNoMemoryLeft();
        }
        return kErrorOutOfMemory;
    }
}

// A closed window, a signal or a failed output: keep what the player earned, release the
// buffers, end with the code the end asked for.
int EndInOrder(int code) {
    try {
        SaveCompletedHighScores();
        FreeImages();
    } catch (const ProgramHalt& halt) {
        return Finish(halt.code);
    }
    return Finish(code);
}

int Run(int argc, char** argv, bool& platformStarted) {
    const int early = StartPlatform(argc, argv, kOpenWindow, SaveCompletedHighScores);
    if (early >= 0) {
        return early;
    }
    platformStarted = true;
    try {
        RunProgram();
    } catch (const ProgramHalt& halt) {
        return Finish(halt.code);
    } catch (const OrderlyEnd& end) {
        return EndInOrder(end.code);
    }
}

// Whatever escapes a thread or a destructor still ends in one line, never an abort.
[[noreturn]] void OnTerminate() {
    int code = kExitUnexpected;
    try {
        if (auto pending = std::current_exception()) {
            std::rethrow_exception(pending);
        }
        std::fputs("palvek: ended by an unexpected error\n", stderr);
    } catch (const std::bad_alloc&) {
        ReportNoMemoryLeft();
        code = kErrorOutOfMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palvek: ended by an unexpected error: %s\n", e.what());
    } catch (...) {
        std::fputs("palvek: ended by an unexpected error\n", stderr);
    }
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(OnTerminate);
    ReserveMemoryForTheEnd();
    bool platformStarted = false;
    try {
        return Run(argc, argv, platformStarted);
    } catch (const std::bad_alloc&) {
        // An allocation that failed outside GetMem ends the program as one inside it would.
        ReportNoMemoryLeft();
        return platformStarted ? Finish(kErrorOutOfMemory) : kErrorOutOfMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palvek: ended by an unexpected error: %s\n", e.what());
    } catch (...) {
        std::fputs("palvek: ended by an unexpected error\n", stderr);
    }
    return kExitUnexpected;
}
