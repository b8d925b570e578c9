// What a window event means for the keyboard: the keystrokes it types into the PC's keyboard
// buffer, or a command of the window itself that the game never sees.
#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/machine/keyboard.h"

enum class WindowCommand { None, ToggleFullscreen, Screenshot, Quieter, Louder };

struct TranslatedInput {
    std::vector<Keystroke> keys;
    WindowCommand command = WindowCommand::None;
};

// Characters come from text input (the keyboard layout, dead keys and all) as their
// code-page-437 bytes; the keys that type no text, and every key with Ctrl or Alt, come from
// key-down events as the PC's BIOS made them.
class KeyTranslator {
  public:
    TranslatedInput Translate(const SDL_Event& event);
    // The keystroke of a key held with Ctrl or Alt, and of a keypad key, waits for the text
    // the key may send (AltGr on many layouts, the keypad's point as a comma); call this once
    // the events at hand are handled.
    TranslatedInput Flush();

  private:
    // What becomes of the text a key sends after its key-down.
    enum class TextRule { Dropped, UnlessAltGr, Replaces };
    struct Pending {
        std::optional<Keystroke> key;
        SDL_Keycode sym;
        TextRule rule;
    };
    TranslatedInput KeyDown(const SDL_KeyboardEvent& key);
    TranslatedInput TextInput(const char* text);

    std::optional<Pending> pending_;
};
