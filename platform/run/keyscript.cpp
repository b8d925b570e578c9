/*
 * Turns the text of a key script into a flat list of tokens and plays that list against the game
 * clock. Words cut from the text go through the same parser twice, so a faulty script throws
 * before any of it is stored. Playback keeps one script, the position in it and the time of the
 * last handled token in globals: StartKeyScript resets them, and ReadKeyScriptOn, called again and
 * again, moves on as far as the clock allows. The reading of a single key word stands apart from
 * both, so that other callers can use it.
 */
#include "platform/run/keyscript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/machine/bios_keys.h"
#include "platform/machine/clock.h"
#include "platform/run/cp437.h"
#include "platform/run/output_file.h"
#include "platform/run/screenshot.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Key names with a shift key held: "S-F1", "C-A", "A-X", "C-LEFT" ...
struct ShiftPrefix {
    std::string_view prefix;
    ShiftState state;
};
// In lower case, because they are matched against a word that Lower has already been through.
constexpr ShiftPrefix kShiftPrefixes[] = {
    {"s-", ShiftState::Shift},
    {"c-", ShiftState::Ctrl},
    {"a-", ShiftState::Alt},
};

std::string Lower(std::string_view s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Takes plain decimal digits only: from_chars reads no sign here, and the check of ptr refuses a
// rest, as in "12x". The value is read in 64 bits, so 4294967296 is seen to exceed a 32-bit max
// instead of wrapping to 0.
std::optional<uint32_t> ParseNumber(std::string_view s, uint32_t max) {
    uint64_t value = 0;
    const auto* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end || value > max) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

bool IsSpace(char c) {
    // The cast matters for the bytes of UTF-8 characters, which are negative where char is signed;
    // isspace is undefined for those.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text is a view into the script, which must outlive the token.
struct RawToken {
    int line;
    std::string_view text;
};

// The script's words one at a time, comments skipped: nothing is copied.
class Tokenizer {
  public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    std::optional<RawToken> Next() {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (IsSpace(c)) {
                ++i_;
            } else if (c == '#') {
                // A comment starts only where a word could: "a#b" is one word. The loop stops
                // before the newline, so that the branch above still counts the line.
                while (i_ < text_.size() && text_[i_] != '\n') {
                    ++i_;
                }
            } else {
                const size_t start = i_;
                while (i_ < text_.size() && !IsSpace(text_[i_])) {
                    ++i_;
                }
                return RawToken{line_, text_.substr(start, i_ - start)};
            }
        }
        return std::nullopt;
    }

  private:
    std::string_view text_;
    size_t i_ = 0;
    int line_ = 1;
};

// The line and word of the first byte that is not UTF-8: the whole script is text, its
// comments included.
void CheckUtf8(std::string_view text) {
    const size_t bad = FirstInvalidUtf8(text);
    if (bad == std::string_view::npos) {
        return;
    }
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
    size_t start = bad;
    while (start > 0 && !IsSpace(text[start - 1])) {
        --start;
    }
    size_t end = bad;
    while (end < text.size() && !IsSpace(text[end])) {
        ++end;
    }
    throw ScriptError{line, std::string(text.substr(start, end - start)), "is not valid UTF-8"};
}

// A key by its name, alone or with a shift key held. A name of one character is that
// character's own key, not a name.
std::optional<Keystroke> NamedKeystroke(std::string_view lower) {
    for (const ShiftPrefix& shift : kShiftPrefixes) {
        if (lower.size() > shift.prefix.size() && lower.starts_with(shift.prefix)) {
            // Once a prefix fits, this answer is final: the word is not tried again as an
            // unshifted name. A single character is allowed here, so "C-A" asks for "a" with Ctrl.
            return BiosKey(lower.substr(shift.prefix.size()), shift.state).ToKeystroke();
        }
    }
    // Left to the caller, which still has the word in its own case: "A" and "a" are different
    // characters.
    if (lower.size() < 2) {
        return std::nullopt;
    }
    return BiosKey(lower, ShiftState::None).ToKeystroke();
}

// The plain keystrokes of a text, one per character; none when a character has no byte.
std::optional<std::vector<Keystroke>> CharacterKeystrokes(std::string_view text) {
    std::u32string chars;
    if (!DecodeUtf8(std::string(text), chars)) {
        return std::nullopt;
    }
    std::vector<Keystroke> keys;
    for (char32_t ch : chars) {
        auto byte = UnicodeToCp437(ch);
        if (!byte) {
            return std::nullopt;
        }
        keys.push_back({false, *byte});
    }
    return keys;
}

// Reads a script once to count its tokens and find its faults, and once more to keep them in
// a vector of exactly that size.
struct ScriptParser {
    KeyScript* script = nullptr;  // none while counting
    size_t count = 0;
    bool keySeen = false;
    // The earliest the game clock can read when the token being handled is handled: a wait
    // counts from there, and nothing may lie beyond what the clock holds.
    uint64_t earliestMs = 0;

    [[noreturn]] static void Fail(const RawToken& t, const std::string& reason) {
        throw ScriptError{t.line, std::string(t.text), reason};
    }

    void Add(ScriptToken token) {
        ++count;
        if (script != nullptr) {
            script->tokens.push_back(token);
        }
    }

    void AddKey(Keystroke key) {
        Add({ScriptToken::Kind::Key, key, 0});
        keySeen = true;
    }

    // A missing number is blamed on the keyword, a bad one on the argument. As Fail throws, a
    // caller may use the argument freely once this returns.
    uint32_t NumberArgument(const RawToken& keyword, const std::optional<RawToken>& arg) {
        if (!arg) {
            Fail(keyword, "needs a number after it");
        }
        auto value = ParseNumber(arg->text, UINT32_MAX);
        if (!value) {
            Fail(*arg, "is not a valid number");
        }
        return *value;
    }

    // Tracks the earliest possible time: "wait 500 at 300 wait 100" gives 500, then still 500 as
    // 300 has passed, then 600. The sum is made in 64 bits and so cannot wrap before the check.
    // The token keeps the number as written, not the sum, since playback counts a wait from when
    // the token before it was really handled.
    void AddTime(ScriptToken::Kind kind, const RawToken& arg, uint32_t ms) {
        const uint64_t due =
            kind == ScriptToken::Kind::Wait ? earliestMs + ms : std::max<uint64_t>(earliestMs, ms);
        if (due > UINT32_MAX) {
            Fail(arg, "lies beyond 4294967295 ms, the last millisecond a key script may name");
        }
        earliestMs = due;
        Add({kind, {}, ms});
    }

    // Handles one token and returns how many words it used.
    int Handle(const RawToken& t, const std::optional<RawToken>& next) {
        const std::string lower = Lower(t.text);
        if (lower == "wait" || lower == "at") {
            const auto kind = lower == "wait" ? ScriptToken::Kind::Wait : ScriptToken::Kind::At;
            const uint32_t ms = NumberArgument(t, next);
            AddTime(kind, *next, ms);
            return 2;
        }
        if (lower == "seed") {
            const uint32_t seed = NumberArgument(t, next);
            if (keySeen) {
                Fail(t, "may only come before the first key");
            }
            // The seed is no token and leaves the count alone. Of several seeds before the first
            // key, the last one holds.
            if (script != nullptr) {
                script->seed = seed;
            }
            return 2;
        }
        if (lower == "shot") {
            AddShot(t, next);
            return 2;
        }
        const WordKeys word = KeysOfWord(t.text);
        if (!word.fault.empty()) {
            // In a script the word might also have been meant as a command, so the general reason
            // is widened.
            Fail(t, word.fault == kNotAKey ? "is not a key, a key name or a command" : word.fault);
        }
        for (Keystroke key : word.keys) {
            AddKey(key);
        }
        return 1;
    }

    void AddShot(const RawToken& t, const std::optional<RawToken>& file) {
        if (!file) {
            Fail(t, "needs a file name after it");
        }
        if (NamesAGameFile(file->text)) {
            Fail(*file, "is one of the game's own files");
        }
        // The index is the list's size before the name is added, so the first shot gets 0. While
        // counting it stays 0, as that token is not kept.
        uint32_t index = 0;
        if (script != nullptr) {
            index = static_cast<uint32_t>(script->shotFiles.size());
            script->shotFiles.emplace_back(file->text);
        }
        Add({ScriptToken::Kind::Shot, {}, index});
    }

    void Parse(std::string_view text) {
        Tokenizer words(text);
        std::optional<RawToken> word = words.Next();
        while (word) {
            std::optional<RawToken> next = words.Next();
            // In "wait 500 A", Handle uses up "wait" and "500", so the word after them has to be
            // fetched before going on.
            if (Handle(*word, next) == 2) {
                next = words.Next();
            }
            word = next;
        }
    }
};

// A shot that cannot be written ends the run: a test that asked for it would otherwise go on
// without the picture it is waiting for.
void TakeShot(const std::string& file) {
    const ScreenView view = VisibleScreen();
    // With no pixels to show, the shot is passed over and the run goes on.
    if (view.pixels != nullptr && !WriteScreenshot(file, view)) {
        EndRunForFailedOutput();
    }
}

KeyScript gScript;
size_t gNext = 0;
// The time from which the next wait counts.
uint64_t gPreviousHandledAt = 0;
uint64_t gFinishedAt = 0;

}  // namespace

