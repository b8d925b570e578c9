/*
 * Turns button presses into keystrokes in two steps: DeedOfPress works out what a press means from
 * the table or the open picker, and Do carries it out on the key queue and the picker. One repeat
 * is kept for all controllers together; it stores the finished deed, so letting go of a shift does
 * not change what repeats. The owner calls Repeat when NextRepeat falls due, then collects the
 * results with TakeKeys and TakePickerChange, which clear what they return.
 */
#include "platform/realtime/controller_input.h"

#include <utility>

#include "platform/machine/key_codes.h"

namespace {

constexpr double kTriggerPressed = 0.5;
constexpr double kTriggerLetGo = 0.25;

constexpr int32_t kLowestLandingTone = 50;
constexpr int32_t kHighestLandingTone = 149;
constexpr int32_t kClickTone = 100;

size_t Index(PadButton button) {
    return static_cast<size_t>(button);
}

std::optional<PickerMove> MoveOf(PadButton button) {
    switch (button) {
        case PadButton::Up:
            return PickerMove::Up;
        case PadButton::Down:
            return PickerMove::Down;
        case PadButton::Left:
            return PickerMove::Left;
        case PadButton::Right:
            return PickerMove::Right;
        default:
            return std::nullopt;
    }
}

}  // namespace

ControllerInput::ControllerInput(ControllerTable table) : table_(std::move(table)) {}

// The first shift button held (in the order of the buttons) chooses the table's row.
ControllerInput::Deed ControllerInput::DeedOfPress(const Held& held, PadButton button) const {
    if (pickerOpen_) {
        return PickerDeed(button);
    }
    if (table_.IsShift(button)) {
        return {};
    }
    // Once a shift is held, its row replaces the button's own action even where that row is empty:
    // in the default table LB+DOWN types nothing, not p. With LB and RB both held LB comes first,
    // so A types F2.
    const PadAction* action = &table_.Action(button);
    for (size_t i = 0; i < held.size(); ++i) {
        const auto shift = static_cast<PadButton>(i);
        if (held[i] && shift != button && table_.IsShift(shift)) {
            action = &table_.Action(shift, button);
            break;
        }
    }
    Deed deed;
    deed.keys = action->keys;
    deed.openPicker = action->picker;
    return deed;
}

// The picker's own buttons: the pad's cross moves, A types the cell, B erases, START ends the
// name, and the picker's button closes it.
ControllerInput::Deed ControllerInput::PickerDeed(PadButton button) const {
    Deed deed;
    // Tested first, so the picker's button closes the picker even if the table gives that job to A
    // or to the cross.
    if (table_.Action(button).picker) {
        deed.closePicker = true;
    } else if (auto move = MoveOf(button)) {
        deed.move = move;
    } else if (button == PadButton::A) {
        deed.choose = true;
        deed.closePicker = picker_.Chosen().code == kKeyEnter;
    } else if (button == PadButton::B) {
        deed.keys = {{false, kKeyBackspace}};
    } else if (button == PadButton::Start) {
        deed.keys = {{false, kKeyEnter}};
        deed.closePicker = true;
    }
    return deed;
}

void ControllerInput::Do(const Deed& deed) {
    keys_.insert(keys_.end(), deed.keys.begin(), deed.keys.end());
    if (deed.move) {
        picker_.Move(*deed.move);
        pickerChanged_ = true;
    }
    if (deed.choose) {
        keys_.push_back(picker_.Chosen());
    }
    if (deed.openPicker) {
        picker_.Reset();
        pickerOpen_ = true;
        pickerChanged_ = true;
    }
    if (deed.closePicker) {
        pickerOpen_ = false;
        pickerChanged_ = true;
    }
}

bool ControllerInput::Repeats(const Deed& deed) {
    return !deed.openPicker && !deed.closePicker &&
           (!deed.keys.empty() || deed.move || deed.choose);
}

void ControllerInput::Press(int pad, PadButton button, Clock::time_point now) {
    Held& held = pads_[pad];
    // A second press without a release is ignored, so it neither types again nor restarts the
    // delay.
    if (held[Index(button)]) {
        return;
    }
    const Deed deed = DeedOfPress(held, button);
    held[Index(button)] = true;
    Do(deed);
    if (Repeats(deed)) {
        repeating_ = Repeating{pad, button, deed, now + kRepeatDelay};
    } else {
        // A press with nothing to repeat, such as a shift or opening the picker, also ends the
        // repeat of a button still held.
        repeating_.reset();
    }
}

void ControllerInput::Release(int pad, PadButton button) {
    auto found = pads_.find(pad);
    if (found != pads_.end()) {
        found->second[Index(button)] = false;
    }
    // Only the button that started the repeat ends it; releasing an older one leaves it running.
    if (repeating_ && repeating_->pad == pad && repeating_->button == button) {
        repeating_.reset();
    }
}

void ControllerInput::Trigger(int pad, PadButton button, double travel, Clock::time_point now) {
    const bool held = pads_[pad][Index(button)];
    // Between the two thresholds the state stays as it was: travel 0.6 presses, 0.4 keeps the
    // button held, 0.2 releases it.
    if (!held && travel >= kTriggerPressed) {
        Press(pad, button, now);
    } else if (held && travel < kTriggerLetGo) {
        Release(pad, button);
    }
}

void ControllerInput::Remove(int pad) {
    // A controller that later gets the same number starts with nothing held.
    pads_.erase(pad);
    if (repeating_ && repeating_->pad == pad) {
        repeating_.reset();
    }
}

// A repeat that comes late is done once, not caught up with: a held key never typed faster.
void ControllerInput::Repeat(Clock::time_point now) {
    if (repeating_ && now >= repeating_->next) {
        Do(repeating_->deed);
        // Counted from now, not from the missed time: a repeat due at 500 ms but done at 700 ms is
        // next due at 792 ms.
        repeating_->next = now + kRepeatInterval;
    }
}

std::optional<ControllerInput::Clock::time_point> ControllerInput::NextRepeat() const {
    if (!repeating_) {
        return std::nullopt;
    }
    return repeating_->next;
}

std::vector<Keystroke> ControllerInput::TakeKeys() {
    return std::exchange(keys_, {});
}

bool ControllerInput::TakePickerChange() {
    return std::exchange(pickerChanged_, false);
}

bool IsLandingTone(int32_t hz) {
    return hz >= kLowestLandingTone && hz <= kHighestLandingTone && hz != kClickTone;
}
