#include "platform/window/sdl_window_thread.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine/program.h"
#include "platform/realtime/controller_input.h"
#include "platform/window/sdl_controllers.h"
#include "platform/window/sdl_desktop.h"
#include "platform/window/sdl_keymap.h"
#include "platform/window/sdl_screen.h"
#include "platform/window/sdl_stats.h"

namespace {

// The window's thread wakes for its events and for the game thread's wake-ups; this is only a
// safety net.
constexpr int kEventTimeoutMs = 500;

constexpr auto kTitleNoteTime = std::chrono::seconds(2);
// A landing's tones come every 3 ms; a controller is asked to rumble once for several of them.
constexpr auto kRumbleEvery = std::chrono::milliseconds(80);

int MillisecondsUntil(std::chrono::steady_clock::time_point then,
                      std::chrono::steady_clock::time_point now) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(then - now).count());
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SDL falls back to drivers that show nothing when there is no display; such a window
// counts only when SDL_VIDEODRIVER asked for it by name.
bool ShowsOnADisplay() {
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "offscreen" && driver != "dummy") {
        return true;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked != nullptr && driver == asked;
}

}  // namespace

SdlWindowThread::~SdlWindowThread() {
    Stop();
}

bool SdlWindowThread::Start(const PlatformOptions& options) {
    thread_ = std::thread([this, options] { Run(options); });
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return started_; });
    if (!opened_) {
        lock.unlock();
        thread_.join();
        return false;
    }
    return true;
}

void SdlWindowThread::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        lost = displayLost_;
    }
    if (!lost) {
        try {
            WakeWindow();
        } catch (const OrderlyEnd&) {
            // Xlib found the display gone as the wake-up went out: the window's thread finds
            // it gone too, at the latest as it closes the window.
        }
    }
    // The display may go at any moment, also while the window's thread closes down.
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished_ || stuckInXlib_; });
    if (stuckInXlib_) {
        // The thread waits inside Xlib for the end of the process, holding the display's
        // lock; nothing of SDL's video can be closed without a display.
        lock.unlock();
        thread_.detach();
        EndWithoutLibraryCleanUp();
        return;
    }
    lock.unlock();
    thread_.join();
}

void SdlWindowThread::DisplayLost() {
    NoteClosed(true);
    if (std::this_thread::get_id() == windowThread_) {
        {
            std::lock_guard lock(mutex_);
            stuckInXlib_ = true;
        }
        ended_.notify_all();
    }
}

void SdlWindowThread::NoteClosed(bool displayLost) {
    {
        std::lock_guard lock(mutex_);
        displayLost_ = displayLost_ || displayLost;
        input_.closed = true;
        inputWaiting_ = true;
    }
    inputArrived_.notify_one();
}

void SdlWindowThread::Show(const ScreenFrame& frame) {
    {
        std::lock_guard lock(mutex_);
        pending_ = frame;
        framePending_ = true;
    }
    WakeWindow();
}

