// The page's backend: the game clock kept in step with the wall clock by the same rules as
// the desktop window, the canvas as the monitor, the page's keyboard and Web Audio as the
// speaker. The game's waits yield to the browser (the call stack is unwound around each
// sleep), so that the page draws, plays sound and hands over keys while the game waits.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"
#include "platform/run/screenshot.h"
#include "platform/web/web_keymap.h"
#include "platform/web/web_page.h"
#include "platform/web/web_speaker.h"
#include "platform/window/screen_pixels.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wall clock further behind the game clock than this is a stall (a hidden tab, a busy
// page): the mark moves instead of the game racing to catch up.
constexpr auto kStallLimit = 100ms;
// During a long wait the game still looks for keys and a changed picture this often.
constexpr auto kServiceInterval = 16ms;
// A new picture goes to the canvas at most once a display refresh; an unchanged one is looked
// at again this soon.
constexpr auto kFrameInterval = 16ms;
constexpr auto kUnchangedRecheck = 8ms;
// A run of 1 ms steps (a poll for a key, a falling brick) is brought level with the wall clock
// once a refresh rather than every millisecond, as in the desktop window.
constexpr uint32_t kStepBatchMs = 16;

class WebBackend final : public Backend {
  public:
    WebBackend() : mark_(Clock::now()), nextFrame_(mark_) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true,
                                        &WebBackend::OnKeyDown);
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
        while (true) {
            Service(now);
            now = Clock::now();
            if (now >= target) {
                break;
            }
            SleepFor(std::min<Clock::duration>(target - now, kServiceInterval));
            now = Clock::now();
        }
    }

    void Poll() override { Service(Clock::now()); }

    void Speaker(uint32_t ms, int32_t hz) override {
        PageSpeaker().Change(mark_ + std::chrono::milliseconds(ms), hz);
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    void Shutdown() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
        PageShowScreen(VisibleScreen());
        PageProgramEnded();
    }

  private:
    static void SleepFor(Clock::duration wait) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        emscripten_sleep(static_cast<unsigned>(ms));
    }

    // Runs while the game sleeps, between two of its steps.
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
        PageKey key;
        key.key = event->key;
        key.shift = event->shiftKey;
        key.ctrl = event->ctrlKey;
        key.alt = event->altKey;
        key.meta = event->metaKey;
        key.code = event->code;
        key.repeat = event->repeat;
        return static_cast<WebBackend*>(self)->Take(TranslatePageKey(key));
    }

    bool Take(const PageInput& input) {
        if (!soundStarted_) {
            soundStarted_ = true;
            PageStartSound();
        }
        if (input.keystroke) {
            keys_.push_back(*input.keystroke);
        }
        switch (input.command) {
            case PageCommand::ToggleFullscreen:
                PageToggleFullscreen();
                break;
            case PageCommand::Screenshot:
                ++screenshots_;
                break;
            case PageCommand::None:
                break;
        }
        return input.taken;
    }

    void Service(Clock::time_point now) {
        for (const Keystroke& key : keys_) {
            QueueWindowKeystroke(key);
        }
        keys_.clear();
        for (; screenshots_ > 0; --screenshots_) {
            WriteScreenshot("palvek.png", VisibleScreen());
        }
        if (now < nextFrame_) {
            return;
        }
        const ScreenView view = VisibleScreen();
        if (shown_.Shows(view)) {
            nextFrame_ = now + kUnchangedRecheck;
            return;
        }
        shown_.CopyFrom(view);
        PageShowScreen(view);
        nextFrame_ = now + kFrameInterval;
    }

    Clock::time_point mark_;
    Clock::time_point nextFrame_;
    ScreenFrame shown_;
    std::vector<Keystroke> keys_;
    int screenshots_ = 0;
    bool soundStarted_ = false;
    uint32_t previousMs_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(const PlatformOptions&) {
    return std::make_unique<WebBackend>();
}