// Names are tried first, then byte codes, quoted text and single characters.
WordKeys KeysOfWord(std::string_view word) {
    const std::string lower = Lower(word);
    if (auto named = NamedKeystroke(lower)) {
        return {{*named}, {}};
    }
    if (lower.starts_with("chr:") || lower.starts_with("ext:")) {
        auto code = ParseNumber(std::string_view(lower).substr(4), UINT8_MAX);
        if (!code) {
            return {{}, "needs a byte 0 to 255 after the colon"};
        }
        // The first letter tells the two forms apart: "ext:59" gives an extended key with code 59,
        // "chr:43" a plain one.
        return {{Keystroke{lower[0] == 'e', static_cast<uint8_t>(*code)}}, {}};
    }
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
        const std::string_view inner = word.substr(1, word.size() - 2);
        auto keys = CharacterKeystrokes(inner);
        if (!keys || inner.find('"') != std::string_view::npos) {
            return {{}, "holds a character that code page 437 lacks"};
        }
        return {std::move(*keys), {}};
    }
    auto keys = CharacterKeystrokes(word);
    // Counts keystrokes, not bytes: "ä" is two bytes of UTF-8 but one key.
    if (keys && keys->size() == 1) {
        return {std::move(*keys), {}};
    }
    return {{}, std::string(kNotAKey)};
}

