/*
 * Turns the browser's gamepad state into presses and releases for a ControllerInput. Connection
 * events only adjust a count and note which indexes went away; Look does the rest, comparing a
 * fresh sample with the buttons remembered in seen_. A press that begins and ends between two
 * looks is therefore never reported.
 */
#include "platform/web/web_gamepads.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace {

// The standard gamepad's buttons, by their number.
constexpr PadButton kStandardLayout[] = {
    PadButton::A,
    PadButton::B,
    PadButton::X,
    PadButton::Y,
    PadButton::LeftShoulder,
    PadButton::RightShoulder,
    PadButton::LeftTrigger,
    PadButton::RightTrigger,
    PadButton::Back,
    PadButton::Start,
    PadButton::LeftStick,
    PadButton::RightStick,
    PadButton::Up,
    PadButton::Down,
    PadButton::Left,
    PadButton::Right,
    PadButton::Guide,
};

// A landing's rumble: mostly the heavy motor, a little longer than the landing's 90 ms. The
// gamepads are those of the last look: looking again here could miss a press between two.
// clang-format off
EM_JS(void, RumbleEveryGamepad, (), {
    for (const pad of JSEvents.lastGamepadState || []) {
        if (pad && pad.vibrationActuator && pad.vibrationActuator.playEffect) {
            // The effect's promise may be rejected; the empty catch keeps that from surfacing as
            // an unhandled rejection.
            pad.vibrationActuator.playEffect("dual-rumble",
                {duration: 120, strongMagnitude: 0.6, weakMagnitude: 0.2}).catch(() => {});
        }
    }
});
// clang-format on

EM_BOOL OnConnection(int type, const EmscriptenGamepadEvent* pad, void* self) {
    static_cast<WebGamepads*>(self)->NoteConnection(static_cast<int>(pad->index),
                                                    type == EMSCRIPTEN_EVENT_GAMEPADCONNECTED);
    return EM_FALSE;
}

}  // namespace

WebGamepads::WebGamepads() {
    // The browser callbacks hold this pointer, so the object must stay at its address until the
    // destructor unregisters them.
    emscripten_set_gamepadconnected_callback(this, true, OnConnection);
    emscripten_set_gamepaddisconnected_callback(this, true, OnConnection);
}

WebGamepads::~WebGamepads() {
    emscripten_set_gamepadconnected_callback(nullptr, true, nullptr);
    emscripten_set_gamepaddisconnected_callback(nullptr, true, nullptr);
}

void WebGamepads::NoteConnection(int index, bool connected) {
    connected_ += connected ? 1 : -1;
    if (!connected) {
        gone_.insert(index);
    }
}

void WebGamepads::Look(ControllerInput& input, Clock::time_point now) {
    // Done before sampling: a gamepad of the same id at the same index would otherwise inherit the
    // old one's pressed buttons.
    for (int index : gone_) {
        input.Remove(index);
        seen_.erase(index);
    }
    gone_.clear();
    // The count and status calls below read this snapshot. On failure seen_ stays as it was, so
    // the next successful look still finds the changes.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    std::set<int> present;
    for (int index = 0; index < emscripten_get_num_gamepads(); ++index) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(index, &pad) != EMSCRIPTEN_RESULT_SUCCESS ||
            !pad.connected) {
            continue;
        }
        Seen& seen = seen_[index];
        if (seen.id != pad.id) {
            // Another gamepad in the place of one gone between two looks.
            input.Remove(index);
            seen = {pad.id, {}};
        }
        present.insert(index);
        // Bounds both pressed and kStandardLayout: of 20 buttons, only 0 to 16 are read.
        const int buttons = std::min(pad.numButtons, kStandardButtons);
        for (int b = 0; b < buttons; ++b) {
            const bool pressed = pad.digitalButton[b] != 0;
            if (pressed == seen.pressed[b]) {
                continue;
            }
            seen.pressed[b] = pressed;
            if (pressed) {
                input.Press(index, kStandardLayout[b], now);
            } else {
                input.Release(index, kStandardLayout[b]);
            }
        }
    }
    // Whatever the sample no longer shows is let go here, even without a disconnect event.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (present.contains(it->first)) {
            ++it;
        } else {
            input.Remove(it->first);
            it = seen_.erase(it);
        }
    }
}

void WebGamepads::Rumble() {
    RumbleEveryGamepad();
}
