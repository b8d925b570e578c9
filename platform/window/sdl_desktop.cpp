#include "platform/window/sdl_desktop.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/machine/program.h"

namespace {

constexpr int kWindowThreadNice = 10;
// The sleeps are woken this precisely (the kernel's default slack is 50 microseconds).
constexpr unsigned long kTimerSlackNs = 1000;

// Xlib's handler of a lost connection, as XSetIOErrorHandler takes it.
using DisplayLostHandler = int (*)(void* display);
using SetDisplayLostHandler = DisplayLostHandler (*)(DisplayLostHandler);

// What is called when the watched display connection is lost (one a process), and with what.
std::atomic<DisplayLostCall> gDisplayLost = nullptr;
std::atomic<void*> gDisplayLostContext = nullptr;

// The thread that owns the window; Xlib may find the connection gone on the game thread
// too, when it wakes the window's event wait.
std::atomic<std::thread::id> gWindowThreadId;

// Xlib calls this when the X server has gone, and ends the process if it returns, from under
// the game in the middle of whatever it does. Instead the window counts as closed, so that
// the game ends in order. The window's thread, inside Xlib with a dead connection, waits for
// the process to end; the game thread leaves Xlib and SDL the way it came, as a closed window
// does, and touches neither again.
int OnDisplayLost(void*) {
    std::fputs("palvek: the connection to the display was lost\n", stderr);
    if (const DisplayLostCall call = gDisplayLost.load()) {
        call(gDisplayLostContext.load());
    }
    if (std::this_thread::get_id() != gWindowThreadId.load()) {
        throw OrderlyEnd{};
    }
    while (true) {
        ::pause();
    }
}

// The exit handlers of the graphics libraries would wait for ever for the display lock that
// the thread stuck in Xlib holds. The program's own output is complete by then; the process
// ends with its exit code and its files flushed.
void EndAtOnce(int status, void*) {
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace

// Without any of these there is neither an X server nor a Wayland compositor to find, and
// asking SDL would only fill the terminal with the complaints of the libraries it tries.
bool MayHaveADisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}) {
        if (SDL_getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

void YieldToTheGameThread() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWindowThreadNice);
}

void AskForPreciseWakeUps() {
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
}

// The Linux program hears of a session's end as SIGTERM or SIGHUP (signal_catcher.h).
void WatchSessionEnd() {}
void SessionMayEnd() {}

// SDL loads Xlib itself, at run time; its handler is set through the library SDL loaded.
void WatchDisplayConnection(DisplayLostCall call, void* context) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        return;
    }
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    if (auto set = reinterpret_cast<SetDisplayLostHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
        gDisplayLostContext = context;
        gDisplayLost = call;
        gWindowThreadId = std::this_thread::get_id();
        set(OnDisplayLost);
    }
    ::dlclose(xlib);
}

void StopWatchingDisplay() {
    gDisplayLost = nullptr;
}

void EndWithoutLibraryCleanUp() {
    ::on_exit(EndAtOnce, nullptr);
}

// The sound libraries under SDL (ALSA above all) write their complaints straight to the
// terminal when there is no sound device; while a device is looked for they write to nowhere.
QuietTerminal::QuietTerminal() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
}

QuietTerminal::~QuietTerminal() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}
