#include "platform/web/web_keymap.h"

#include <array>
#include <string_view>

#include "platform/run/cp437.h"
#include "platform/run/keyscript.h"

namespace {

struct PageKeyName {
    std::string_view page;    // the browser's name of the key
    std::string_view script;  // the key scripts' name for the same key
};

// The keys that type no text, by the names the key scripts give the same BIOS keystrokes; the
// function keys F1 to F10 carry the same name in both.
constexpr std::array<PageKeyName, 14> kPageKeyNames = {{
    {"Escape", "esc"},
    {"Enter", "enter"},
    {"Backspace", "bs"},
    {"Tab", "tab"},
    {"ArrowUp", "up"},
    {"ArrowDown", "down"},
    {"ArrowLeft", "left"},
    {"ArrowRight", "right"},
    {"Insert", "ins"},
    {"Delete", "del"},
    {"Home", "home"},
    {"End", "end"},
    {"PageUp", "pgup"},
    {"PageDown", "pgdn"},
}};

std::optional<Keystroke> KeystrokeOfKeyName(const std::string& key) {
    for (const PageKeyName& name : kPageKeyNames) {
        if (key == name.page) {
            return KeystrokeOfName(std::string(name.script));
        }
    }
    if (key.size() >= 2 && key[0] == 'F') {
        return KeystrokeOfName(key);
    }
    return std::nullopt;
}

// A key name of a single character is the text it types; Ctrl or Alt alone turn it into a
// shortcut instead (both together are AltGr on some systems, which types text).
std::optional<Keystroke> KeystrokeOfText(const PageKey& key) {
    if (key.meta || key.ctrl != key.alt) {
        return std::nullopt;
    }
    std::u32string characters;
    if (!DecodeUtf8(key.key, characters) || characters.size() != 1) {
        return std::nullopt;
    }
    if (auto byte = UnicodeToCp437(characters.front())) {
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
    input.keystroke = KeystrokeOfKeyName(key.key);
    if (!input.keystroke) {
        input.keystroke = KeystrokeOfText(key);
    }
    input.taken = input.keystroke.has_value();
    return input;
}
