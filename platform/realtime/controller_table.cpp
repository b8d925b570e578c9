/*
 * Reads the text that assigns keys to controller buttons into a table with one action for each
 * button alone and one for each pair of held and pressed button. ParseControllerTable begins with
 * the default table, lets ReadLines overwrite entries line by line, and runs CheckShifts last,
 * since a later line can still remove a conflict. Being a shift is not stored: IsShift derives it
 * from the pairs. A fault is thrown as a ControllerTableError, so the caller gets a whole table or
 * none.
 */
#include "platform/realtime/controller_table.h"

#include <algorithm>
#include <cctype>

#include "platform/run/keyscript.h"

namespace {

// In the order of PadButton: a button's value is the index here, and a position found here is cast
// back to a button.
constexpr std::array<std::string_view, kPadButtons> kButtonNames = {
    "A",  "B",  "X",  "Y",    "BACK", "GUIDE", "START", "L3", "R3",
    "LB", "RB", "UP", "DOWN", "LEFT", "RIGHT", "LT",    "RT",
};

constexpr std::string_view kPickerWord = "picker";
constexpr std::string_view kNoneWord = "none";

std::string Upper(std::string_view s) {
    std::string upper(s);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The words of a line up to its comment, as a key script splits them.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        if (IsSpace(s[i])) {
            ++i;
            continue;
        }
        // A # begins a comment only at the start of a word; inside one, as in a#b, it stays part
        // of the word.
        if (s[i] == '#') {
            break;
        }
        const size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) {
            ++i;
        }
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

struct LineReader {
    int line = 0;

    [[noreturn]] void Fail(std::string reason) const { throw ControllerTableError{line, reason}; }

    // Trimming the name here lets LB + X mean the same pair as LB+X.
    PadButton Button(std::string_view name) const {
        auto button = PadButtonNamed(Trim(name));
        if (!button) {
            Fail("\"" + std::string(Trim(name)) + "\" is not a button");
        }
        return *button;
    }

    PadAction Action(std::string_view text) const {
        const std::vector<std::string_view> words = Words(text);
        if (words.empty()) {
            Fail("no key after the \"=\"");
        }
        // The empty action takes away what the default table gave the button. Unlike button names,
        // none and picker match only in small letters, and only as the sole word.
        if (words.size() == 1 && words[0] == kNoneWord) {
            return {};
        }
        if (words.size() == 1 && words[0] == kPickerWord) {
            return {{}, true};
        }
        PadAction action;
        for (std::string_view word : words) {
            WordKeys keys = KeysOfWord(word);
            if (!keys.fault.empty()) {
                Fail(std::string(word) + " " + keys.fault);
            }
            action.keys.insert(action.keys.end(), keys.keys.begin(), keys.keys.end());
        }
        return action;
    }

    void Read(std::string_view line, ControllerTable& table) const {
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) {
            return;
        }
        const size_t equals = line.find('=');
        // The = must come before any #, so A # x = y is refused instead of being split inside its
        // comment.
        if (equals == std::string_view::npos || line.substr(0, equals).find('#') != line.npos) {
            Fail("a line is BUTTON = KEYS");
        }
        const std::string_view buttons = Trim(line.substr(0, equals));
        const PadAction action = Action(line.substr(equals + 1));
        // Only the part before the = is searched for a plus, so LB+RIGHT = + keeps its second + as
        // the key. A third button fails: in A+B+X the rest, B+X, is no button name.
        const size_t plus = buttons.find('+');
        if (plus == std::string_view::npos) {
            table.Set(Button(buttons), action);
            return;
        }
        const PadButton held = Button(buttons.substr(0, plus));
        const PadButton button = Button(buttons.substr(plus + 1));
        if (held == button) {
            Fail("a button cannot be held with itself");
        }
        table.Set(held, button, action);
    }
};

