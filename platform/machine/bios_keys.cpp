/*
 * Turns a key name and the shift state into the code a PC BIOS would have given. A lookup first
 * tries the name as a function key, whose code is worked out by adding to the first code of a run;
 * other names are searched for in a constant table with one code per shift state. Both ways end in
 * a small value of a kind and a byte, which can then be turned into a keystroke, or into nothing
 * when the kind is None. Nothing here changes after start-up, so the calls need no order.
 */
#include "platform/machine/bios_keys.h"

#include <array>

#include "platform/machine/key_codes.h"

namespace {

using Kind = BiosCode::Kind;

constexpr BiosCode kNone{};
constexpr BiosCode Text(char c) {
    return {Kind::Text, static_cast<uint8_t>(c)};
}
constexpr BiosCode Byte(uint8_t c) {
    return {Kind::Byte, c};
}
constexpr BiosCode Ext(uint8_t scan) {
    return {Kind::Extended, scan};
}

// The four codes stand in the order of ShiftState, the order in which BiosKey lays them out before
// it picks one.
struct BiosRow {
    std::string_view name;
    BiosCode plain, shift, ctrl, alt;
    bool keypad = false;  // Num Lock swaps its plain and shifted codes
};

// The function keys follow one rule; this is every other key, as the BIOS of a PC with the
// enhanced keyboard gave it.
constexpr auto kRows = std::to_array<BiosRow>({
    {"esc", Byte(kKeyEsc), Byte(kKeyEsc), Byte(kKeyEsc), kNone},
    {"enter", Byte(kKeyEnter), Byte(kKeyEnter), Byte(10), kNone},
    {"bs", Byte(kKeyBackspace), Byte(kKeyBackspace), Byte(127), kNone},
    {"tab", Byte(kKeyTab), Ext(15), kNone, kNone},
    {"space", Text(' '), Text(' '), Byte(kKeySpace), Byte(kKeySpace)},
    {"up", Ext(kScanUp), Ext(kScanUp), Ext(141), kNone},
    {"down", Ext(kScanDown), Ext(kScanDown), Ext(145), kNone},
    {"left", Ext(kScanLeft), Ext(kScanLeft), Ext(115), kNone},
    {"right", Ext(kScanRight), Ext(kScanRight), Ext(116), kNone},
    {"home", Ext(kScanHome), Ext(kScanHome), Ext(119), kNone},
    {"end", Ext(kScanEnd), Ext(kScanEnd), Ext(117), kNone},
    {"pgup", Ext(kScanPgUp), Ext(kScanPgUp), Ext(132), kNone},
    {"pgdn", Ext(kScanPgDn), Ext(kScanPgDn), Ext(118), kNone},
    {"ins", Ext(kScanIns), Ext(kScanIns), Ext(146), kNone},
    {"del", Ext(kScanDel), Ext(kScanDel), Ext(147), kNone},
    // The keypad: cursor keys without Num Lock, digits with it or with Shift.
    {"kp7", Ext(kScanHome), Byte('7'), Ext(119), kNone, true},
    {"kp8", Ext(kScanUp), Byte('8'), Ext(141), kNone, true},
    {"kp9", Ext(kScanPgUp), Byte('9'), Ext(132), kNone, true},
    {"kp4", Ext(kScanLeft), Byte('4'), Ext(115), kNone, true},
    {"kp5", Ext(76), Byte('5'), Ext(143), kNone, true},
    {"kp6", Ext(kScanRight), Byte('6'), Ext(116), kNone, true},
    {"kp1", Ext(kScanEnd), Byte('1'), Ext(117), kNone, true},
    {"kp2", Ext(kScanDown), Byte('2'), Ext(145), kNone, true},
    {"kp3", Ext(kScanPgDn), Byte('3'), Ext(118), kNone, true},
    {"kp0", Ext(kScanIns), Byte('0'), Ext(146), kNone, true},
    {"kp.", Ext(kScanDel), Byte('.'), Ext(147), kNone, true},
    // Ctrl with a letter gives its place in the alphabet; Alt gives the key's scan code.
    {"a", Text('a'), Text('A'), Byte(1), Ext(30)},
    {"b", Text('b'), Text('B'), Byte(2), Ext(48)},
    {"c", Text('c'), Text('C'), Byte(3), Ext(46)},
    {"d", Text('d'), Text('D'), Byte(4), Ext(32)},
    {"e", Text('e'), Text('E'), Byte(5), Ext(18)},
    {"f", Text('f'), Text('F'), Byte(6), Ext(33)},
    {"g", Text('g'), Text('G'), Byte(7), Ext(34)},
    {"h", Text('h'), Text('H'), Byte(8), Ext(35)},
    {"i", Text('i'), Text('I'), Byte(9), Ext(23)},
    {"j", Text('j'), Text('J'), Byte(10), Ext(36)},
    {"k", Text('k'), Text('K'), Byte(11), Ext(37)},
    {"l", Text('l'), Text('L'), Byte(12), Ext(38)},
    {"m", Text('m'), Text('M'), Byte(13), Ext(50)},
    {"n", Text('n'), Text('N'), Byte(14), Ext(49)},
    {"o", Text('o'), Text('O'), Byte(15), Ext(24)},
    {"p", Text('p'), Text('P'), Byte(16), Ext(25)},
    {"q", Text('q'), Text('Q'), Byte(17), Ext(16)},
    {"r", Text('r'), Text('R'), Byte(18), Ext(19)},
    {"s", Text('s'), Text('S'), Byte(19), Ext(31)},
    {"t", Text('t'), Text('T'), Byte(20), Ext(20)},
    {"u", Text('u'), Text('U'), Byte(21), Ext(22)},
    {"v", Text('v'), Text('V'), Byte(22), Ext(47)},
    {"w", Text('w'), Text('W'), Byte(23), Ext(17)},
    {"x", Text('x'), Text('X'), Byte(24), Ext(45)},
    {"y", Text('y'), Text('Y'), Byte(25), Ext(21)},
    {"z", Text('z'), Text('Z'), Byte(26), Ext(44)},
    // The top row's digits: Alt+1..Alt+9 and Alt+0 are 120..129.
    {"1", Text('1'), kNone, kNone, Ext(120)},
    {"2", Text('2'), kNone, kNone, Ext(121)},
    {"3", Text('3'), kNone, kNone, Ext(122)},
    {"4", Text('4'), kNone, kNone, Ext(123)},
    {"5", Text('5'), kNone, kNone, Ext(124)},
    {"6", Text('6'), kNone, kNone, Ext(125)},
    {"7", Text('7'), kNone, kNone, Ext(126)},
    {"8", Text('8'), kNone, kNone, Ext(127)},
    {"9", Text('9'), kNone, kNone, Ext(128)},
    {"0", Text('0'), kNone, kNone, Ext(129)},
});

// F1..F10 alone, with Shift, Ctrl and Alt: four runs of ten scan codes.
BiosCode FunctionKey(int n, ShiftState state) {
    // Indexed by the value of ShiftState, so the order must match None, Shift, Ctrl, Alt. Ctrl
    // with n = 3 gives kScanCtrlF1 + 2.
    const uint8_t first[] = {kScanF1, kScanShiftF1, kScanCtrlF1, kScanAltF1};
    return Ext(static_cast<uint8_t>(first[static_cast<int>(state)] + n - 1));
}

// Reads the number behind a leading 'f', or gives nothing when the name is no function key. A lone
// "f" is too short and stays free for the letter's row in the table.
std::optional<int> FunctionKeyNumber(std::string_view name) {
    if (name.size() < 2 || name[0] != 'f') {
        return std::nullopt;
    }
    int n = 0;
    for (char c : name.substr(1)) {
        // The size test comes before the next digit is added, so a long run of digits is refused
        // before n can overflow.
        if (c < '0' || c > '9' || n > kFunctionKeys) {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    // Catches "f0" and a number that went over the limit with its last digit, which the loop did
    // not test again.
    if (n < 1 || n > kFunctionKeys) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

// Text and Byte give the same keystroke; their difference matters only to a caller that looks at
// the kind. The flag keeps Extended 30 (Alt+A) apart from a plain byte 30.
std::optional<Keystroke> BiosCode::ToKeystroke() const {
    switch (kind) {
        case Kind::Text:
        case Kind::Byte:
            return Keystroke{false, code};
        case Kind::Extended:
            return Keystroke{true, code};
        case Kind::None:
            break;
    }
    return std::nullopt;
}

BiosCode BiosKey(std::string_view name, ShiftState state, bool numLock) {
    if (auto n = FunctionKeyNumber(name)) {
        return FunctionKey(*n, state);
    }
    for (const BiosRow& row : kRows) {
        if (row.name == name) {
            // With Num Lock on, "kp7" alone gives '7' and with Shift gives Home; with it off, the
            // other way round. The Ctrl and Alt codes stay as they are.
            const bool swap = row.keypad && numLock;
            const BiosCode codes[] = {swap ? row.shift : row.plain, swap ? row.plain : row.shift,
                                      row.ctrl, row.alt};
            return codes[static_cast<int>(state)];
        }
    }
    // An unknown name ends with the same result as a known key that has no code in that state, so
    // a caller cannot tell them apart.
    return kNone;
}

// Function keys have no row in the table, so they give false, as unknown names do.
bool IsKeypadKey(std::string_view name) {
    for (const BiosRow& row : kRows) {
        if (row.name == name) {
            return row.keypad;
        }
    }
    return false;
}
