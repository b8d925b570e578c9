// The windowed backend: the game clock kept in step with the wall clock, the window as the
// monitor, the keyboard through SDL's text input and the speaker on the sound card. The game
// thread only waits, hands pictures over and collects input; the window's thread does the rest.
#include "platform/window/sdl_stats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/video.h"
#include "platform/realtime/clock_pacer.h"
#include "platform/realtime/shared_picture.h"
#include "platform/run/backend.h"
#include "platform/run/end_signals.h"
#include "platform/run/screenshot.h"
#include "platform/run/window_module.h"
#include "platform/window/sdl_desktop.h"
#include "platform/window/sdl_window_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A picture found unchanged is looked at again this soon while the game runs without a pause.
constexpr auto kUnchangedRecheck = 8ms;
// After a key the picture is looked at on every call for this long, so that what the key does
// shows at once.
constexpr auto kLookAfterKey = 250ms;
constexpr int kMaxScreenshotNumber = 999;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// palvek-001.png, palvek-002.png, ...: the first name not yet taken in the current directory.
std::optional<std::string> FreeScreenshotName() {
    for (int n = 1; n <= kMaxScreenshotNumber; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "palvek-%03d.png", n);
        // Anything of that name, a dangling link or a link loop too, takes the number; a name
        // that cannot be looked at is taken as well. This never throws; a missing name comes
        // back as not_found with its ENOENT in the error code.
        std::error_code error;
        const auto status = std::filesystem::symlink_status(name, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

class SdlBackend final : public Backend {
  public:
    SdlBackend(std::unique_ptr<SdlWindowThread> window, bool aspectCorrection)
        : window_(std::move(window)), pacer_(Clock::now()), aspectCorrection_(aspectCorrection) {
        nextLook_ = pacer_.TimeOf(0);
    }

    void WaitForGameClock(uint64_t ms) override {
        Clock::time_point now = Clock::now();
        ClockPacer::Wait wait = pacer_.Start(ms, now);
        bool pictureLookedAt = false;
        while (true) {
            pictureLookedAt = Service(now) || pictureLookedAt;
            now = Clock::now();
            if (keysWaiting_ && pacer_.EndForKeys(wait, now)) {
                break;
            }
            // A signal ends the run at once rather than when the wait is over.
            if (now >= wait.target || closed_ || PendingEndSignal() != 0) {
                break;
            }
            // The picture cannot change while the game thread sleeps: one look before is enough.
            if (!pictureLookedAt) {
                LookAtPicture(now);
                pictureLookedAt = true;
            }
            window_->WaitForInput(wait.target);
            now = Clock::now();
        }
        keysWaiting_ = false;
        SdlStats().lastWaitLateMs = Milliseconds(now - wait.target);
    }

    void Poll() override { Service(Clock::now()); }

    void Speaker(uint64_t ms, int32_t hz) override {
        if (window_) {
            window_->Speaker(pacer_.TimeOf(ms), hz);
            pacer_.NoteActivity(Clock::now());
        }
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    // The run's files are written by now.
    void Shutdown() override {
        SessionMayEnd();
        window_.reset();
    }

  private:
    // Takes the window's input, hands over a changed picture, and ends the run once the window
    // has been closed. True when it looked at the picture.
    bool Service(Clock::time_point now) {
        if (closed_ || !window_) {
            return false;
        }
        WindowInput input = window_->TakeInput();
        for (const Keystroke& key : input.keys) {
            QueueLiveKeystroke(key);
        }
        if (!input.keys.empty()) {
            keysWaiting_ = true;
            pacer_.NoteActivity(now);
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
            throw OrderlyEnd{};
        }
        return lookAtPicture;
    }

    // A changed picture goes to the window's thread, which shows it as soon as the display can.
    void LookAtPicture(Clock::time_point now) {
        const ScreenView view = VisibleScreen();
        if (!shown_.Shows(view)) {
            shown_.CopyFrom(view);
            window_->Show(shown_);
            pacer_.NoteActivity(now);
        }
        nextLook_ = now + kUnchangedRecheck;
    }

    // The picture as the window shows it, in the shape of the window's picture, for sharing;
    // --screenshot and shot keep the raw screen.
    void TakeScreenshot() {
        const ScreenFrame picture = SharedPicture(VisibleScreen(), aspectCorrection_);
        if (auto name = FreeScreenshotName(); name && WriteScreenshot(*name, picture.View())) {
            window_->NoteInTitle(*name);
        }
    }

    std::unique_ptr<SdlWindowThread> window_;
    ClockPacer pacer_;
    Clock::time_point nextLook_;
    Clock::time_point lookEveryCallUntil_;
    ScreenFrame shown_;
    bool closed_ = false;
    bool keysWaiting_ = false;
    bool aspectCorrection_;
};

}  // namespace

Backend* PalvekOpenWindow(const PlatformOptions* options) {
    auto window = std::make_unique<SdlWindowThread>();
    if (!window->Start(*options)) {
        return nullptr;
    }
    AskForPreciseWakeUps();
    return new SdlBackend(std::move(window), options->aspectCorrection);
}
