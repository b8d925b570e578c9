// The controller as the game's keyboard: the default table against the game's keys on every
// screen, shift buttons, several controllers, repeats, the letter picker's buttons, and the
// player's own table file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/realtime/controller_input.h"
#include "platform/realtime/controller_table.h"

namespace {

using namespace std::chrono_literals;
using Clock = ControllerInput::Clock;
using Keys = std::vector<Keystroke>;

constexpr Keystroke Plain(uint8_t code) {
    return {false, code};
}
constexpr Keystroke Ext(uint8_t scan) {
    return {true, scan};
}

}  // namespace

// GoogleTest finds PrintTo through the namespace of the argument's type, so it stands outside the
// unnamed namespace, which is closed before it and opened again after it. The cast makes the code
// print as a number, such as ext:59, and not as a character.
void PrintTo(Keystroke key, std::ostream* out) {
    *out << (key.extended ? "ext:" : "chr:") << static_cast<int>(key.code);
}

namespace {

const Clock::time_point kStart{};

// Typeable tries only these two as held buttons. If the default table gave another button that
// role, its keys would count as missing until it was added here.
constexpr PadButton kShifts[] = {PadButton::LeftShoulder, PadButton::RightShoulder};

// What one press types on a fresh controller, alone or with a shift button held.
Keys Typed(const ControllerTable& table, PadButton button,
           std::optional<PadButton> held = std::nullopt) {
    // A new input for each call, so no held button, repeat or open picker carries over from the
    // press before.
    ControllerInput input(table);
    if (held) {
        // The held button goes down first, since it has to be down already when the other is
        // pressed. A key of its own would turn up in the result too.
        input.Press(1, *held, kStart);
    }
    input.Press(1, button, kStart);
    return input.TakeKeys();
}

// Relies on the values of PadButton running from 0 to kPadButtons - 1 without a gap.
std::vector<PadButton> AllButtons() {
    std::vector<PadButton> buttons;
    for (int i = 0; i < kPadButtons; ++i) {
        buttons.push_back(static_cast<PadButton>(i));
    }
    return buttons;
}

// Every keystroke some press of the table types, alone or with a shoulder button held.
std::set<Keystroke> Typeable(const ControllerTable& table) {
    // A set, because many presses type the same key. Since each press starts with the picker
    // closed, the letters the picker can type are not among them.
    std::set<Keystroke> all;
    for (PadButton button : AllButtons()) {
        for (Keystroke key : Typed(table, button)) {
            all.insert(key);
        }
        for (PadButton held : kShifts) {
            for (Keystroke key : Typed(table, button, held)) {
                all.insert(key);
            }
        }
    }
    return all;
}

// The keys the sweep takes as controls of play, or SPACE that drops the brick: every other key
// throws the brick away, and ESC ends the game.
const std::set<Keystroke> kKeysOfPlay = {
    Plain(' '), Plain(13),  Plain('1'), Plain('2'), Plain('3'), Ext(82), Plain('R'), Ext(83),
    Plain('S'), Plain('s'), Ext(72),    Plain('H'), Plain('h'), Ext(80), Plain('P'), Plain('p'),
};

TEST(ControllerTable, EveryButtonAloneTypesOnlyKeysOfPlay) {
    const ControllerTable table = DefaultControllerTable();
    for (PadButton button : AllButtons()) {
        // A button may type several keys, and each of them has to be a key of play. One that types
        // nothing alone, such as a shoulder, passes.
        for (Keystroke key : Typed(table, button)) {
            EXPECT_TRUE(kKeysOfPlay.contains(key))
                << PadButtonName(button) << " alone types " << testing::PrintToString(key);
        }
    }
}

struct NeededKey {
    const char* what;
    std::vector<Keystroke> anyOf;  // the keys the game takes alike for it
};

TEST(ControllerTable, EveryScreensKeysCanBeTyped) {
    // Case matters in play: a small s switches the sound while a capital S fetches a brick, so
    // they are separate needs and one cannot stand in for the other.
    const NeededKey needed[] = {
        {"title: help", {Ext(59), Plain(';')}},
        {"title: play", {Ext(60), Plain('<')}},
        {"title: options", {Ext(61), Plain('=')}},
        {"title: quit", {Ext(62), Plain('>')}},
        {"options: faster", {Plain('+')}},
        {"options: slower", {Plain('-')}},
        {"options: test the speed", {Ext(59)}},
        {"options: CGA palette", {Ext(60)}},
        {"options: save and leave", {Ext(61)}},
        {"options: leave", {Plain(27)}},
        {"play: drop", {Plain(' ')}},
        {"play: end the game", {Plain(27)}},
        {"play: slot 1", {Plain('1')}},
        {"play: slot 2", {Plain('2')}},
        {"play: slot 3", {Plain('3')}},
        {"play: the column eraser", {Plain(13)}},
        {"play: park", {Ext(82), Plain('R')}},
        {"play: fetch", {Ext(83), Plain('S')}},
        {"play: sound", {Plain('s')}},
        {"play: troublemaker", {Ext(72), Plain('H'), Plain('h')}},
        {"play: pause", {Ext(80), Plain('P'), Plain('p')}},
        {"game over: yes", {Plain('Y'), Plain('y')}},
        {"game over: no", {Plain('N'), Plain('n')}},
        {"name: end", {Plain(13)}},
    };
    const std::set<Keystroke> typeable = Typeable(DefaultControllerTable());
    for (const NeededKey& key : needed) {
        // One of the keys is enough, for example F1 or the semicolon for the help.
        EXPECT_TRUE(std::any_of(key.anyOf.begin(), key.anyOf.end(), [&](Keystroke k) {
            return typeable.contains(k);
        })) << key.what;
    }
}

TEST(ControllerTable, TheReadmeShowsTheDefaultTable) {
    // If the file cannot be opened the text stays empty and each line of the table fails below.
    std::ifstream readme(PALVEK_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    std::istringstream lines{std::string(kDefaultControllerTable)};
    for (std::string line; std::getline(lines, line);) {
        // Each line must appear indented by four spaces and with nothing after it. The lines are
        // looked up one at a time, so their order in the readme is not compared.
        EXPECT_TRUE(text.str().find("    " + line + "\n") != std::string::npos) << line;
    }
}

// A types F2 on controller 1 while its shoulder is down, but SPACE on controller 2 at the same
// moment. Once the shoulder is up, controller 1 types SPACE too.
TEST(ControllerInput, AShoulderHeldChangesTheFaceButtonsOfThatControllerOnly) {
    ControllerInput input;
    input.Press(1, PadButton::LeftShoulder, kStart);
    EXPECT_EQ(input.TakeKeys(), Keys{}) << "a shift button types nothing";
    input.Press(1, PadButton::A, kStart);
    input.Release(1, PadButton::A);
    input.Press(2, PadButton::A, kStart);
    input.Release(2, PadButton::A);
    input.Release(1, PadButton::LeftShoulder);
    input.Press(1, PadButton::A, kStart);
    EXPECT_EQ(input.TakeKeys(), (Keys{Ext(60), Plain(' '), Plain(' ')}));
}

TEST(ControllerInput, ARemovedControllerLetsGoOfWhatItHeld) {
    ControllerInput input;
    input.Press(1, PadButton::LeftShoulder, kStart);
    input.Press(1, PadButton::X, kStart);
    // Removal has to drop both the shoulder and the repeat of X. Otherwise the Repeat below would
    // type F1 again, or the A after it would give F2 where SPACE is expected.
    input.Remove(1);
    input.Repeat(kStart + 2s);
    input.Press(1, PadButton::A, kStart + 2s);
    EXPECT_EQ(input.TakeKeys(), (Keys{Ext(59), Plain(' ')}));
}

// Follows one held button over time: the press types at once, the first repeat is due after 500 ms
// and not at 499, and the release stops it for good.
TEST(ControllerInput, AHeldButtonRepeatsAsAHeldKey) {
    ControllerInput input;
    input.Press(1, PadButton::A, kStart);
    input.Repeat(kStart + 499ms);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(' ')});
    EXPECT_EQ(input.NextRepeat(), kStart + 500ms);
    input.Repeat(kStart + 500ms);
    // At 591 ms only 91 ms have passed since the repeat at 500, which is too soon for the next.
    // AMoveOfThePickerRepeats shows that 592 is enough.
    input.Repeat(kStart + 591ms);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(' ')});
    // Late by a second: typed once, not caught up with.
    input.Repeat(kStart + 1592ms);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(' ')});
    input.Release(1, PadButton::A);
    input.Repeat(kStart + 5s);
    EXPECT_EQ(input.TakeKeys(), Keys{});
    // With nothing held there is no time to wait for, so the caller gets an empty optional and not
    // an old time.
    EXPECT_EQ(input.NextRepeat(), std::nullopt);
}

