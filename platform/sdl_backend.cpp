// The windowed backend: the game clock kept in step with the wall clock, the window as the
// monitor, the keyboard through SDL's text input and the speaker on the sound card.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/screenshot.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_screen.h"
#include "platform/video.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wall clock further behind the game clock than this is a stall (a dragged window, a
// suspended process): the mark moves instead of the game racing to catch up.
constexpr auto kStallLimit = 100ms;
// During a long wait, how often the window's events are collected.
constexpr auto kPumpInterval = 4ms;
// Between waits, Poll collects events at most this often: an empty-keyboard poll loop calls it
// once a millisecond and must stay cheap.
constexpr auto kPollInterval = 1ms;
// The sleeps are woken this precisely (the kernel's default slack is 50 microseconds).
constexpr unsigned long kTimerSlackNs = 1000;
constexpr int kMaxScreenshotNumber = 999;

SdlWindowStats gStats;

void SleepUntil(Clock::time_point wake) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch());
    timespec ts;
    ts.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(since.count() % 1'000'000'000);
    // steady_clock is CLOCK_MONOTONIC; an absolute wake-up cannot drift by the time an
    // interrupted sleep lost.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// palvek-001.png, palvek-002.png, ...: the first name not yet taken in the current directory.
std::optional<std::string> FreeScreenshotName() {
    for (int n = 1; n <= kMaxScreenshotNumber; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "palvek-%03d.png", n);
        if (!std::filesystem::exists(name)) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(std::unique_ptr<SdlScreen> screen)
        : screen_(std::move(screen)),
          refresh_(std::chrono::duration_cast<Clock::duration>(1s) / screen_->RefreshHz()),
          mark_(Clock::now()) {
        SDL_StartTextInput();
        nextPump_ = mark_;
        nextPresent_ = mark_;
    }

    void WaitForGameClock(uint32_t ms) override {
        Clock::time_point target = mark_ + std::chrono::milliseconds(ms);
        Clock::time_point now = Clock::now();
        if (now - target > kStallLimit) {
            mark_ += now - target;
            target = now;
        }
        while (true) {
            Service(now, kPumpInterval);
            now = Clock::now();
            if (now >= target || closed_) {
                break;
            }
            SleepUntil(std::min({target, nextPump_, nextPresent_}));
            now = Clock::now();
        }
        gStats.lastWaitLateMs = Milliseconds(now - target);
    }

    void Poll() override { Service(Clock::now(), kPollInterval); }

    void Speaker(uint32_t ms, int32_t hz) override {
        speaker_.Change(mark_ + std::chrono::milliseconds(ms), hz);
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    void Shutdown() override {
        SDL_StopTextInput();
        screen_.reset();
        SDL_Quit();
    }

  private:
    // Collects the window's events when they are due, presents a changed picture at most once
    // a refresh, and ends the run once the window has been closed.
    void Service(Clock::time_point now, Clock::duration pumpInterval) {
        if (closed_) {
            return;
        }
        if (now >= nextPump_) {
            Pump();
            nextPump_ = now + pumpInterval;
        }
        if (now >= nextPresent_) {
            PresentIfChanged(now);
        }
        if (closed_) {
            throw WindowClosed{};
        }
    }

    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Handle(event);
        }
    }

    void Handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            closed_ = true;
            return;
        }
        if (event.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(event.window);
            return;
        }
        const TranslatedInput input = TranslateEvent(event);
        for (const Keystroke& key : input.keys) {
            PushKeystroke(key);
        }
        if (input.command == WindowCommand::ToggleFullscreen) {
            screen_->ToggleFullscreen();
        } else if (input.command == WindowCommand::Screenshot) {
            TakeScreenshot();
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                screen_->Invalidate();
                break;
            default:
                break;
        }
    }

    void PresentIfChanged(Clock::time_point now) {
        const ScreenView view = VisibleScreen();
        nextPresent_ = now + refresh_;
        if (!screen_->Changed(view)) {
            return;
        }
        screen_->Present(view);
        ++gStats.presents;
        gStats.lastPresent = Clock::now();
    }

    void TakeScreenshot() {
        if (auto name = FreeScreenshotName()) {
            WriteScreenshot(*name, VisibleScreen());
        }
    }

    std::unique_ptr<SdlScreen> screen_;
    SdlSpeaker speaker_;
    Clock::duration refresh_;
    Clock::time_point mark_;
    Clock::time_point nextPump_;
    Clock::time_point nextPresent_;
    bool closed_ = false;
};

}  // namespace

const SdlWindowStats& SdlStats() {
    return gStats;
}

std::unique_ptr<Backend> MakeSdlBackend(const PlatformOptions& options) {
    // Ctrl+C is the platform's own signal handler's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return nullptr;
    }
    auto screen = std::make_unique<SdlScreen>(options);
    if (!screen->opened()) {
        screen.reset();
        SDL_Quit();
        return nullptr;
    }
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    return std::make_unique<SdlBackend>(std::move(screen));
}
