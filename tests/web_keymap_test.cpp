// The page's keyboard: browser key events and the bytes they put into the PC's buffer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/web/web_keymap.h"

namespace {

// One bit for each modifier, so a case can hold several at once: kCtrl | kAlt is 6. The enum is
// unscoped, so the result is a plain int, as Key takes it.
enum Held { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };

// Builds the event a browser would send: key is the character or name the layout yields, code the
// physical key. The two may differ, as in Key("z", "KeyY") for a German keyboard.
PageKey Key(std::string key, std::string code, int held = kNone, bool repeat = false) {
    PageKey page;
    page.key = std::move(key);
    page.code = std::move(code);
    // Each flag tests its own bit: a held of 6 sets ctrl and alt and leaves shift and meta false.
    page.shift = (held & kShift) != 0;
    page.ctrl = (held & kCtrl) != 0;
    page.alt = (held & kAlt) != 0;
    page.meta = (held & kMeta) != 0;
    page.repeat = repeat;
    return page;
}

// One row of the table. An empty typed means that the key puts nothing into the buffer. taken is
// expected separately, since Ctrl+A types byte 1 and is still not taken.
struct KeyCase {
    const char* what;
    PageKey key;
    std::optional<Keystroke> typed;
    bool taken;
};

// A key with a byte of its own, in code page 437 for characters beyond ASCII: 132 for ä.
Keystroke Plain(uint8_t code) {
    return Keystroke{false, code};
}
// A key without a character, known by its scan code. The flag keeps the two apart: Ext(59) is F1,
// Plain(59) would be a semicolon.
Keystroke Ext(uint8_t scan) {
    return Keystroke{true, scan};
}

TEST(WebKeymap, KeysBecomeTheBytesThePcsBiosGave) {
    // Function keys move by a fixed distance for each modifier: F1 is 59 and 84 with Shift (+25),
    // F2 goes from 60 to 95 with Ctrl (+35), F3 from 61 to 106 with Alt (+45). Ctrl with a letter
    // follows the character and not the physical key: z on KeyY gives 26, where y would give 25.
    const KeyCase cases[] = {
        {"a letter", Key("a", "KeyA"), Plain('a'), true},
        {"a capital", Key("A", "KeyA", kShift), Plain('A'), true},
        {"space", Key(" ", "Space"), Plain(32), true},
        {"a German umlaut", Key("ä", "Quote"), Plain(132), true},
        {"sharp s", Key("ß", "Minus"), Plain(225), true},
        {"a capital umlaut", Key("Ö", "Semicolon", kShift), Plain(153), true},
        {"a composed dead key", Key("é", "KeyE"), Plain(130), true},
        {"the dead key itself", Key("Dead", "Equal"), std::nullopt, false},
        {"a character code page 437 lacks", Key("€", "KeyE", kCtrl | kAlt), std::nullopt, false},
        {"AltGr as Ctrl and Alt", Key("@", "KeyQ", kCtrl | kAlt), Plain('@'), false},
        {"Enter", Key("Enter", "Enter"), Plain(13), true},
        {"the keypad's Enter", Key("Enter", "NumpadEnter"), Plain(13), true},
        {"Esc", Key("Escape", "Escape"), Plain(27), true},
        {"Backspace", Key("Backspace", "Backspace"), Plain(8), true},
        {"Tab", Key("Tab", "Tab"), Plain(9), true},
        {"Shift+Tab", Key("Tab", "Tab", kShift), Ext(15), true},
        {"F1", Key("F1", "F1"), Ext(59), true},
        {"F2", Key("F2", "F2"), Ext(60), true},
        {"F10", Key("F10", "F10"), Ext(68), true},
        {"Shift+F1", Key("F1", "F1", kShift), Ext(84), true},
        {"Ctrl+F2", Key("F2", "F2", kCtrl), Ext(95), false},
        {"Alt+F3", Key("F3", "F3", kAlt), Ext(106), false},
        {"up", Key("ArrowUp", "ArrowUp"), Ext(72), true},
        {"down", Key("ArrowDown", "ArrowDown"), Ext(80), true},
        {"left", Key("ArrowLeft", "ArrowLeft"), Ext(75), true},
        {"right", Key("ArrowRight", "ArrowRight"), Ext(77), true},
        {"Page Down", Key("PageDown", "PageDown"), Ext(81), true},
        {"Delete", Key("Delete", "Delete"), Ext(83), true},
        {"the keypad without Num Lock", Key("Home", "Numpad7"), Ext(71), true},
        {"the keypad with Num Lock", Key("7", "Numpad7"), Plain('7'), true},
        {"the keypad's point as a German comma", Key(",", "NumpadDecimal"), Plain(','), true},
        {"Ctrl+A", Key("a", "KeyA", kCtrl), Plain(1), false},
        {"Ctrl+Z on a German layout", Key("z", "KeyY", kCtrl), Plain(26), false},
        {"Ctrl+Enter", Key("Enter", "Enter", kCtrl), Plain(10), false},
        {"Alt+X", Key("x", "KeyX", kAlt), Ext(45), false},
        {"Alt+1", Key("1", "Digit1", kAlt), Ext(120), false},
        {"Ctrl with a symbol the BIOS ignores", Key("-", "Minus", kCtrl), std::nullopt, false},
        {"the system key", Key("a", "KeyA", kMeta), std::nullopt, false},
    };
    for (const KeyCase& c : cases) {
        const PageInput input = TranslatePageKey(c.key);
        // No row here is a command of the page, so plain Enter must stay apart from Alt+Enter in
        // the next test.
        EXPECT_EQ(input.command, PageCommand::None) << c.what;
        EXPECT_EQ(input.taken, c.taken) << c.what;
        // Must be an ASSERT: the lines below dereference input.keystroke, which is only allowed
        // once both sides are known to hold a value. A mismatch ends the test, so later rows are
        // not tried.
        ASSERT_EQ(input.keystroke.has_value(), c.typed.has_value()) << c.what;
        if (c.typed) {
            EXPECT_EQ(input.keystroke->extended, c.typed->extended) << c.what;
            EXPECT_EQ(input.keystroke->code, c.typed->code) << c.what;
        }
    }
}

TEST(WebKeymap, FullScreenAndScreenshotAreThePagesOwnAndNeverReachTheGame) {
    struct CommandCase {
        const char* what;
        PageKey key;
        PageCommand command;
    };
    // The repeat rows differ from the first presses only in the repeat flag, and expect no
    // command: holding F11 must not switch full screen back and forth.
    const CommandCase cases[] = {
        {"F11", Key("F11", "F11"), PageCommand::ToggleFullscreen},
        {"Alt+Enter", Key("Enter", "Enter", kAlt), PageCommand::ToggleFullscreen},
        {"F12", Key("F12", "F12"), PageCommand::Screenshot},
        {"F11 held down", Key("F11", "F11", kNone, true), PageCommand::None},
        {"F12 held down", Key("F12", "F12", kNone, true), PageCommand::None},
    };
    for (const CommandCase& c : cases) {
        const PageInput input = TranslatePageKey(c.key);
        EXPECT_EQ(input.command, c.command) << c.what;
        EXPECT_FALSE(input.keystroke.has_value()) << c.what;
        // Holds for the repeats too: they do nothing, yet still count as taken and type nothing.
        EXPECT_TRUE(input.taken) << c.what;
    }
}

}  // namespace
