// The windowed backend: the game clock kept in step with the wall clock, the window as the
// monitor, the keyboard through SDL's text input and the speaker on the sound card. The game
// thread only waits, hands pictures over and collects input; the window's thread does the rest.
#include "platform/window/sdl_stats.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/screenshot.h"
#include "platform/window/sdl_window_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wall clock further behind the game clock than this is a stall (a dragged window, a
// suspended process): the mark moves instead of the game racing to catch up.
constexpr auto kStallLimit = 100ms;
// During a long wait the game thread still looks at the window this often, so that a closed
// window ends the run at once.
constexpr auto kServiceInterval = 16ms;
// A picture found unchanged is looked at again this soon: a change shows within a few
// milliseconds, while a new picture goes to the window at most once a refresh.
constexpr auto kUnchangedRecheck = 8ms;
// The sleeps are woken this precisely (the kernel's default slack is 50 microseconds).
constexpr unsigned long kTimerSlackNs = 1000;
constexpr int kMaxScreenshotNumber = 999;
// A run of 1 ms steps is the program polling for a key, or a brick falling: the wall clock is
// brought level with it once a display refresh rather than every millisecond, which keeps a
// waiting program under 1 % of a core. A key still reaches the game within one refresh, the
// picture could not show more often anyway, and the sound is placed by the game clock, not by
// when the game thread woke.
constexpr uint32_t kStepBatchMs = 16;

void SleepUntil(Clock::time_point wake) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    timespec ts;
    ts.tv_sec = static_cast<time_t>(since / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(since % 1'000'000'000);
    // steady_clock is CLOCK_MONOTONIC; an absolute wake-up loses nothing to an interruption.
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
    explicit SdlBackend(std::unique_ptr<SdlWindowThread> window)
        : window_(std::move(window)), refresh_(window_->RefreshInterval()), mark_(Clock::now()) {
        nextFrame_ = mark_;
    }

    void WaitForGameClock(uint32_t ms) override {
        const bool oneMsStep = ms == previousMs_ + 1;
        previousMs_ = ms;
        Clock::time_point target = mark_ + std::chrono::milliseconds(ms);
        Clock::time_point now = Clock::now();
        if (now - target > kStallLimit) {
            mark_ += now - target;
            target = now;
        } else if (oneMsStep) {
            const uint32_t batchEnd = (ms + kStepBatchMs - 1) / kStepBatchMs * kStepBatchMs;
            target = mark_ + std::chrono::milliseconds(batchEnd);
        }
        // The picture cannot change while the game thread sleeps here: once it has been looked
        // at, the sleep need not end for the next refresh.
        bool pictureLookedAt = false;
        while (true) {
            pictureLookedAt = Service(now) || pictureLookedAt;
            now = Clock::now();
            if (now >= target || closed_) {
                break;
            }
            if (!pictureLookedAt && nextFrame_ < target) {
                // Nothing new to show: no need to wake for the next refresh.
                pictureLookedAt = shown_.Shows(VisibleScreen());
            }
            Clock::time_point wake = std::min(target, now + kServiceInterval);
            if (!pictureLookedAt) {
                wake = std::min(wake, nextFrame_);
            }
            SleepUntil(wake);
            now = Clock::now();
        }
        SdlStats().lastWaitLateMs = Milliseconds(now - target);
    }

    void Poll() override { Service(Clock::now()); }

    void Speaker(uint32_t ms, int32_t hz) override {
        if (window_) {
            window_->Speaker(mark_ + std::chrono::milliseconds(ms), hz);
        }
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    void Shutdown() override { window_.reset(); }

  private:
    // Takes the window's input, hands over a changed picture at most once a refresh, and ends
    // the run once the window has been closed. True when it looked at the picture.
    bool Service(Clock::time_point now) {
        if (closed_ || !window_) {
            return false;
        }
        WindowInput input = window_->TakeInput();
        for (const Keystroke& key : input.keys) {
            QueueWindowKeystroke(key);
        }
        for (; input.screenshots > 0; --input.screenshots) {
            TakeScreenshot();
        }
        const bool lookAtPicture = now >= nextFrame_;
        if (lookAtPicture) {
            const ScreenView view = VisibleScreen();
            if (shown_.Shows(view)) {
                nextFrame_ = now + kUnchangedRecheck;
            } else {
                shown_.CopyFrom(view);
                window_->Show(shown_);
                nextFrame_ = now + refresh_;
            }
        }
        if (input.closed) {
            closed_ = true;
            throw WindowClosed{};
        }
        return lookAtPicture;
    }

    void TakeScreenshot() {
        if (auto name = FreeScreenshotName()) {
            WriteScreenshot(*name, VisibleScreen());
        }
    }

    std::unique_ptr<SdlWindowThread> window_;
    Clock::duration refresh_;
    Clock::time_point mark_;
    Clock::time_point nextFrame_;
    ScreenFrame shown_;
    bool closed_ = false;
    uint32_t previousMs_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const PlatformOptions& options) {
    auto window = std::make_unique<SdlWindowThread>();
    if (!window->Start(options)) {
        return nullptr;
    }
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    return std::make_unique<SdlBackend>(std::move(window));
}
