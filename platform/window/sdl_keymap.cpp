#include "platform/window/sdl_keymap.h"

#include <optional>
#include <string>

#include "platform/run/cp437.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kScanF1 = 59;

struct KeyBinding {
    SDL_Keycode sym;
    Keystroke key;
};

// Keys that type no text, with the bytes the PC's BIOS put into the buffer for them.
constexpr KeyBinding kKeyBindings[] = {
    {SDLK_ESCAPE, {false, kEsc}},     {SDLK_RETURN, {false, kEnter}},
    {SDLK_KP_ENTER, {false, kEnter}}, {SDLK_BACKSPACE, {false, kBackspace}},
    {SDLK_TAB, {false, kTab}},        {SDLK_UP, {true, 72}},
    {SDLK_DOWN, {true, 80}},          {SDLK_LEFT, {true, 75}},
    {SDLK_RIGHT, {true, 77}},         {SDLK_INSERT, {true, 82}},
    {SDLK_DELETE, {true, 83}},        {SDLK_HOME, {true, 71}},
    {SDLK_END, {true, 79}},           {SDLK_PAGEUP, {true, 73}},
    {SDLK_PAGEDOWN, {true, 81}},
};

// With Num Lock off the keypad is the PC's second set of cursor keys; with it on, its digits
// arrive as text.
constexpr KeyBinding kKeypadCursorBindings[] = {
    {SDLK_KP_8, {true, 72}}, {SDLK_KP_2, {true, 80}}, {SDLK_KP_4, {true, 75}},
    {SDLK_KP_6, {true, 77}}, {SDLK_KP_0, {true, 82}}, {SDLK_KP_PERIOD, {true, 83}},
    {SDLK_KP_7, {true, 71}}, {SDLK_KP_1, {true, 79}}, {SDLK_KP_9, {true, 73}},
    {SDLK_KP_3, {true, 81}},
};

template <size_t N>
std::optional<Keystroke> Lookup(const KeyBinding (&table)[N], SDL_Keycode sym) {
    for (const KeyBinding& binding : table) {
        if (binding.sym == sym) {
            return binding.key;
        }
    }
    return std::nullopt;
}

std::optional<Keystroke> KeystrokeOfKey(const SDL_Keysym& keysym) {
    if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10) {
        return Keystroke{true, static_cast<uint8_t>(kScanF1 + (keysym.sym - SDLK_F1))};
    }
    if (auto key = Lookup(kKeyBindings, keysym.sym)) {
        return key;
    }
    if ((keysym.mod & KMOD_NUM) == 0) {
        return Lookup(kKeypadCursorBindings, keysym.sym);
    }
    return std::nullopt;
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
    return WindowCommand::None;
}

TranslatedInput TranslateKeyDown(const SDL_KeyboardEvent& key) {
    TranslatedInput input;
    const WindowCommand command = CommandOfKey(key);
    if (command != WindowCommand::None) {
        // Holding the key down must not toggle or photograph again and again.
        if (!key.repeat) {
            input.command = command;
        }
        return input;
    }
    if (auto keystroke = KeystrokeOfKey(key.keysym)) {
        input.keys.push_back(*keystroke);
    }
    return input;
}

TranslatedInput TranslateText(const char* text) {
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

}  // namespace

TranslatedInput TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return TranslateKeyDown(event.key);
        case SDL_TEXTINPUT:
            return TranslateText(event.text.text);
        default:
            return {};
    }
}