TEST(ControllerInput, AnotherPressEndsTheRepeat) {
    ControllerInput input;
    input.Press(1, PadButton::A, kStart);
    // The shoulder types nothing itself, yet its press ends the repeat of A although A is still
    // down. Only the SPACE of the first press is left.
    input.Press(1, PadButton::LeftShoulder, kStart + 100ms);
    input.Repeat(kStart + 1s);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(' ')});
}

TEST(ControllerInput, ATriggerPressesPastHalfWayAndLetsGoBelowAQuarter) {
    ControllerInput input;
    // 0.4 is too little, 0.6 presses, 0.3 still holds, so the second 0.6 is no new press, 0.2 lets
    // go and 0.7 presses again: two keys in all. The gap between the two limits keeps a trigger
    // resting near half way from typing over and over.
    for (double travel : {0.4, 0.6, 0.3, 0.6, 0.2, 0.7}) {
        input.Trigger(1, PadButton::RightTrigger, travel, kStart);
    }
    EXPECT_EQ(input.TakeKeys(), (Keys{Plain('s'), Plain('s')}));
}

// A press and its release.
void Tap(ControllerInput& input, PadButton button) {
    // Both happen at the same moment and the release ends the repeat, so a tap types at most once.
    input.Press(1, button, kStart);
    input.Release(1, button);
}

