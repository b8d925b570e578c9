// Game controllers as the game's keyboard: the buttons of every connected controller become
// keystrokes by the controller's table, a held button repeats as a held key does, and the
// letter picker, while it is open, takes the buttons for itself. The window and the page feed
// it their controllers' buttons and hand the keystrokes to the keyboard buffer.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/machine/keystroke.h"
#include "platform/realtime/controller_table.h"
#include "platform/realtime/name_picker.h"

class ControllerInput {
  public:
    using Clock = std::chrono::steady_clock;

    // A held button repeats as the PC's keyboard repeated a held key.
    static constexpr auto kRepeatDelay = std::chrono::milliseconds(500);
    static constexpr auto kRepeatInterval = std::chrono::milliseconds(92);  // 10.9 a second

    explicit ControllerInput(ControllerTable table = DefaultControllerTable());

    // pad tells one connected controller from another.
    void Press(int pad, PadButton button, Clock::time_point now);
    void Release(int pad, PadButton button);
    // An analogue trigger, 0 (let go) to 1 (pressed down): pressed past half way, let go below
    // a quarter, so that a trigger resting near a threshold does not flutter.
    void Trigger(int pad, PadButton button, double travel, Clock::time_point now);
    // The controller is gone: whatever it held is let go, and nothing of it repeats.
    void Remove(int pad);

    // Does what a held button repeats by now.
    void Repeat(Clock::time_point now);
    std::optional<Clock::time_point> NextRepeat() const;

    // The keystrokes typed since the last call.
    std::vector<Keystroke> TakeKeys();
    bool PickerOpen() const { return pickerOpen_; }
    const NamePicker& Picker() const { return picker_; }
    // True once after the picker opened, closed or moved: its picture is to be drawn again.
    bool TakePickerChange();

  private:
    // What one press does.
    struct Deed {
        std::vector<Keystroke> keys;
        std::optional<PickerMove> move;
        bool choose = false;  // types the picker's cell
        bool openPicker = false;
        bool closePicker = false;  // after its keys
    };
    struct Repeating {
        int pad;
        PadButton button;
        Deed deed;
        Clock::time_point next;
    };
    using Held = std::array<bool, kPadButtons>;

    Deed DeedOfPress(const Held& held, PadButton button) const;
    Deed PickerDeed(PadButton button) const;
    void Do(const Deed& deed);
    static bool Repeats(const Deed& deed);

    ControllerTable table_;
    std::map<int, Held> pads_;
    std::optional<Repeating> repeating_;
    std::vector<Keystroke> keys_;
    NamePicker picker_;
    bool pickerOpen_ = false;
    bool pickerChanged_ = false;
};

// The rumble of a landing: the random low tones, 50 to 149 Hz, a brick lands with. The sweep's
// click and the name entry's beep sound at 100 Hz and are not felt.
bool IsLandingTone(int32_t hz);
