// The page's game controllers, through the browser's Gamepad API: every gamepad the browser
// shows the page, several at once, their buttons numbered as the standard gamepad numbers
// them. The browser says nothing when a button changes, so the page looks at the gamepads
// while one is connected, at least once a display refresh.
#pragma once
#include <array>
#include <map>
#include <set>
#include <string>

#include "platform/realtime/controller_input.h"

class WebGamepads {
  public:
    using Clock = ControllerInput::Clock;

    WebGamepads();
    ~WebGamepads();
    WebGamepads(const WebGamepads&) = delete;
    WebGamepads& operator=(const WebGamepads&) = delete;

    // True while the browser has shown the page a gamepad.
    bool Any() const { return connected_ > 0; }
    // Hands every change of a button since the last look to input.
    void Look(ControllerInput& input, Clock::time_point now);
    // A landing felt in every gamepad that can rumble.
    static void Rumble();
    // The browser connected or disconnected the gamepad of that index: one disconnected lets
    // go of what it held at the next look, also when another takes its place before it.
    void NoteConnection(int index, bool connected);

  private:
    static constexpr int kStandardButtons = 17;
    struct Seen {
        std::string id;
        std::array<bool, kStandardButtons> pressed = {};
    };

    int connected_ = 0;
    std::map<int, Seen> seen_;
    std::set<int> gone_;
};
