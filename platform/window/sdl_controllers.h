// The game controllers in the window, through SDL's game controller API: every controller SDL
// has a mapping for (its own database, SDL_GAMECONTROLLERCONFIG, and the player's mappings in
// $XDG_CONFIG_HOME/palvek/gamecontrollerdb.txt), connected before the start or at any time,
// several at once. Lives on the window's thread, which owns everything of SDL.
#pragma once
#include <SDL.h>

#include <map>
#include <vector>

#include "platform/realtime/controller_input.h"

class SdlControllers {
  public:
    using Clock = ControllerInput::Clock;

    // Starts SDL's game controllers, with the player's mappings and table; without them (no
    // such subsystem in this SDL) the window simply has no controllers.
    SdlControllers();
    ~SdlControllers();
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;

    // The controllers are looked at by the window, not by every wait for its events, where SDL
    // would look a thousand times a second: every kLookEveryMs while one is connected, as often
    // as most pads report over USB, for a new one whenever the window wakes (at least twice a
    // second). What they did comes as events.
    static constexpr int kLookEveryMs = 8;
    void LookAt();
    // True when the event was a controller's.
    bool Handle(const SDL_Event& event, Clock::time_point now);
    // Does what held buttons repeat by now; the next time a repeat is due.
    void Repeat(Clock::time_point now) { input_.Repeat(now); }
    std::optional<Clock::time_point> NextRepeat() const { return input_.NextRepeat(); }
    std::vector<Keystroke> TakeKeys() { return input_.TakeKeys(); }

    // The letter picker over the picture while it is open; true once after it changed.
    const NamePicker* Picker() const { return input_.PickerOpen() ? &input_.Picker() : nullptr; }
    bool TakePickerChange() { return input_.TakePickerChange(); }

    bool Any() const { return !open_.empty(); }
    // A landing felt in every controller that can rumble.
    void Rumble();

  private:
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);

    bool started_ = false;
    ControllerInput input_;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
};
