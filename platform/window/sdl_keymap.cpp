#include "platform/window/sdl_keymap.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/machine/bios_keys.h"
#include "platform/run/cp437.h"

namespace {

struct KeyName {
    SDL_Keycode sym;
    std::string_view name;
};

// The keys that type no text, by their names in the BIOS table. Letters and digits are
// named by their own character.
constexpr KeyName kKeyNames[] = {
    {SDLK_ESCAPE, "esc"}, {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_BACKSPACE, "bs"},
    {SDLK_TAB, "tab"},    {SDLK_SPACE, "space"},  {SDLK_UP, "up"},          {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},  {SDLK_RIGHT, "right"},  {SDLK_INSERT, "ins"},     {SDLK_DELETE, "del"},
    {SDLK_HOME, "home"},  {SDLK_END, "end"},      {SDLK_PAGEUP, "pgup"},    {SDLK_PAGEDOWN, "pgdn"},
    {SDLK_F1, "f1"},      {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},      {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},      {SDLK_F10, "f10"},
};

constexpr KeyName kKeypadNames[] = {
    {SDLK_KP_7, "kp7"}, {SDLK_KP_8, "kp8"}, {SDLK_KP_9, "kp9"},      {SDLK_KP_4, "kp4"},
    {SDLK_KP_5, "kp5"}, {SDLK_KP_6, "kp6"}, {SDLK_KP_1, "kp1"},      {SDLK_KP_2, "kp2"},
    {SDLK_KP_3, "kp3"}, {SDLK_KP_0, "kp0"}, {SDLK_KP_PERIOD, "kp."},
};

template <size_t N>
std::string_view Lookup(const KeyName (&table)[N], SDL_Keycode sym) {
    for (const KeyName& entry : table) {
        if (entry.sym == sym) {
            return entry.name;
        }
    }
    return {};
}

bool IsLetterOrDigit(SDL_Keycode sym) {
    return (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9);
}

ShiftState ShiftStateOf(Uint16 mod) {
    if ((mod & KMOD_ALT) != 0) {
        return ShiftState::Alt;
    }
    if ((mod & KMOD_CTRL) != 0) {
        return ShiftState::Ctrl;
    }
    if ((mod & KMOD_SHIFT) != 0) {
        return ShiftState::Shift;
    }
    return ShiftState::None;
}

// The name of a key in the BIOS table; empty for keys it does not know.
std::string_view NameOfKey(const SDL_Keycode& sym, char (&letter)[1]) {
    if (IsLetterOrDigit(sym)) {
        letter[0] = static_cast<char>(sym);
        return std::string_view(letter, 1);
    }
    if (auto name = Lookup(kKeyNames, sym); !name.empty()) {
        return name;
    }
    return Lookup(kKeypadNames, sym);
}

WindowCommand CommandOfKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        return WindowCommand::ToggleFullscreen;
    }
    if (sym == SDLK_F12) {
        return WindowCommand::Screenshot;
    }
    // F9 and F10 beside them, alone: with Shift, Ctrl or Alt they stay the BIOS's keys.
    if ((key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) == 0) {
        if (sym == SDLK_F9) {
            return WindowCommand::Quieter;
        }
        if (sym == SDLK_F10) {
            return WindowCommand::Louder;
        }
    }
    return WindowCommand::None;
}

// A held volume key goes on turning; the others act once however long they are held.
bool RepeatsWhenHeld(WindowCommand command) {
    return command == WindowCommand::Quieter || command == WindowCommand::Louder;
}

// True when TEXT is the character the key gives without AltGr: then Alt only held the key,
// it did not choose another character.
bool IsKeysOwnCharacter(const char* text, SDL_Keycode sym) {
    if (std::strlen(text) != 1 || sym < 0 || sym > 127) {
        return false;
    }
    const char c = text[0];
    return c == sym || (c >= 'A' && c <= 'Z' && c - 'A' + 'a' == sym);
}

}  // namespace

TranslatedInput KeyTranslator::Flush() {
    TranslatedInput input;
    if (pending_ && pending_->key) {
        input.keys.push_back(*pending_->key);
    }
    pending_.reset();
    return input;
}

TranslatedInput KeyTranslator::KeyDown(const SDL_KeyboardEvent& key) {
    TranslatedInput input = Flush();
    const WindowCommand command = CommandOfKey(key);
    if (command != WindowCommand::None) {
        // Holding the key down must not toggle or photograph again and again.
        if (!key.repeat || RepeatsWhenHeld(command)) {
            input.command = command;
        }
        return input;
    }
    char letter[1];
    const std::string_view name = NameOfKey(key.keysym.sym, letter);
    const ShiftState state = ShiftStateOf(key.keysym.mod);
    const BiosCode code = BiosKey(name, state, (key.keysym.mod & KMOD_NUM) != 0);
    if (state == ShiftState::Ctrl || state == ShiftState::Alt) {
        // The BIOS code is the keystroke; the text such a key sends is not typed, unless it
        // is AltGr choosing another character.
        const bool rightAltOnly = (key.keysym.mod & (KMOD_LALT | KMOD_CTRL)) == 0;
        pending_ = Pending{code.ToKeystroke(), key.keysym.sym,
                           rightAltOnly ? TextRule::UnlessAltGr : TextRule::Dropped};
    } else if (IsKeypadKey(name)) {
        // A keypad digit or point as the layout types it (a comma on some), where it types one.
        pending_ = Pending{code.ToKeystroke(), key.keysym.sym, TextRule::Replaces};
    } else if (code.kind == BiosCode::Kind::Byte || code.kind == BiosCode::Kind::Extended) {
        input.keys.push_back(*code.ToKeystroke());
    }
    return input;
}

TranslatedInput KeyTranslator::TextInput(const char* text) {
    if (pending_) {
        const bool typed =
            pending_->rule == TextRule::Replaces ||
            (pending_->rule == TextRule::UnlessAltGr && !IsKeysOwnCharacter(text, pending_->sym));
        if (!typed) {
            return Flush();
        }
        pending_.reset();
    }
    TranslatedInput input;
    std::u32string characters;
    if (!DecodeUtf8(text, characters)) {
        return input;
    }
    for (char32_t character : characters) {
        if (auto byte = UnicodeToCp437(character)) {
            input.keys.push_back(Keystroke{false, *byte});
        }
    }
    return input;
}

TranslatedInput KeyTranslator::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return KeyDown(event.key);
        case SDL_TEXTINPUT:
            return TextInput(event.text.text);
        default:
            return {};
    }
}
