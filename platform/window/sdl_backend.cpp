// The windowed backend: the game clock kept in step with the wall clock, the window as the
// monitor, the keyboard through SDL's text input and the speaker on the sound card. The game
// thread only waits, hands pictures over and collects input; the window's thread does the rest.
#include "platform/window/sdl_stats.h"

#include <sys/prctl.h>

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
#include "platform/run/window_module.h"
#include "platform/window/sdl_window_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wall clock further behind the game clock than this is a stall (a dragged window, a
// suspended process): the mark moves instead of the game racing to catch up.
constexpr auto kStallLimit = 100ms;
// A picture found unchanged is looked at again this soon while the game runs without a pause.
constexpr auto kUnchangedRecheck = 8ms;
// After a key the picture is looked at on every call for this long, so that what the key does
// shows at once.
constexpr auto kLookAfterKey = 250ms;
// The sleeps are woken this precisely (the kernel's default slack is 50 microseconds).
constexpr unsigned long kTimerSlackNs = 1000;
constexpr int kMaxScreenshotNumber = 999;
// A run of 1 ms steps is the program polling for a key, or a brick falling: the wall clock is
// brought level with it once a display refresh rather than every millisecond, which keeps a
// waiting program under 1 % of a core. A key from the window ends the batch at once, the
// picture could not show more often anyway, and the sound is placed by the game clock, not by
// when the game thread woke.
constexpr uint32_t kStepBatchMs = 16;
// Once nothing has happened for a while (no key, no new picture, no sound), as on a title
// that waits, the batches grow: the program then wakes ten times a second.
constexpr uint32_t kQuietBatchMs = 96;
constexpr auto kQuietAfter = 1s;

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
        : window_(std::move(window)), mark_(Clock::now()) {
        nextLook_ = mark_;
    }

    void WaitForGameClock(uint32_t ms) override {
        const bool oneMsStep = ms == previousMs_ + 1;
        previousMs_ = ms;
        Clock::time_point due = mark_ + std::chrono::milliseconds(ms);
        Clock::time_point now = Clock::now();
        if (now - due > kStallLimit) {
            mark_ += now - due;
            due = now;
        }
        Clock::time_point target = due;
        if (oneMsStep) {
            const uint32_t batch = now - lastActivity_ > kQuietAfter ? kQuietBatchMs : kStepBatchMs;
            const uint32_t batchEnd = (ms + batch - 1) / batch * batch;
            target = mark_ + std::chrono::milliseconds(batchEnd);
        } else {
            lastActivity_ = now;
        }
        bool pictureLookedAt = false;
        while (true) {
            pictureLookedAt = Service(now) || pictureLookedAt;
            now = Clock::now();
            if (keysWaiting_) {
                // The keys enter the buffer as soon as this step is over, and the game goes on
                // level with the wall clock rather than racing through the rest of the batch.
                target = due;
                if (now >= due) {
                    mark_ += now - due;
                    break;
                }
            }
            if (now >= target || closed_) {
                break;
            }
            // The picture cannot change while the game thread sleeps: one look before is enough.
            if (!pictureLookedAt) {
                LookAtPicture(now);
                pictureLookedAt = true;
            }
            window_->RestSpeakerWhenSilent(now);
            window_->WaitForInput(target);
            now = Clock::now();
        }
        keysWaiting_ = false;
        SdlStats().lastWaitLateMs = Milliseconds(now - target);
    }

    void Poll() override { Service(Clock::now()); }

    void Speaker(uint32_t ms, int32_t hz) override {
        if (window_) {
            window_->Speaker(mark_ + std::chrono::milliseconds(ms), hz);
            lastActivity_ = Clock::now();
        }
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    void Shutdown() override { window_.reset(); }

  private:
    // Takes the window's input, hands over a changed picture, and ends the run once the window
    // has been closed. True when it looked at the picture.
    bool Service(Clock::time_point now) {
        if (closed_ || !window_) {
            return false;
        }
        WindowInput input = window_->TakeInput();
        for (const Keystroke& key : input.keys) {
            QueueWindowKeystroke(key);
        }
        if (!input.keys.empty()) {
            keysWaiting_ = true;
            lastActivity_ = now;
            lookEveryCallUntil_ = now + kLookAfterKey;
        }
        for (; input.screenshots > 0; --input.screenshots) {
            TakeScreenshot();
        }
        const bool lookAtPicture = now >= nextLook_ || now < lookEveryCallUntil_;
        if (lookAtPicture) {
            LookAtPicture(now);
        }
        if (input.closed) {
            closed_ = true;
            throw WindowClosed{};
        }
        return lookAtPicture;
    }

    // A changed picture goes to the window's thread, which shows it as soon as the display can.
    void LookAtPicture(Clock::time_point now) {
        const ScreenView view = VisibleScreen();
        if (!shown_.Shows(view)) {
            shown_.CopyFrom(view);
            window_->Show(shown_);
            lastActivity_ = now;
        }
        nextLook_ = now + kUnchangedRecheck;
    }

    void TakeScreenshot() {
        if (auto name = FreeScreenshotName()) {
            WriteScreenshot(*name, VisibleScreen());
        }
    }

    std::unique_ptr<SdlWindowThread> window_;
    Clock::time_point mark_;
    Clock::time_point nextLook_;
    Clock::time_point lookEveryCallUntil_;
    Clock::time_point lastActivity_;
    ScreenFrame shown_;
    bool closed_ = false;
    bool keysWaiting_ = false;
    uint32_t previousMs_ = 0;
};

}  // namespace

Backend* PalvekOpenWindow(const PlatformOptions* options) {
    auto window = std::make_unique<SdlWindowThread>();
    if (!window->Start(*options)) {
        return nullptr;
    }
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    return new SdlBackend(std::move(window));
}
