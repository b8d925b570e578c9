#include "platform/window/sdl_keymap.h"

#include <optional>
#include <string>

#include "platform/machine/key_codes.h"
#include "platform/run/cp437.h"

namespace {

struct KeyBinding {
    SDL_Keycode sym;
    Keystroke key;
};

// Keys that type no text, with the bytes the PC's BIOS put into the buffer for them.
constexpr KeyBinding kKeyBindings[] = {
    {SDLK_ESCAPE, {false, kKeyEsc}},     {SDLK_RETURN, {false, kKeyEnter}},
    {SDLK_KP_ENTER, {false, kKeyEnter}}, {SDLK_BACKSPACE, {false, kKeyBackspace}},
    {SDLK_TAB, {false, kKeyTab}},        {SDLK_UP, {true, kScanUp}},
    {SDLK_DOWN, {true, kScanDown}},      {SDLK_LEFT, {true, kScanLeft}},
    {SDLK_RIGHT, {true, kScanRight}},    {SDLK_INSERT, {true, kScanIns}},
    {SDLK_DELETE, {true, kScanDel}},     {SDLK_HOME, {true, kScanHome}},
    {SDLK_END, {true, kScanEnd}},        {SDLK_PAGEUP, {true, kScanPgUp}},
    {SDLK_PAGEDOWN, {true, kScanPgDn}},
};

// With Num Lock off the keypad is the PC's second set of cursor keys; with it on, its digits
// arrive as text.
constexpr KeyBinding kKeypadCursorBindings[] = {
    {SDLK_KP_8, {true, kScanUp}},   {SDLK_KP_2, {true, kScanDown}},
    {SDLK_KP_4, {true, kScanLeft}}, {SDLK_KP_6, {true, kScanRight}},
    {SDLK_KP_0, {true, kScanIns}},  {SDLK_KP_PERIOD, {true, kScanDel}},
    {SDLK_KP_7, {true, kScanHome}}, {SDLK_KP_1, {true, kScanEnd}},
    {SDLK_KP_9, {true, kScanPgUp}}, {SDLK_KP_3, {true, kScanPgDn}},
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
