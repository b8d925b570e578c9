// Key scripts, any bytes: parsed, and when they parse, delivered into the keyboard buffer as
// the game clock moves from 0 to its last millisecond in ever longer steps.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/run/keyscript.h"
#include "support/test_support.h"

namespace {

// The clock moves a millisecond at a time for this long, as a polling game moves it, then in
// steps of 2, 4, ... 2^30 ms and 2^30 at a time, up to the clock's last millisecond.
constexpr uint32_t kExactMs = 4096;
constexpr int kLongestStep = 30;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

int LinesOf(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Every token takes at least one byte of the script; times stay within the clock. Returns
// the earliest the script can be over.
uint64_t CheckParsed(const KeyScript& script, std::string_view text) {
    Check(script.tokens.size() <= text.size());
    uint64_t earliest = 0;
    for (const ScriptToken& token : script.tokens) {
        if (token.kind == ScriptToken::Kind::Wait) {
            earliest += token.value;
        } else if (token.kind == ScriptToken::Kind::At) {
            earliest = std::max<uint64_t>(earliest, token.value);
        } else if (token.kind == ScriptToken::Kind::Shot) {
            Check(token.value < script.shotFiles.size());
        }
        Check(earliest <= UINT32_MAX);
    }
    return earliest;
}

size_t KeysOf(const KeyScript& script) {
    return static_cast<size_t>(
        std::count_if(script.tokens.begin(), script.tokens.end(),
                      [](const ScriptToken& t) { return t.kind == ScriptToken::Kind::Key; }));
}

// Reads every key the buffer holds; no more keys come out than the script typed. Only the
// caller's delays move the clock: a poll that finds nothing is the last.
void ReadEveryKey(size_t typed, size_t& read) {
    while (GameClockMs() < UINT32_MAX && KeyAvailable()) {
        read += ReadKeyByte() == 0 ? 0 : 1;
        Check(read <= typed);
    }
}

// Delivers the script, reading the keyboard at clock 0 as a game does before it first waits,
// and again after each step; a script due within the exact steps is over by then, since
// every token is handled at the earliest moment it can be.
void Deliver(KeyScript script, uint64_t earliestEnd) {
    // A shot would write a file wherever the input names one.
    std::erase_if(script.tokens,
                  [](const ScriptToken& t) { return t.kind == ScriptToken::Kind::Shot; });
    const size_t typed = KeysOf(script);
    ResetPlatform();
    StartKeyScript(std::move(script));
    size_t read = 0;
    try {
        ReadEveryKey(typed, read);
        for (int step = 0; GameClockMs() < UINT32_MAX;) {
            const uint64_t left = UINT32_MAX - GameClockMs();
            if (GameClockMs() >= kExactMs) {
                step = std::min(step + 1, kLongestStep);
            }
            DelayMs(static_cast<int32_t>(std::min<uint64_t>(left, 1u << step)));
            if (GameClockMs() == kExactMs) {
                Check(earliestEnd > kExactMs || KeyScriptFinished());
            }
            ReadEveryKey(typed, read);
        }
    } catch (const ProgramHalt&) {
        // The run lingered past the end of its script, as a headless run does.
        Check(KeyScriptFinished());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpWorkspace(kVga256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyScript script;
    try {
        script = ParseKeyScript(text);
    } catch (const ScriptError& e) {
        Check(e.line >= 1 && e.line <= LinesOf(text));
        Check(!e.reason.empty());
        return 0;
    }
    const uint64_t earliestEnd = CheckParsed(script, text);
    Deliver(std::move(script), earliestEnd);
    return 0;
}
