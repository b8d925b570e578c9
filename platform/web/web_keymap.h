// What a key pressed in the page means for the keyboard: the keystroke it types into the PC's
// keyboard buffer, or a command of the page itself that the game never sees. Keys arrive as
// the browser names them: the character the keyboard layout chose (KeyboardEvent.key, dead
// keys already composed) and the key's place on the keyboard (KeyboardEvent.code).
#pragma once
#include <optional>
#include <string>

#include "platform/machine/keystroke.h"

struct PageKey {
    std::string key;   // "a", "ä", "@", "F2", "ArrowUp", "Home", "Dead"
    std::string code;  // "KeyA", "Digit1", "Numpad7", "F2"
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
    // True when the page keeps the key from the browser. Keys held with Ctrl, Alt or the
    // system key stay the browser's shortcuts too; a held-down F11 is kept, though it toggles
    // only once.
    bool taken = false;
};

PageInput TranslatePageKey(const PageKey& key);
