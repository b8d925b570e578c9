// What a window event means for the keyboard: the keystrokes it types into the PC's keyboard
// buffer, or a command of the window itself that the game never sees.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/machine/keyboard.h"

enum class WindowCommand { None, ToggleFullscreen, Screenshot };

struct TranslatedInput {
    std::vector<Keystroke> keys;
    WindowCommand command = WindowCommand::None;
};

// Characters come from text input (the keyboard layout, dead keys and all) as their
// code-page-437 bytes; the keys that type no text come from key-down events.
TranslatedInput TranslateEvent(const SDL_Event& event);