void SdlWindowThread::WakeWindow() {
    SDL_Event event = {};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void SdlWindowThread::WaitForInput(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    inputArrived_.wait_until(lock, until, [this] {
        return !input_.keys.empty() || input_.screenshots > 0 || input_.closed;
    });
}

WindowInput SdlWindowThread::TakeInput() {
    WindowInput taken;
    if (!inputWaiting_.load(std::memory_order_acquire)) {
        return taken;
    }
    std::lock_guard lock(mutex_);
    std::swap(taken, input_);
    inputWaiting_ = false;
    return taken;
}

void SdlWindowThread::Speaker(Clock::time_point due, int32_t hz) {
    speaker_->Change(due, hz);
    if (IsLandingTone(hz) && controllersConnected_.load(std::memory_order_relaxed)) {
        const Clock::time_point now = Clock::now();
        if (now - lastRumble_ >= kRumbleEvery) {
            lastRumble_ = now;
            rumbleWanted_ = true;
            WakeWindow();
        }
    }
}

void SdlWindowThread::NoteInTitle(const std::string& note) {
    {
        std::lock_guard lock(mutex_);
        titleNote_ = note;
    }
    WakeWindow();
}

// The thread's own state: the window and the picture it shows.
class SdlWindowThread::Window {
  public:
    Window(SdlWindowThread& owner, std::unique_ptr<SdlScreen> screen)
        : owner_(owner), screen_(std::move(screen)) {}

    void Loop() {
        int timeoutMs = kEventTimeoutMs;
        while (true) {
            SDL_Event event;
            // Sleeps until the window has an event, the game thread pushes a wake-up, a
            // picture that came too soon after the last may be shown, or the controllers are
            // to be looked at.
            if (SDL_WaitEventTimeout(&event, timeoutMs)) {
                Handle(event);
            }
            controllers_.LookAt();
            Pump();
            Deliver(keys_.Flush());
            const Clock::time_point now = Clock::now();
            timeoutMs = ServeControllers(now);
            {
                std::lock_guard lock(owner_.mutex_);
                if (owner_.stopping_) {
                    return;
                }
                if (owner_.titleNote_) {
                    ShowNote(*owner_.titleNote_, now);
                    owner_.titleNote_.reset();
                }
                if (titleNoteEnds_ && now >= *titleNoteEnds_) {
                    screen_->SetTitleNote({});
                    titleNoteEnds_.reset();
                    redraw_ = true;
                }
                if (titleNoteEnds_) {
                    timeoutMs = MillisecondsUntil(*titleNoteEnds_, now);
                }
                if (owner_.framePending_) {
                    // A new picture shows at once, but not twice within one refresh of the
                    // display: the second waits for the next.
                    const Clock::time_point allowed = lastPresent_ + owner_.refresh_;
                    if (now >= allowed) {
                        std::swap(shown_, owner_.pending_);
                        owner_.framePending_ = false;
                        redraw_ = true;
                    } else {
                        timeoutMs = std::min(timeoutMs, MillisecondsUntil(allowed, now));
                    }
                }
            }
            if (redraw_) {
                redraw_ = false;
                screen_->Present(shown_.View(), controllers_.Picker());
                lastPresent_ = now;
                SdlStats().presents++;
                SdlStats().lastPresentNs = NowNs();
            }
        }
    }

    // What the window remembers for the next run: its place and the volume.
    void Remember() const {
        WindowState state = screen_->Place();
        state.volume = owner_.speaker_->volume();
        SaveWindowState(WindowStatePath(), state);
    }

  private:
    // Repeats, the picker and the rumble; how long the window may sleep until the next repeat.
    int ServeControllers(Clock::time_point now) {
        controllers_.Repeat(now);
        Deliver({controllers_.TakeKeys(), WindowCommand::None});
        if (controllers_.TakePickerChange()) {
            redraw_ = true;
        }
        if (owner_.rumbleWanted_.exchange(false)) {
            controllers_.Rumble();
        }
        owner_.controllersConnected_ = controllers_.Any();
        int timeoutMs = controllers_.Any() ? SdlControllers::kLookEveryMs : kEventTimeoutMs;
        if (const auto next = controllers_.NextRepeat()) {
            timeoutMs = std::clamp(MillisecondsUntil(*next, now), 0, timeoutMs);
        }
        return timeoutMs;
    }

    void ShowNote(const std::string& note, Clock::time_point now) {
        screen_->SetTitleNote(note);
        titleNoteEnds_ = now + kTitleNoteTime;
        redraw_ = true;  // in full screen it shows over the picture
    }

    // F9 and F10: the volume a step down or up, shown with the keys that turn it.
    void TurnVolume(int steps) {
        const int volume =
            std::clamp(owner_.speaker_->volume() + steps * kVolumeStep, 0, kMaxVolume);
        owner_.speaker_->SetVolume(volume);
        ShowNote("volume " + std::to_string(volume) + "% (F9 quieter, F10 louder)", Clock::now());
    }

    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Handle(event);
        }
    }

    void Handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            owner_.NoteClosed(false);
            return;
        }
        if (event.type == owner_.wakeEvent_ || controllers_.Handle(event, Clock::now())) {
            return;
        }
        if (event.type == SDL_WINDOWEVENT) {
            // Exposed, resized, moved to another screen: draw the picture again.
            screen_->NoteWindowEvent(event.window);
            redraw_ = true;
            return;
        }
        Deliver(keys_.Translate(event));
    }

    void Deliver(const TranslatedInput& input) {
        if (input.command == WindowCommand::ToggleFullscreen) {
            screen_->ToggleFullscreen();
            redraw_ = true;
        }
        if (input.command == WindowCommand::Quieter || input.command == WindowCommand::Louder) {
            TurnVolume(input.command == WindowCommand::Louder ? 1 : -1);
        }
        if (input.keys.empty() && input.command != WindowCommand::Screenshot) {
            return;
        }
        {
            std::lock_guard lock(owner_.mutex_);
            owner_.input_.keys.insert(owner_.input_.keys.end(), input.keys.begin(),
                                      input.keys.end());
            if (input.command == WindowCommand::Screenshot) {
                ++owner_.input_.screenshots;
            }
            owner_.inputWaiting_ = true;
        }
        // The game thread takes a key at once, not at the end of its sleep.
        owner_.inputArrived_.notify_one();
    }

    SdlWindowThread& owner_;
    std::unique_ptr<SdlScreen> screen_;
    KeyTranslator keys_;
    SdlControllers controllers_;
    ScreenFrame shown_;
    Clock::time_point lastPresent_;
    std::optional<Clock::time_point> titleNoteEnds_;
    bool redraw_ = true;
};

void SdlWindowThread::Run(const PlatformOptions& options) {
    windowThread_ = std::this_thread::get_id();
    YieldToTheGameThread();
    // Ctrl+C is the platform's own signal handler's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::unique_ptr<SdlScreen> screen;
    if (MayHaveADisplay() && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 && ShowsOnADisplay()) {
        const std::optional<WindowState> last = LoadWindowState(WindowStatePath());
        screen = std::make_unique<SdlScreen>(options, last);
        if (screen->opened()) {
            // --volume wins over what the last run left, as --scale and --fullscreen do.
            speaker_ = std::make_unique<SdlSpeaker>(
                options.volume.value_or(last ? last->volume : kDefaultVolume));
            refresh_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                       screen->RefreshHz();
            wakeEvent_ = SDL_RegisterEvents(1);
            SDL_StartTextInput();
            WatchDisplayConnection(
                [](void* window) { static_cast<SdlWindowThread*>(window)->DisplayLost(); }, this);
            WatchSessionEnd();
        } else {
            screen.reset();
        }
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        opened_ = screen != nullptr;
    }
    wake_.notify_all();
    if (screen) {
        Window window(*this, std::move(screen));
        window.Loop();
        window.Remember();
        SDL_StopTextInput();
    }
    speaker_.reset();
    // Watched until SDL has closed the display: it may be found gone on the way.
    SDL_Quit();
    StopWatchingDisplay();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    ended_.notify_all();
}
