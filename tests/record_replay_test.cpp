// Recording a headless game and playing the record back: the same game, key for key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// A whole game: start it, drop two bricks, end it, enter a name, leave the top ten, quit.
const char* const kWholeGame =
    "F2 wait 300 SPACE wait 700 SPACE wait 1500 LEFT wait 200 SPACE wait 2000 ESC wait 500 "
    "\"AB\" ENTER wait 500 x wait 500 Y";

// What a run left behind, held as bytes so that two runs can be compared after Play has returned
// and its directory is out of scope.
struct PlayedGame {
    RunResult result;
    std::vector<uint8_t> screenshot;
    std::vector<uint8_t> soundLog;
    std::vector<uint8_t> record;
};

// Plays a script in a fresh directory with the fixture data, recording it.
PlayedGame Play(const std::string& script, const std::vector<std::string>& extra) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    std::vector<std::string> args = {"--record", "rec.txt",     "--screenshot",
                                     "s.png",    "--sound-log", "s.log"};
    // The extra arguments come last, which lets a case add a display letter or a seed after the
    // outputs.
    args.insert(args.end(), extra.begin(), extra.end());
    PlayedGame run;
    run.result = RunPalvek(dir, args, script);
    run.screenshot = dir.Read("s.png");
    run.soundLog = dir.Read("s.log");
    run.record = dir.Read("rec.txt");
    return run;
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class RecordReplay : public testing::TestWithParam<std::string> {};

TEST_P(RecordReplay, ReplayGivesTheSameScreenSoundAndRecord) {
    // No seed is passed here or to the replay, so the replay can match only if it takes the seed
    // from the record.
    const PlayedGame original = Play(kWholeGame, {GetParam()});
    ASSERT_EQ(original.result.exitCode, 0) << original.result.err;
    ASSERT_FALSE(original.screenshot.empty());
    // Two empty files would compare equal below, so the original must first be shown to have
    // produced a picture and some sound.
    ASSERT_GT(original.soundLog.size(), 100u);
    const PlayedGame replay = Play(Text(original.record), {GetParam()});
    ASSERT_EQ(replay.result.exitCode, 0) << replay.result.err;
    // Comparing inside EXPECT_TRUE keeps the bytes of the picture out of the report on failure;
    // the records below are text and are shown.
    EXPECT_TRUE(replay.screenshot == original.screenshot);
    EXPECT_TRUE(replay.soundLog == original.soundLog);
    EXPECT_EQ(Text(replay.record), Text(original.record));
}

INSTANTIATE_TEST_SUITE_P(Displays, RecordReplay, testing::Values("v", "c", "e"),
                         [](const auto& info) { return DisplayNameOfLetter(info.param[0]); });

TEST(Record, ReplayWithAnotherSeedPlaysAnotherGame) {
    const PlayedGame original = Play(kWholeGame, {"--seed", "11"});
    // The record carries "seed 11", but a seed on the command line wins over one in the script, so
    // the same keys meet other bricks and the sound differs.
    const PlayedGame other = Play(Text(original.record), {"--seed", "12"});
    EXPECT_FALSE(other.soundLog == original.soundLog);
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A record line: "at MS chr:N" or "at MS ext:N".
bool ParseRecordLine(const std::string& line, long& ms) {
    // The search starts after "at ", so "at 1234 chr:70" splits into the clock "1234" and the key
    // "chr:70". In a line shorter than that it finds nothing and the line is refused.
    const size_t blank = line.find(' ', 3);
    if (!line.starts_with("at ") || blank == std::string::npos) {
        return false;
    }
    const std::string clock = line.substr(3, blank - 3);
    const std::string key = line.substr(blank + 1);
    // The prefix is tested first, so the key has at least four characters when substr(4) is
    // reached. A bare "chr:" leaves an empty text, which is refused.
    if (!AllDigits(clock) || !(key.starts_with("chr:") || key.starts_with("ext:")) ||
        !AllDigits(key.substr(4))) {
        return false;
    }
    ms = std::stol(clock);
    return true;
}

TEST(Record, HoldsTheSeedThenEveryKeyWithItsTime) {
    const PlayedGame run = Play(kWholeGame, {"--seed", "5"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    std::vector<std::string> lines;
    const std::string text = Text(run.record);
    long previous = 0;
    int keys = 0;
    bool seedFirst = false;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The seed is accepted before the first key only. A seed line further down goes on to
        // ParseRecordLine and fails there.
        if (keys == 0 && line == "seed 5") {
            seedFirst = true;
            continue;
        }
        long ms = 0;
        ASSERT_TRUE(ParseRecordLine(line, ms)) << line;
        EXPECT_GE(ms, previous);
        previous = ms;
        ++keys;
    }
    EXPECT_TRUE(seedFirst) << text;
    // F2, SPACE twice, LEFT, SPACE, ESC, A, B, ENTER, x and Y make 11.
    EXPECT_EQ(keys, 11);  // every keystroke of the script, an extended key as one
}

struct SeedCase {
    std::string script;
    std::vector<std::string> args;
    std::string seedLine;
};

class RecordedSeed : public testing::TestWithParam<SeedCase> {};

TEST_P(RecordedSeed, IsTheSeedThatWasUsed) {
    const PlayedGame run = Play(GetParam().script, GetParam().args);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    // The newlines on both sides demand a whole line, so "seed 5" is not found within "seed 55".
    EXPECT_NE(Text(run.record).find("\n" + GetParam().seedLine + "\n"), std::string::npos)
        << Text(run.record);
}

// The second case has both seeds, and the option must win. The last is the largest 32-bit number,
// one below the value refused as a usage error.
INSTANTIATE_TEST_SUITE_P(Precedence, RecordedSeed,
                         testing::Values(SeedCase{"seed 7 F4", {}, "seed 7"},
                                         SeedCase{"seed 7 F4", {"--seed", "5"}, "seed 5"},
                                         SeedCase{
                                             "F4", {"--seed", "4294967295"}, "seed 4294967295"}),
                         [](const auto& info) { return NameOfWords(info.param.seedLine); });

TEST(Record, KeysDroppedFromAFullBufferAreNotRecorded) {
    // F2 and 19 letters are 20 keystrokes with no wait between them, so they arrive at time 0
    // before the game can read any. The buffer takes 15 and the last 5 are lost.
    const PlayedGame run = Play("F2 \"abcdefghijklmnopqrs\"", {"--linger", "0"});
    EXPECT_EQ(run.result.exitCode, 125);
    const std::string text = Text(run.record);
    int keys = 0;
    // The blank after the 0 keeps times such as "at 100 " from being counted.
    for (size_t at = text.find("at 0 "); at != std::string::npos; at = text.find("at 0 ", at + 1)) {
        ++keys;
    }
    EXPECT_EQ(keys, 15) << text;
}

}  // namespace
