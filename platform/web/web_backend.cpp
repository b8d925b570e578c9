// The page's backend: the game clock kept in step with the wall clock by the same rules as
// the desktop window, the canvas as the monitor, the page's keyboard and Web Audio as the
// speaker. The game's waits yield to the browser (the call stack is unwound around each
// sleep), so that the page draws, plays sound and hands over keys while the game waits.
// A game the page continues after a closed tab is first caught up with: its record plays at
// full speed, and the game goes on in real time from where the record ends.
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
#include "platform/realtime/clock_pacer.h"
#include "platform/realtime/controller_input.h"
#include "platform/realtime/screen_pixels.h"
#include "platform/run/keyscript.h"
#include "platform/run/screenshot.h"
#include "platform/web/web_gamepads.h"
#include "platform/web/web_keymap.h"
#include "platform/web/web_page.h"
#include "platform/web/web_speaker.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A new picture goes to the canvas at most once a display refresh; an unchanged one is looked
// at again this soon.
constexpr auto kFrameInterval = 16ms;
constexpr auto kUnchangedRecheck = 8ms;
// The gamepads are looked at once a refresh while one is connected: the browser itself takes
// their state no more often.
constexpr auto kGamepadLook = 16ms;
// A landing's tones come every 3 ms; a gamepad is asked to rumble once for several of them.
constexpr auto kRumbleEvery = 80ms;
// While a record is caught up with, the page is given a turn this often.
constexpr auto kCatchUpSlice = 50ms;

// Sleeps ms, or less when a key arrives: the page's key handler calls Module.palvekWake. The
// game's call stack is unwound for the sleep, so the wake-up comes in a task of its own.
// clang-format off
EM_JS(void, SleepUntilKeyOrMs, (int ms), {
    Asyncify.handleSleep(function(wakeUp) {
        var timer = setTimeout(function() {
            Module.palvekWake = null;
            wakeUp();
        }, ms);
        Module.palvekWake = function() {
            clearTimeout(timer);
            Module.palvekWake = null;
            setTimeout(wakeUp, 0);
        };
    });
});
EM_JS(void, WakeOnKey, (), {
    if (Module.palvekWake) {
        Module.palvekWake();
    }
});
EM_JS(bool, CatchUpWanted, (), { return !!Module.palvekCatchUp; });
EM_JS(void, CaughtUp, (uint32_t ms), { Module.palvekCaughtUp(ms); });
// clang-format on

