// The window's keyboard: sequences of SDL events and the bytes they put into the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/sdl_keymap.h"

namespace {

// At most size - 1 bytes are copied into a zeroed event, so the text always ends with a zero byte.
SDL_Event Text(const char* utf8) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// The modifiers travel in every event, as SDL reports them. A separate press of Shift or Alt
// earlier in a sequence adds nothing by itself; the event of the key that follows must name them
// in mod.
SDL_Event Down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event Up(SDL_Keycode sym) {
    SDL_Event event = Down(sym);
    event.type = SDL_KEYUP;
    return event;
}

// Plain is a keystroke read as one byte; Ext below is one read as 0 and then the scan code.
Keystroke Plain(uint8_t code) {
    return Keystroke{false, code};
}
Keystroke Ext(uint8_t scan) {
    return Keystroke{true, scan};
}

// The events go in one after the other; keys and commands are what must come out. The two are
// collected apart, so their order relative to each other is not covered.
struct KeyCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Keystroke> keys;
    std::vector<WindowCommand> commands;
};

// A printable key counts through its text event, not its key press, or a letter would be typed
// twice. Alt turns this round: the press gives the scan code and the text that follows is left
// out. The AltGr case shows why the text still has to be looked at: after q it is another
// character, so @ is typed, while after a it is just the letter, so the scan code 30 is used.
std::vector<KeyCase> Cases() {
    // Text arrives as UTF-8 and leaves in the DOS code page: C3 BC, the letter ü, becomes 0x81,
    // and the euro sign has no place there and is dropped. Function keys have a separate range for
    // each modifier: F1 is 59 alone and 104 with Alt, F9 with Shift is 92, F10 with Ctrl is 103.
    // F9 and F10 alone type nothing and become volume commands.
    return {
        {"letter_types_once_through_text", {Down('a'), Text("a"), Up('a')}, {Plain('a')}, {}},
        {"capital_letter",
         {Down(SDLK_LSHIFT), Down('z', KMOD_LSHIFT), Text("Z")},
         {Plain('Z')},
         {}},
        {"umlaut", {Down(SDLK_LEFTBRACKET), Text("\xC3\xBC")}, {Plain(0x81)}, {}},
        {"sharp_s", {Text("\xC3\x9F")}, {Plain(0xE1)}, {}},
        {"dead_key_then_letter_gives_composed_text",
         {Down(SDLK_UNKNOWN), Up(SDLK_UNKNOWN), Down('e'), Text("\xC3\xA9")},
         {Plain(0x82)},
         {}},
        {"character_missing_from_the_code_page_is_dropped",
         {Text("\xE2\x82\xAC"), Text("x")},
         {Plain('x')},
         {}},
        {"text_of_several_characters", {Text("a\xC3\xB6")}, {Plain('a'), Plain(0x94)}, {}},
        {"space", {Down(SDLK_SPACE), Text(" ")}, {Plain(' ')}, {}},
        {"repeat_of_a_held_key",
         {Down(SDLK_LEFT), Down(SDLK_LEFT, KMOD_NONE, true), Down(SDLK_LEFT, KMOD_NONE, true)},
         {Ext(75), Ext(75), Ext(75)},
         {}},
        {"plain_control_keys",
         {Down(SDLK_ESCAPE), Down(SDLK_RETURN), Down(SDLK_KP_ENTER), Down(SDLK_BACKSPACE),
          Down(SDLK_TAB)},
         {Plain(27), Plain(13), Plain(13), Plain(8), Plain(9)},
         {}},
        {"function_keys",
         {Down(SDLK_F1), Down(SDLK_F2), Down(SDLK_F3), Down(SDLK_F4), Down(SDLK_F5), Down(SDLK_F6),
          Down(SDLK_F7), Down(SDLK_F8), Down(SDLK_F9, KMOD_LSHIFT), Down(SDLK_F10, KMOD_LCTRL)},
         {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63), Ext(64), Ext(65), Ext(66), Ext(92),
          Ext(103)},
         {}},
        {"f9_and_f10_alone_turn_the_volume_and_go_on_while_held",
         {Down(SDLK_F9), Down(SDLK_F10), Down(SDLK_F10, KMOD_NUM, true)},
         {},
         {WindowCommand::Quieter, WindowCommand::Louder, WindowCommand::Louder}},
        {"cursor_and_editing_keys",
         {Down(SDLK_UP), Down(SDLK_DOWN), Down(SDLK_LEFT), Down(SDLK_RIGHT), Down(SDLK_INSERT),
          Down(SDLK_DELETE), Down(SDLK_HOME), Down(SDLK_END), Down(SDLK_PAGEUP),
          Down(SDLK_PAGEDOWN)},
         {Ext(72), Ext(80), Ext(75), Ext(77), Ext(82), Ext(83), Ext(71), Ext(79), Ext(73), Ext(81)},
         {}},
        {"keypad_without_num_lock_is_cursor_keys",
         {Down(SDLK_KP_8), Down(SDLK_KP_2), Down(SDLK_KP_4), Down(SDLK_KP_6)},
         {Ext(72), Ext(80), Ext(75), Ext(77)},
         {}},
        {"keypad_with_num_lock_types_digits",
         {Down(SDLK_KP_8, KMOD_NUM), Text("8")},
         {Plain('8')},
         {}},
        {"f11_toggles_full_screen", {Down(SDLK_F11)}, {}, {WindowCommand::ToggleFullscreen}},
        {"alt_enter_toggles_full_screen",
         {Down(SDLK_LALT), Down(SDLK_RETURN, KMOD_LALT)},
         {},
         {WindowCommand::ToggleFullscreen}},
        {"f12_takes_one_screenshot_however_long_held",
         {Down(SDLK_F12), Down(SDLK_F12, KMOD_NONE, true)},
         {},
         {WindowCommand::Screenshot}},
        {"ctrl_letter_is_its_place_in_the_alphabet",
         {Down(SDLK_LCTRL, KMOD_LCTRL), Down('c', KMOD_LCTRL), Down('z', KMOD_RCTRL)},
         {Plain(3), Plain(26)},
         {}},
        {"alt_letter_is_0_and_its_scan_code_and_its_text_is_not_typed",
         {Down(SDLK_LALT, KMOD_LALT), Down('q', KMOD_LALT), Text("q"), Down('m', KMOD_LALT),
          Text("m")},
         {Ext(16), Ext(50)},
         {}},
        {"altgr_types_the_character_it_chooses",
         {Down(SDLK_RALT, KMOD_RALT), Down('q', KMOD_RALT), Text("@"), Down('a', KMOD_RALT),
          Text("a")},
         {Plain('@'), Ext(30)},
         {}},
        {"alt_key_before_a_plain_letter_keeps_their_order",
         {Down(SDLK_F1, KMOD_LALT), Down('x'), Text("x")},
         {Ext(104), Plain('x')},
         {}},
        {"ctrl_keeps_the_text_of_a_key_without_a_ctrl_code_out",
         {Down('1', KMOD_LCTRL), Text("1")},
         {},
         {}},
        {"shift_turns_the_keypad_the_other_way",
         {Down(SDLK_KP_7, KMOD_LSHIFT), Text("7"), Down(SDLK_KP_7, KMOD_NUM | KMOD_LSHIFT)},
         {Plain('7'), Ext(71)},
         {}},
        {"modifiers_and_key_release_type_nothing",
         {Down(SDLK_LSHIFT), Down(SDLK_LCTRL), Up(SDLK_ESCAPE), Down(SDLK_F13)},
         {},
         {}},
    };
}

class KeymapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeymapTest, EventsGiveTheirKeystrokes) {
    const KeyCase& c = GetParam();
    std::vector<Keystroke> keys;
    std::vector<WindowCommand> commands;
    // One translator serves the whole sequence, since what an event means can depend on the one
    // before it.
    KeyTranslator translator;
    auto take = [&](const TranslatedInput& input) {
        keys.insert(keys.end(), input.keys.begin(), input.keys.end());
        // None marks an event without a command, which is the usual case for typed keys, and is
        // not recorded.
        if (input.command != WindowCommand::None) {
            commands.push_back(input.command);
        }
    };
    for (const SDL_Event& event : c.events) {
        take(translator.Translate(event));
    }
    // Collects a keystroke that is still held back when the events end, and so would otherwise be
    // missing from the count.
    take(translator.Flush());
    // Has to stop the test on a mismatch, because the loop indexes the expected list by the number
    // of keystrokes received.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].extended, c.keys[i].extended) << "keystroke " << i;
        EXPECT_EQ(keys[i].code, c.keys[i].code) << "keystroke " << i;
    }
    // Compares number and order together: holding F10 must give Louder once more for the repeat,
    // holding F12 no second Screenshot.
    EXPECT_EQ(commands, c.commands);
}

// The case names become parts of test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(WindowKeys, KeymapTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