TEST(ControllerInput, ThePickerTakesTheButtonsWhileOpen) {
    ControllerInput input;
    Tap(input, PadButton::Back);
    EXPECT_TRUE(input.PickerOpen());
    // Opening the picker must be reported as a change, or whoever draws it would not know to show
    // it.
    EXPECT_TRUE(input.TakePickerChange());
    Tap(input, PadButton::A);      // A
    Tap(input, PadButton::Right);  // B
    Tap(input, PadButton::A);
    Tap(input, PadButton::B);  // erases
    Tap(input, PadButton::X);  // nothing while the picker is open
    // The shoulder and Y type nothing here either, so the list below goes straight from the erase
    // (8) to ENTER (13).
    Tap(input, PadButton::LeftShoulder);
    Tap(input, PadButton::Y);
    Tap(input, PadButton::Start);  // ENTER, and the picker closes
    EXPECT_FALSE(input.PickerOpen());
    Tap(input, PadButton::A);  // SPACE again
    EXPECT_EQ(input.TakeKeys(), (Keys{Plain('A'), Plain('B'), Plain(8), Plain(13), Plain(' ')}));
}

// The second Back closes the picker without typing. Start types ENTER even though no letter was
// picked, which is how an empty name is ended.
TEST(ControllerInput, AnEmptyNameAndAPickerClosedWithoutAKey) {
    ControllerInput input;
    Tap(input, PadButton::Back);
    Tap(input, PadButton::Back);
    EXPECT_FALSE(input.PickerOpen());
    EXPECT_EQ(input.TakeKeys(), Keys{});
    Tap(input, PadButton::Back);
    Tap(input, PadButton::Start);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(13)});
}

TEST(ControllerInput, TheCellEnterEndsTheNameAndClosesThePicker) {
    ControllerInput input;
    input.Press(1, PadButton::Back, kStart);
    input.Press(1, PadButton::Up, kStart);    // round to the bottom row: 5
    input.Press(1, PadButton::Left, kStart);  // round to its end: ENTER
    input.Press(1, PadButton::A, kStart);
    // A is still down after it chose ENTER and closed the picker. A second later it must not
    // repeat, neither as another ENTER nor as the SPACE it types outside the picker.
    input.Repeat(kStart + 1s);
    EXPECT_FALSE(input.PickerOpen());
    EXPECT_EQ(input.TakeKeys(), Keys{Plain(13)});
}

// The press moves from A to B, the repeat at 500 ms to C and the one at 592 ms to D, which the
// button A then types.
TEST(ControllerInput, AMoveOfThePickerRepeats) {
    ControllerInput input;
    input.Press(1, PadButton::Back, kStart);
    input.Press(1, PadButton::Right, kStart);
    input.Repeat(kStart + 500ms);
    input.Repeat(kStart + 592ms);
    input.Release(1, PadButton::Right);
    input.Press(1, PadButton::A, kStart + 600ms);
    EXPECT_EQ(input.TakeKeys(), Keys{Plain('D')});
}

TEST(ControllerInput, OnlyTheLandingsLowTonesAreFelt) {
    // The values sit at the edges of the range: 50 to 149 Hz counts as a landing, except for 100,
    // which the list below holds.
    for (int32_t hz : {50, 99, 101, 149}) {
        EXPECT_TRUE(IsLandingTone(hz)) << hz;
    }
    // The click and the beep, the end of a fall, a speed-up.
    for (int32_t hz : {100, 49, 150, 165, 3000, 0}) {
        EXPECT_FALSE(IsLandingTone(hz)) << hz;
    }
}