KeyScript ParseKeyScript(std::string_view text) {
    // Some editors begin a UTF-8 file with a byte-order mark; it is no token.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    CheckUtf8(text);
    ScriptParser counter;
    counter.Parse(text);
    KeyScript script;
    // Both passes read the same text, so the second adds exactly this many tokens and the vector
    // never has to grow.
    script.tokens.reserve(counter.count);
    ScriptParser parser;
    parser.script = &script;
    parser.Parse(text);
    return script;
}

void StartKeyScript(KeyScript script) {
    gScript = std::move(script);
    gNext = 0;
    gPreviousHandledAt = 0;
    gFinishedAt = 0;
}

void ReadKeyScriptOn() {
    // Read once, so all tokens handled in one call share the same time. With "wait 100 wait 100"
    // and a first call at 250, the first wait is over, but the second counts from 250 and holds
    // until 350.
    const uint64_t now = GameClockMs();
    while (gNext < gScript.tokens.size()) {
        const ScriptToken& token = gScript.tokens[gNext];
        switch (token.kind) {
            case ScriptToken::Kind::Wait:
                // The subtraction is unsigned and relies on the clock never running backwards.
                if (now - gPreviousHandledAt < token.value) {
                    return;
                }
                break;
            case ScriptToken::Kind::At:
                if (now < token.value) {
                    return;
                }
                break;
            case ScriptToken::Kind::Key:
                PushKeystroke(token.key);
                break;
            case ScriptToken::Kind::Shot:
                TakeShot(gScript.shotFiles[token.value]);
                break;
        }
        gPreviousHandledAt = now;
        ++gNext;
        // Reached once per script, with its last token; later calls do not enter the loop. An
        // empty script never gets here: it counts as finished at once, at time 0.
        if (gNext == gScript.tokens.size()) {
            gFinishedAt = now;
        }
    }
}

bool KeyScriptFinished() {
    return gNext >= gScript.tokens.size();
}

uint64_t KeyScriptFinishedAt() {
    return gFinishedAt;
}

// KeysOfWord reads this form back into the same keystroke. Written as a number, a space, "#" or
// quote needs no special care in the script.
std::string KeystrokeToken(Keystroke key) {
    if (key.extended) {
        return "ext:" + std::to_string(key.code);
    }
    return "chr:" + std::to_string(key.code);
}
