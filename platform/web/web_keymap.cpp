#include "platform/web/web_keymap.h"

#include <array>
#include <string_view>

#include "platform/machine/bios_keys.h"
#include "platform/run/cp437.h"

namespace {

struct NameOnPage {
    std::string_view page;  // the browser's name of the key, or of its place
    std::string_view bios;  // its name in the BIOS table
};

// The keys that type no text, by the browser's name of the key.
constexpr auto kKeyNames = std::to_array<NameOnPage>({
    {"Escape", "esc"},  {"Enter", "enter"},    {"Backspace", "bs"},   {"Tab", "tab"},
    {"ArrowUp", "up"},  {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
    {"Insert", "ins"},  {"Delete", "del"},     {"Home", "home"},      {"End", "end"},
    {"PageUp", "pgup"}, {"PageDown", "pgdn"},  {"F1", "f1"},          {"F2", "f2"},
    {"F3", "f3"},       {"F4", "f4"},          {"F5", "f5"},          {"F6", "f6"},
    {"F7", "f7"},       {"F8", "f8"},          {"F9", "f9"},          {"F10", "f10"},
});

// Keys known by their place: the keypad, whose keys the browser names like the cursor keys
// with Num Lock off, and the space bar, named " " by its character.
constexpr auto kPlaces = std::to_array<NameOnPage>({
    {"Numpad0", "kp0"},
    {"Numpad1", "kp1"},
    {"Numpad2", "kp2"},
    {"Numpad3", "kp3"},
    {"Numpad4", "kp4"},
    {"Numpad5", "kp5"},
    {"Numpad6", "kp6"},
    {"Numpad7", "kp7"},
    {"Numpad8", "kp8"},
    {"Numpad9", "kp9"},
    {"NumpadDecimal", "kp."},
    {"NumpadEnter", "enter"},
    {"Space", "space"},
});

template <size_t N>
std::string Lookup(const std::array<NameOnPage, N>& table, const std::string& name) {
    for (const NameOnPage& entry : table) {
        if (entry.page == name) {
            return std::string(entry.bios);
        }
    }
    return {};
}

std::optional<char32_t> SingleCharacter(const std::string& text) {
    std::u32string characters;
    if (!DecodeUtf8(text, characters) || characters.size() != 1) {
        return std::nullopt;
    }
    return characters.front();
}

bool IsAsciiLetterOrDigit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The key's name in the BIOS table; empty for keys it does not know. A letter or digit is
// named by the character the layout puts on the key, or else by its place ("KeyA").
std::string BiosNameOf(const PageKey& key) {
    if (std::string name = Lookup(kPlaces, key.code); !name.empty()) {
        return name;
    }
    if (std::string name = Lookup(kKeyNames, key.key); !name.empty()) {
        return name;
    }
    if (auto c = SingleCharacter(key.key); c && IsAsciiLetterOrDigit(*c)) {
        return std::string(1, static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c));
    }
    const std::string_view code = key.code;
    if (code.size() == 4 && code.starts_with("Key")) {
        return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
    }
    if (code.size() == 6 && code.starts_with("Digit")) {
        return std::string(1, code[5]);
    }
    return {};
}

// The BIOS looked at Alt first, then Ctrl, then Shift.
ShiftState ShiftStateOf(const PageKey& key) {
    if (key.alt) {
        return ShiftState::Alt;
    }
    if (key.ctrl) {
        return ShiftState::Ctrl;
    }
    return key.shift ? ShiftState::Shift : ShiftState::None;
}

std::optional<Keystroke> TextKeystroke(char32_t character) {
    if (auto byte = UnicodeToCp437(character)) {
        return Keystroke{false, *byte};
    }
    return std::nullopt;
}

PageCommand CommandOfKey(const PageKey& key) {
    if (key.key == "F11" || (key.alt && key.key == "Enter")) {
        return PageCommand::ToggleFullscreen;
    }
    if (key.key == "F12") {
        return PageCommand::Screenshot;
    }
    return PageCommand::None;
}

}  // namespace

PageInput TranslatePageKey(const PageKey& key) {
    PageInput input;
    if (const PageCommand command = CommandOfKey(key); command != PageCommand::None) {
        if (!key.repeat) {
            input.command = command;
        }
        input.taken = true;
        return input;
    }
    if (key.meta) {
        return input;
    }
    const std::optional<char32_t> text = SingleCharacter(key.key);
    const ShiftState state = ShiftStateOf(key);
    if (state == ShiftState::Ctrl || state == ShiftState::Alt) {
        // Ctrl and Alt together are AltGr on some systems: the layout's other character.
        if (key.ctrl && key.alt && text && !IsAsciiLetterOrDigit(*text)) {
            input.keystroke = TextKeystroke(*text);
        } else {
            input.keystroke = BiosKey(BiosNameOf(key), state).ToKeystroke();
        }
        return input;
    }
    // Whatever types a character types it as the layout chose it, the keypad's digits and
    // point included; the other keys are the BIOS's.
    input.keystroke = text ? TextKeystroke(*text) : BiosKey(BiosNameOf(key), state).ToKeystroke();
    input.taken = input.keystroke.has_value();
    return input;
}