class WebBackend final : public Backend {
  public:
    WebBackend()
        : pacer_(Clock::now()),
          nextFrame_(pacer_.TimeOf(0)),
          catchingUp_(CatchUpWanted()),
          nextTurn_(Clock::now() + kCatchUpSlice) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true,
                                        &WebBackend::OnKeyDown);
    }

    void WaitForGameClock(uint64_t ms) override {
        Clock::time_point now = Clock::now();
        if (catchingUp_ && CatchUp(ms, now)) {
            return;
        }
        ClockPacer::Wait wait = pacer_.Start(ms, now);
        while (true) {
            const bool keysArrived = Service(now);
            now = Clock::now();
            if (keysArrived && pacer_.EndForKeys(wait, now)) {
                break;
            }
            if (now >= wait.target) {
                break;
            }
            // The picture cannot change while the game sleeps: only one still waiting to be
            // shown, a gamepad to look at or a repeat of its button cuts the sleep short.
            Clock::time_point wake = wait.target;
            if (pictureChanged_ || !shown_.Shows(VisibleScreen())) {
                wake = std::min(wake, nextFrame_);
            }
            if (gamepads_.Any()) {
                wake = std::min(wake, nextGamepadLook_);
            }
            if (auto repeat = controllers_.NextRepeat()) {
                wake = std::min(wake, *repeat);
            }
            SleepUntil(wake);
            now = Clock::now();
        }
    }

    void Poll() override { Service(Clock::now()); }

    void Speaker(uint64_t ms, int32_t hz) override {
        if (catchingUp_) {
            caughtUpHz_ = hz;
            return;
        }
        const Clock::time_point now = Clock::now();
        PageSpeaker().Change(pacer_.TimeOf(ms), hz);
        pacer_.NoteActivity(now);
        if (IsLandingTone(hz) && gamepads_.Any() && now - lastRumble_ >= kRumbleEvery) {
            lastRumble_ = now;
            WebGamepads::Rumble();
        }
    }

    int16_t DetectedAdapter() override { return kVgaDriver; }

    void Shutdown() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
        PageShowScreen(VisibleScreen());
        PageProgramEnded();
    }

  private:
    // True while the record still plays: the game clock runs free, the page gets a turn now
    // and then. Once the record is over, the game clock's ms is now on the wall clock, the
    // speaker sounds as the record left it, and the player's keys count from here.
    bool CatchUp(uint64_t ms, Clock::time_point now) {
        if (!KeyScriptFinished()) {
            if (now >= nextTurn_) {
                Service(now);
                SleepUntilKeyOrMs(0);
                nextTurn_ = Clock::now() + kCatchUpSlice;
            }
            return true;
        }
        catchingUp_ = false;
        pacer_.MoveMark(now - pacer_.TimeOf(ms));
        PageSpeaker().Change(now, caughtUpHz_);
        CaughtUp(ms);
        return false;
    }

    static void SleepUntil(Clock::time_point wake) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
        SleepUntilKeyOrMs(static_cast<int>(std::max<int64_t>(ms, 0)));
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
            WakeOnKey();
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

    // The gamepads' buttons as keys, and the picker when it changed.
    void ServeGamepads(Clock::time_point now) {
        if (gamepads_.Any() && now >= nextGamepadLook_) {
            gamepads_.Look(controllers_, now);
            nextGamepadLook_ = now + kGamepadLook;
        }
        controllers_.Repeat(now);
        for (const Keystroke& key : controllers_.TakeKeys()) {
            keys_.push_back(key);
        }
        if (controllers_.TakePickerChange()) {
            pictureChanged_ = true;
        }
    }

    // Hands the page's keys to the keyboard, takes the screenshots asked for and shows a
    // changed picture, at most once a refresh. True when keys arrived.
    bool Service(Clock::time_point now) {
        ServeGamepads(now);
        if (catchingUp_) {
            keys_.clear();  // the game is not yet where the player sees it
        }
        const bool keysArrived = !keys_.empty();
        for (const Keystroke& key : keys_) {
            QueueLiveKeystroke(key);
        }
        keys_.clear();
        if (keysArrived) {
            pacer_.NoteActivity(now);
        }
        for (; screenshots_ > 0; --screenshots_) {
            WriteScreenshot("palvek.png", VisibleScreen());
        }
        if (now >= nextFrame_) {
            LookAtPicture(now);
        }
        return keysArrived;
    }

    void LookAtPicture(Clock::time_point now) {
        const ScreenView view = VisibleScreen();
        if (shown_.Shows(view) && !pictureChanged_) {
            nextFrame_ = now + kUnchangedRecheck;
            return;
        }
        shown_.CopyFrom(view);
        pictureChanged_ = false;
        PageShowScreen(view, controllers_.PickerOpen() ? &controllers_.Picker() : nullptr);
        pacer_.NoteActivity(now);
        nextFrame_ = now + kFrameInterval;
    }

    ClockPacer pacer_;
    Clock::time_point nextFrame_;
    ScreenFrame shown_;
    std::vector<Keystroke> keys_;
    WebGamepads gamepads_;
    ControllerInput controllers_;
    Clock::time_point nextGamepadLook_;
    Clock::time_point lastRumble_;
    // The picker opened, closed or moved: the picture is shown again though the game's is not
    // new.
    bool pictureChanged_ = false;
    int screenshots_ = 0;
    bool soundStarted_ = false;
    bool catchingUp_;
    Clock::time_point nextTurn_;
    int32_t caughtUpHz_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(const PlatformOptions&) {
    return std::make_unique<WebBackend>();
}