// A shift button types nothing of its own, and no button held with a shift is a shift itself.
void CheckShifts(const ControllerTable& table) {
    // Both rules match ControllerInput, which gives a pressed shift an empty deed, so such entries
    // could never type anything. Adding A+X = F1 to the defaults makes A a shift, which is refused
    // until A, LB+A and RB+A are set to none.
    for (int i = 0; i < kPadButtons; ++i) {
        const auto held = static_cast<PadButton>(i);
        if (!table.IsShift(held)) {
            continue;
        }
        const std::string name(PadButtonName(held));
        if (!table.Action(held).empty()) {
            throw ControllerTableError{
                kWholeTable, name + " is held for other buttons and cannot have a key of its own"};
        }
        for (int j = 0; j < kPadButtons; ++j) {
            const auto button = static_cast<PadButton>(j);
            if (table.IsShift(button) && !table.Action(held, button).empty()) {
                throw ControllerTableError{kWholeTable, name + "+" +
                                                            std::string(PadButtonName(button)) +
                                                            ": two held buttons make no key"};
            }
        }
    }
}

void ReadLines(std::string_view text, ControllerTable& table) {
    LineReader reader;
    while (!text.empty()) {
        // Counted before reading, so the first line is 1 and 0 is left for kWholeTable.
        ++reader.line;
        // The last line may lack its newline: find then gives npos, and the line ends where the
        // text does.
        const size_t end = std::min(text.find('\n'), text.size());
        reader.Read(text.substr(0, end), table);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

}  // namespace

// clang-format off
const std::string_view kDefaultControllerTable =
    "# Each button alone types a key of play: no press throws a brick away or ends a game.\n"
    "A = SPACE          # drop the brick\n"
    "B = ENTER          # park or fetch the column eraser; ends a name\n"
    "X = INS            # park the brick on the carrier\n"
    "Y = DEL            # fetch the top parked brick\n"
    "LEFT = 1           # the brick of stack slot 1\n"
    "UP = 2             # ... of slot 2\n"
    "RIGHT = 3          # ... of slot 3\n"
    "DOWN = p           # pause\n"
    "START = p          # pause\n"
    "LT = h             # troublemaker switch\n"
    "RT = s             # sound on or off\n"
    "BACK = picker      # the letter picker, for a name\n"
    "# The keys of the other screens, with a shoulder button held.\n"
    "LB+X = F1          # title: help; options: test the speed\n"
    "LB+A = F2          # title: play; options: change the CGA palette\n"
    "LB+Y = F3          # title: options; options: save and leave\n"
    "LB+START = F4      # title: quit\n"
    "LB+B = ESC         # end the game; options: leave\n"
    "LB+LEFT = -        # options: slower\n"
    "LB+RIGHT = +       # options: faster\n"
    "RB+A = \"Y\"         # game over: yes, leave\n"
    "RB+B = \"N\"         # game over: no, another game\n";
// clang-format on

std::string_view PadButtonName(PadButton button) {
    return kButtonNames[static_cast<size_t>(button)];
}

std::optional<PadButton> PadButtonNamed(std::string_view name) {
    const std::string upper = Upper(name);
    for (size_t i = 0; i < kButtonNames.size(); ++i) {
        if (kButtonNames[i] == upper) {
            return static_cast<PadButton>(i);
        }
    }
    return std::nullopt;
}

const PadAction& ControllerTable::Action(PadButton button) const {
    return alone_[Index(button)];
}

const PadAction& ControllerTable::Action(PadButton held, PadButton button) const {
    return held_[Index(held)][Index(button)];
}

bool ControllerTable::IsShift(PadButton button) const {
    const auto& row = held_[Index(button)];
    // One pair with an action is enough. Setting RB+A and RB+B to none empties RB's row of the
    // default table, and RB becomes an ordinary button that may have its own key.
    return std::any_of(row.begin(), row.end(), [](const PadAction& a) { return !a.empty(); });
}

void ControllerTable::Set(PadButton button, PadAction action) {
    alone_[Index(button)] = std::move(action);
}

// Replaces the whole entry, so of two lines for one pair the later wins.
void ControllerTable::Set(PadButton held, PadButton button, PadAction action) {
    held_[Index(held)][Index(button)] = std::move(action);
}

ControllerTable ParseControllerTable(std::string_view text) {
    // Empty text therefore gives the default table, and a file needs only the lines it changes.
    ControllerTable table = DefaultControllerTable();
    ReadLines(text, table);
    CheckShifts(table);
    return table;
}

// Not put through CheckShifts: an edit of the default text must itself keep to the shift rules, or
// ParseControllerTable would refuse even an empty file.
ControllerTable DefaultControllerTable() {
    ControllerTable table;
    ReadLines(kDefaultControllerTable, table);
    return table;
}
