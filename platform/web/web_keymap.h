// What a key pressed in the page means for the keyboard: the keystroke it types into the PC's
// keyboard buffer, or a command of the page itself that the game never sees. Keys arrive as
// the browser names them (KeyboardEvent.key), so the keyboard layout, dead keys included, has
// already chosen the character.
#pragma once
#include <optional>
#include <string>

#include "platform/machine/keyboard.h"

struct PageKey {
    std::string key;  // KeyboardEvent.key in UTF-8: "a", "ä", "F2", "ArrowUp", "Dead"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool repeat = false;
};

enum class PageCommand { None, ToggleFullscreen, Screenshot };

struct PageInput {
    std::optional<Keystroke> keystroke;
    PageCommand command = PageCommand::None;
    // True when the page takes the key, so that the browser does nothing else with it (a
    // held-down F11 is taken, though it toggles only once).
    bool taken = false;
};

PageInput TranslatePageKey(const PageKey& key);