// The button is pressed on a table made from text, with held down first if it is given, and must
// type exactly keys. The rows name their fields in this order.
struct TableFileCase {
    const char* what;
    const char* text;
    PadButton button;
    std::optional<PadButton> held = std::nullopt;
    Keys keys;
};

class ControllerTableFile : public testing::TestWithParam<TableFileCase> {};

TEST_P(ControllerTableFile, ALineChangesItsEntry) {
    const TableFileCase& c = GetParam();
    const ControllerTable table = ParseControllerTable(c.text);
    EXPECT_EQ(Typed(table, c.button, c.held), c.keys);
    // The row's text does not mention B alone, so B must still type the ENTER of the default
    // table. A new row that changes B would fail here.
    EXPECT_EQ(Typed(table, PadButton::B), Keys{Plain(13)}) << "the other entries stay";
}

// The first equals sign splits a line, so a second one can be the key itself. Several keys on one
// line are typed in the order written. L3 works as a shift button as soon as a line uses it before
// a plus, and none leaves a button that types nothing.
const TableFileCase kTableFileCases[] = {
    {.what = "a function key", .text = "A = F2\n", .button = PadButton::A, .keys = {Ext(60)}},
    {.what = "with a shift key of the keyboard",
     .text = "lb+a = S-F1",
     .button = PadButton::A,
     .held = PadButton::LeftShoulder,
     .keys = {Ext(84)}},
    {.what = "a quoted character",
     .text = "X = \"Y\"",
     .button = PadButton::X,
     .keys = {Plain('Y')}},
    {.what = "a byte", .text = "  Y   =   chr:43  ", .button = PadButton::Y, .keys = {Plain('+')}},
    {.what = "several keys",
     .text = "# mine\n\nRT = SPACE \"ab\"   # a comment\n",
     .button = PadButton::RightTrigger,
     .keys = {Plain(' '), Plain('a'), Plain('b')}},
    {.what = "none", .text = "DOWN = none", .button = PadButton::Down, .keys = {}},
    {.what = "a new shift button",
     .text = "L3+A = ESC\n",
     .button = PadButton::A,
     .held = PadButton::LeftStick,
     .keys = {Plain(27)}},
    {.what = "the equals sign as the key",
     .text = "LB+X = =",
     .button = PadButton::X,
     .held = PadButton::LeftShoulder,
     .keys = {Plain('=')}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ControllerTableFile, testing::ValuesIn(kTableFileCases),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.what)) {
                                 // Test names allow no spaces, so "a function key" becomes
                                 // afunctionkey. Two descriptions that differ only in spaces or
                                 // signs would clash. The cast matters because isalnum is
                                 // undefined for a negative char.
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

struct DamagedTableCase {
    const char* text;
    int line;
    const char* reason;
};

TEST(ControllerTableFile, ADamagedLineIsNamed) {
    const DamagedTableCase cases[] = {
        {"A SPACE", 1, "a line is BUTTON = KEYS"},
        {"\nQ = SPACE", 2, "\"Q\" is not a button"},
        {"A = WAIT", 1, "WAIT is not a key or a key name"},
        {"A =   # nothing", 1, "no key after the \"=\""},
        {"A = chr:300", 1, "chr:300 needs a byte 0 to 255 after the colon"},
        {"A = \"\xe2\x82\xac\"", 1, "holds a character that code page 437 lacks"},
        {"LB+LB = F1", 1, "a button cannot be held with itself"},
        {"LB+RB+A = F1", 1, "\"RB+A\" is not a button"},
        {"LB = SPACE", kWholeTable,
         "LB is held for other buttons and cannot have a key of its own"},
        {"LB+RB = F1", kWholeTable, "LB+RB: two held buttons make no key"},
    };
    for (const DamagedTableCase& c : cases) {
        try {
            ParseControllerTable(c.text);
            // Reached only if the parser accepted the text. The loop then goes on with the next
            // case.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const ControllerTableError& error) {
            EXPECT_EQ(error.line, c.line) << c.text;
            // Looks for the words anywhere in the message, so the parser may say more around them.
            EXPECT_NE(error.reason.find(c.reason), std::string::npos)
                << c.text << ": " << error.reason;
        }
    }
}

}  // namespace
