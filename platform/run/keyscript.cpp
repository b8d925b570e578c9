#include "platform/run/keyscript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/machine/bios_keys.h"
#include "platform/machine/clock.h"
#include "platform/run/cp437.h"
#include "platform/run/screenshot.h"

namespace {

// Key names with a shift key held: "S-F1", "C-A", "A-X", "C-LEFT" ...
struct ShiftPrefix {
    std::string_view prefix;
    ShiftState state;
};
constexpr ShiftPrefix kShiftPrefixes[] = {
    {"s-", ShiftState::Shift},
    {"c-", ShiftState::Ctrl},
    {"a-", ShiftState::Alt},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<uint32_t> ParseNumber(const std::string& s, uint32_t max) {
    uint64_t value = 0;
    const auto* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end || value > max) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

struct RawToken {
    int line;
    std::string text;
};

// Splits the script at white space, dropping comments.
std::vector<RawToken> SplitTokens(const std::string& text) {
    std::vector<RawToken> out;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else {
            size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            out.push_back({line, text.substr(start, i - start)});
        }
    }
    return out;
}

// A key by its name, alone or with a shift key held. A name of one character is that
// character's own key, not a name.
std::optional<Keystroke> NamedKeystroke(std::string_view lower) {
    for (const ShiftPrefix& shift : kShiftPrefixes) {
        if (lower.size() > shift.prefix.size() && lower.starts_with(shift.prefix)) {
            return BiosKey(lower.substr(shift.prefix.size()), shift.state).ToKeystroke();
        }
    }
    if (lower.size() < 2) {
        return std::nullopt;
    }
    return BiosKey(lower, ShiftState::None).ToKeystroke();
}

// The plain keystrokes of a text, one per character; none when a character has no byte.
std::optional<std::vector<Keystroke>> CharacterKeystrokes(const std::string& text) {
    std::u32string chars;
    if (!DecodeUtf8(text, chars)) {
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

struct ScriptParser {
    KeyScript script;
    bool keySeen = false;

    [[noreturn]] static void Fail(const RawToken& t, const std::string& reason) {
        throw ScriptError{t.line, t.text, reason};
    }

    void AddKey(Keystroke key) {
        script.tokens.push_back({ScriptToken::Kind::Key, key, 0, {}});
        keySeen = true;
    }

    uint32_t NumberArgument(const RawToken& keyword, const RawToken* arg, uint32_t max) {
        if (arg == nullptr) {
            Fail(keyword, "needs a number after it");
        }
        auto value = ParseNumber(arg->text, max);
        if (!value) {
            Fail(*arg, "is not a valid number");
        }
        return *value;
    }

    // Handles one token and returns how many raw tokens it used.
    size_t Handle(const RawToken& t, const RawToken* next) {
        const std::string lower = Lower(t.text);
        if (lower == "wait" || lower == "at") {
            const auto kind = lower == "wait" ? ScriptToken::Kind::Wait : ScriptToken::Kind::At;
            script.tokens.push_back({kind, {}, NumberArgument(t, next, UINT32_MAX), {}});
            return 2;
        }
        if (lower == "seed") {
            const uint32_t seed = NumberArgument(t, next, UINT32_MAX);
            if (keySeen) {
                Fail(t, "may only come before the first key");
            }
            script.seed = seed;
            return 2;
        }
        if (lower == "shot") {
            if (next == nullptr) {
                Fail(t, "needs a file name after it");
            }
            script.tokens.push_back({ScriptToken::Kind::Shot, {}, 0, next->text});
            return 2;
        }
        if (auto named = NamedKeystroke(lower)) {
            AddKey(*named);
            return 1;
        }
        if (lower.starts_with("chr:") || lower.starts_with("ext:")) {
            auto code = ParseNumber(lower.substr(4), UINT8_MAX);
            if (!code) {
                Fail(t, "needs a byte 0 to 255 after the colon");
            }
            AddKey({lower[0] == 'e', static_cast<uint8_t>(*code)});
            return 1;
        }
        if (t.text.size() >= 2 && t.text.front() == '"' && t.text.back() == '"') {
            const std::string inner = t.text.substr(1, t.text.size() - 2);
            auto keys = CharacterKeystrokes(inner);
            if (!keys || inner.find('"') != std::string::npos) {
                Fail(t, "holds a character that code page 437 lacks");
            }
            for (auto key : *keys) {
                AddKey(key);
            }
            return 1;
        }
        auto keys = CharacterKeystrokes(t.text);
        if (keys && keys->size() == 1) {
            AddKey(keys->front());
            return 1;
        }
        Fail(t, "is not a key, a key name or a command");
    }
};

KeyScript gScript;
size_t gNext = 0;
uint32_t gPreviousHandledAt = 0;
uint32_t gFinishedAt = 0;

}  // namespace

KeyScript ParseKeyScript(const std::string& text) {
    const auto raw = SplitTokens(text);
    ScriptParser parser;
    size_t i = 0;
    while (i < raw.size()) {
        const RawToken* next = i + 1 < raw.size() ? &raw[i + 1] : nullptr;
        i += parser.Handle(raw[i], next);
    }
    return parser.script;
}

void StartKeyScript(KeyScript script) {
    gScript = std::move(script);
    gNext = 0;
    gPreviousHandledAt = 0;
    gFinishedAt = 0;
}

void ReadKeyScriptOn() {
    const uint32_t now = GameClockMs();
    while (gNext < gScript.tokens.size()) {
        const ScriptToken& token = gScript.tokens[gNext];
        switch (token.kind) {
            case ScriptToken::Kind::Wait:
                if (now - gPreviousHandledAt < token.ms) {
                    return;
                }
                break;
            case ScriptToken::Kind::At:
                if (now < token.ms) {
                    return;
                }
                break;
            case ScriptToken::Kind::Key:
                PushKeystroke(token.key);
                break;
            case ScriptToken::Kind::Shot:
                WriteScreenshot(token.file, VisibleScreen());
                break;
        }
        gPreviousHandledAt = now;
        ++gNext;
        if (gNext == gScript.tokens.size()) {
            gFinishedAt = now;
        }
    }
}

bool KeyScriptFinished() {
    return gNext >= gScript.tokens.size();
}

uint32_t KeyScriptFinishedAt() {
    return gFinishedAt;
}

std::string KeystrokeToken(Keystroke key) {
    if (key.extended) {
        return "ext:" + std::to_string(key.code);
    }
    return "chr:" + std::to_string(key.code);
}
