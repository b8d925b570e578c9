// The ready log (--ready-log): a line "MS KEYS" each time the game, having read KEYS
// keystrokes, has found the keyboard empty for 100 ms of game clock. The window tests type each
// screen's keys only once its line is there; here a headless run plays the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr uint32_t kSettledMs = 100;

struct ReadyLine {
    uint32_t ms = 0;
    uint32_t keys = 0;
};

std::vector<ReadyLine> ReadReadyLog(const std::string& path) {
    std::vector<ReadyLine> lines;
    for (const std::string& line : ReadLines(path)) {
        ReadyLine ready;
        EXPECT_EQ(std::sscanf(line.c_str(), "%u %u", &ready.ms, &ready.keys), 2) << line;
        lines.push_back(ready);
    }
    return lines;
}

// The keys of one game, a screen's worth at a time: the title, play, the name entry (the name,
// then ENTER), the top ten and the question.
struct Screen {
    std::string keys;
    uint32_t keystrokes;
};
const Screen kScreens[] = {{"F2", 1}, {"ESC", 1}, {"\"AB\"", 2}, {"ENTER", 1}, {"x", 1}, {"Y", 1}};

// Plays the script headless with the ready log (a script of no keys too); the lines it wrote.
std::vector<ReadyLine> PlayWithReadyLog(const ScratchDir& dir, const std::string& script,
                                        RunResult& result) {
    result = RunPalvek(dir, {"--seed", "5", "--linger", "2000", "--ready-log", "ready.log", "V"},
                       "# the keys\n" + script);
    return ReadReadyLog(dir.File("ready.log"));
}

// Each screen's keys are typed a millisecond after the line that says the game waits: the
// earliest a program watching the log could type them. Every key must reach the screen it
// is meant for, the keys a screen swallows after its own included.
TEST(ReadyLog, KeysTypedAsEachLineAppearsReachTheirScreens) {
    std::string script;
    uint32_t typed = 0;
    uint32_t lastKeyAt = 0;
    for (const Screen& screen : kScreens) {
        ScratchDir dir;
        WriteFixtureData(dir.path());
        RunResult run;
        const std::vector<ReadyLine> lines = PlayWithReadyLog(dir, script, run);
        ASSERT_FALSE(lines.empty()) << "no line before " << screen.keys << ": " << run.err;
        const ReadyLine& last = lines.back();
        ASSERT_EQ(last.keys, typed)
            << "the game waits having read " << last.keys << " keys, not the " << typed
            << " typed, before " << screen.keys;
        EXPECT_GE(last.ms, lastKeyAt + kSettledMs) << "before " << screen.keys;
        lastKeyAt = last.ms + 1;
        script += "at " + std::to_string(lastKeyAt) + " " + screen.keys + "\n";
        typed += screen.keystrokes;
    }
    ScratchDir dir;
    WriteFixtureData(dir.path());
    RunResult run;
    const std::vector<ReadyLine> lines = PlayWithReadyLog(dir, script, run);
    EXPECT_EQ(run.exitCode, 0) << "Y on the question did not end the run: " << run.err;
    const std::vector<uint8_t> table = dir.Read("PALVEK.TOP");
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(std::string(table.begin(), table.begin() + 3),
              "\x02"
              "AB");
    // One line for every screen that waited, none for the Y that ended the run.
    std::vector<uint32_t> counts;
    for (const ReadyLine& line : lines) {
        counts.push_back(line.keys);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 2, 4, 5, 6})) << script;
}

// A key waiting in the buffer is read at once: the game never waits, and no line is written
// for a count the game did not wait at.
TEST(ReadyLog, KeysTypedAheadWriteNoLineOfTheirOwn) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    RunResult run;
    const std::vector<ReadyLine> lines =
        PlayWithReadyLog(dir, "F2 wait 1000 ESC \"AB\" ENTER", run);
    std::vector<uint32_t> counts;
    for (const ReadyLine& line : lines) {
        counts.push_back(line.keys);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 5})) << run.err;
}

}  // namespace
