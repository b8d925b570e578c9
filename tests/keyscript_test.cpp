// Key scripts: every kind of token, the faults a script can hold, and when its keys arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/run/keyscript.h"
#include "support/test_support.h"

namespace {

// Checks a key script in two stages: what ParseKeyScript makes of its text, and how StartKeyScript
// hands the resulting keys to the keyboard as the game clock moves. The parsing tests are tables
// of texts, paired either with the keys they give or with the line and token of the ScriptError
// they raise. The delivery tests start a script on a freshly reset platform, move the clock with
// DelayMs and read what has arrived with Drain. Clock and keyboard are reached through free
// functions, so their state has to be reset between tests.
struct Key {
    bool extended;
    int code;
    bool operator==(const Key&) const = default;
};

// Checks with EXPECT_EQ, which reports a token of another kind but does not stop, so its key is
// still added and the caller's comparison may fail as well.
std::vector<Key> KeysOf(const KeyScript& script) {
    std::vector<Key> keys;
    for (const ScriptToken& token : script.tokens) {
        EXPECT_EQ(token.kind, ScriptToken::Kind::Key);
        keys.push_back({token.key.extended, token.key.code});
    }
    return keys;
}

// The name becomes part of the gtest name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct ParseCase {
    std::string name;
    std::string text;
    std::vector<Key> keys;
};

class KeyTokens : public testing::TestWithParam<ParseCase> {};

TEST_P(KeyTokens, ParseToTheirKeystrokes) {
    EXPECT_EQ(KeysOf(ParseKeyScript(GetParam().text)), GetParam().keys);
}

// F1 to F10 give the extended codes 59 to 68; with S- they run on from 84 to 93, with C- from 94
// to 103 and with A- from 104 to 113. C- with a letter gives the letter's place in the alphabet as
// a plain byte, so C-H is 8, the same as BS. Characters beyond ASCII come out as their code page
// 437 byte: \xC3\xA4 becomes 0x84.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, KeyTokens,
    testing::Values(
        // Some editors begin a UTF-8 file with a byte-order mark.
        ParseCase{"AfterAByteOrderMark", "\xEF\xBB\xBFx ESC", {{false, 'x'}, {false, 27}}},
        ParseCase{"PlainNames",
                  "ESC ENTER SPACE BS TAB",
                  {{false, 27}, {false, 13}, {false, 32}, {false, 8}, {false, 9}}},
        ParseCase{"NamesIgnoreCase",
                  "esc Enter sPaCe f1 Pgdn",
                  {{false, 27}, {false, 13}, {false, 32}, {true, 59}, {true, 81}}},
        ParseCase{"FunctionKeys",
                  "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10",
                  {{true, 59},
                   {true, 60},
                   {true, 61},
                   {true, 62},
                   {true, 63},
                   {true, 64},
                   {true, 65},
                   {true, 66},
                   {true, 67},
                   {true, 68}}},
        ParseCase{"CursorBlock",
                  "UP DOWN LEFT RIGHT INS DEL HOME END PGUP PGDN",
                  {{true, 72},
                   {true, 80},
                   {true, 75},
                   {true, 77},
                   {true, 82},
                   {true, 83},
                   {true, 71},
                   {true, 79},
                   {true, 73},
                   {true, 81}}},
        ParseCase{"FunctionKeysWithShiftCtrlAlt",
                  "S-F1 S-F10 C-F1 C-F10 A-F1 a-f10",
                  {{true, 84}, {true, 93}, {true, 94}, {true, 103}, {true, 104}, {true, 113}}},
        ParseCase{"CtrlAndAltLettersAndDigits",
                  "C-A C-z C-H C-M A-Q a-m A-1 A-0 S-a",
                  {{false, 1},
                   {false, 26},
                   {false, 8},
                   {false, 13},
                   {true, 16},
                   {true, 50},
                   {true, 120},
                   {true, 129},
                   {false, 'A'}}},
        ParseCase{"ShiftTabAndCtrlCursorBlock",
                  "S-TAB C-LEFT C-RIGHT C-UP C-DOWN C-HOME C-END C-PGUP C-PGDN C-ENTER C-BS",
                  {{true, 15},
                   {true, 115},
                   {true, 116},
                   {true, 141},
                   {true, 145},
                   {true, 119},
                   {true, 117},
                   {true, 132},
                   {true, 118},
                   {false, 10},
                   {false, 127}}},
        ParseCase{"ByteAndScanCodes",
                  "chr:0 chr:255 CHR:65 ext:1 EXT:133 ext:255",
                  {{false, 0}, {false, 255}, {false, 65}, {true, 1}, {true, 133}, {true, 255}}},
        ParseCase{"SingleCharactersKeepTheirCase",
                  "x + Y \xC3\xA4 \xC3\x9F \" 7",
                  {{false, 'x'},
                   {false, '+'},
                   {false, 'Y'},
                   {false, 0x84},
                   {false, 0xE1},
                   {false, '"'},
                   {false, '7'}}},
        ParseCase{"QuotedText",
                  "\"Ab+\xC3\xA4\xC3\x9C\"",
                  {{false, 'A'}, {false, 'b'}, {false, '+'}, {false, 0x84}, {false, 0x9A}}},
        ParseCase{"CommentsAndWhiteSpace",
                  "# F1 F2 in a comment\n\t x   # ESC\r\n\n  y\n#",
                  {{false, 'x'}, {false, 'y'}}},
        ParseCase{"Empty", " \n # nothing\n", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Five commands give four tokens, because the seed is kept in script.seed and not in the token
// list. A Shot token holds an index into shotFiles instead of the file name itself.
TEST(KeyScriptCommands, WaitAtShotAndSeedKeepTheirArguments) {
    const KeyScript script = ParseKeyScript("SEED 4294967295 Wait 500 AT 20 shot a.png x");
    ASSERT_TRUE(script.seed.has_value());
    EXPECT_EQ(*script.seed, 4294967295u);
    ASSERT_EQ(script.tokens.size(), 4u);
    EXPECT_EQ(script.tokens[0].kind, ScriptToken::Kind::Wait);
    EXPECT_EQ(script.tokens[0].value, 500u);
    EXPECT_EQ(script.tokens[1].kind, ScriptToken::Kind::At);
    EXPECT_EQ(script.tokens[1].value, 20u);
    EXPECT_EQ(script.tokens[2].kind, ScriptToken::Kind::Shot);
    EXPECT_EQ(script.shotFiles.at(script.tokens[2].value), "a.png");
    EXPECT_EQ(script.tokens[3].kind, ScriptToken::Kind::Key);
}

TEST(KeyScriptCommands, TimesUpToTheClocksLastMillisecondAreAccepted) {
    // A wait counts from the earliest its token can be handled: after "at 100", 100.
    const KeyScript script = ParseKeyScript("at 100 wait 4294967195 x at 4294967295 y");
    // The tokens are at, wait, x, at and y. 100 + 4294967195 is 4294967295, so the wait ends
    // exactly on the largest 32-bit reading, and the second at asks for that same reading.
    ASSERT_EQ(script.tokens.size(), 5u);
    EXPECT_EQ(script.tokens[1].value, 4294967195u);
    EXPECT_EQ(script.tokens[3].value, 4294967295u);
}

// A wait before the seed is allowed because it gives no key; the same seed after a key is the
// fault SeedAfterAKey below.
TEST(KeyScriptCommands, SeedMayFollowWaitsButNoKey) {
    EXPECT_EQ(ParseKeyScript("wait 5 seed 9 x").seed, 9u);
    EXPECT_FALSE(ParseKeyScript("x").seed.has_value());
}

// The line counts from 1, and the token is the piece of text that the error must blame, spelled as
// in the script.
struct FaultCase {
    std::string name;
    std::string text;
    int line;
    std::string token;
};

class KeyScriptFaults : public testing::TestWithParam<FaultCase> {};

// FAIL returns from the test when nothing is thrown. An exception of another type is not caught
// here, so gtest reports it as a failure.
TEST_P(KeyScriptFaults, NameTheirLineAndToken) {
    try {
        ParseKeyScript(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, GetParam().line);
        EXPECT_EQ(e.token, GetParam().token);
        EXPECT_FALSE(e.reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeyScriptFaults,
    testing::Values(FaultCase{"UnknownWord", "x\n# comment\n  bogus y", 3, "bogus"},
                    FaultCase{"ByteTooLarge", "F2\nchr:256", 2, "chr:256"},
                    FaultCase{"ScanCodeNotANumber", "ext:x", 1, "ext:x"},
                    FaultCase{"ByteMissing", "chr:", 1, "chr:"},
                    FaultCase{"WaitAtTheEnd", "x\n\nwait", 3, "wait"},
                    FaultCase{"WaitWithoutNumber", "wait ESC", 1, "ESC"},
                    FaultCase{"AtNegative", "at -5", 1, "-5"},
                    FaultCase{"WaitTooLarge", "wait 4294967296", 1, "4294967296"},
                    FaultCase{"SeedAfterAKey", "x\nseed 5", 2, "seed"},
                    FaultCase{"ShotWithoutFile", "shot", 1, "shot"},
                    FaultCase{"CharacterWithoutCp437Byte", "a \xE2\x82\xAC", 1, "\xE2\x82\xAC"},
                    FaultCase{"QuotedCharacterWithoutCp437Byte", "\"a\xE2\x82\xAC\"", 1,
                              "\"a\xE2\x82\xAC\""},
                    FaultCase{"NoEleventhFunctionKey", "F11", 1, "F11"},
                    FaultCase{"TwoCharacters", "xy", 1, "xy"},
                    FaultCase{"ByteOrderMarkAfterTheStart", "x\n\xEF\xBB\xBF", 2, "\xEF\xBB\xBF"},
                    FaultCase{"AltEscMadeNoKeystroke", "A-ESC", 1, "A-ESC"},
                    FaultCase{"CtrlDigitMadeNoKeystroke", "C-1", 1, "C-1"},
                    FaultCase{"UnknownShiftKey", "X-F1", 1, "X-F1"},
                    FaultCase{"BrokenUtf8", "\xC3", 1, "\xC3"},
                    FaultCase{"OverlongSlash", "x\n\xC0\xAF", 2, "\xC0\xAF"},
                    FaultCase{"OverlongQuoteInAText", "\"a\xC0\xA2\"", 1, "\"a\xC0\xA2\""},
                    FaultCase{"OverlongOfThreeBytes", "\xE0\x80\xAF", 1, "\xE0\x80\xAF"},
                    FaultCase{"Surrogate", "\xED\xA0\x80", 1, "\xED\xA0\x80"},
                    FaultCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", 1, "\xF4\x90\x80\x80"},
                    FaultCase{"NotUtf8InAComment", "x\n\n# caf\xE9\n", 3, "caf\xE9"},
                    FaultCase{"WaitPastTheClock", "at 4294967295\nwait 1", 2, "1"},
                    FaultCase{"WaitsAddingUpPastTheClock", "wait 4294967295 x wait 1", 1, "1"},
                    FaultCase{"ShotOverTheTable", "shot ./Palvek.Top", 1, "./Palvek.Top"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Reads every byte waiting in the keyboard buffer without letting the clock move.
std::vector<int> Drain() {
    std::vector<int> bytes;
    // An extended key is read as two bytes, 0 and then its code, so F2 drains as 0, 60.
    while (KeyAvailable()) {
        bytes.push_back(ReadKeyByte());
    }
    return bytes;
}

// Resetting before each test makes the clock start at 0, which the absolute times below rely on;
// resetting afterwards keeps unread keys or a half-run script from reaching the next test.
class ScriptDelivery : public testing::Test {
  protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
    void Start(const std::string& text) { StartKeyScript(ParseKeyScript(text)); }
};

TEST_F(ScriptDelivery, WaitHoldsTheNextKeyUntilItsTime) {
    Start("F2 wait 500 SPACE");
    // F2 is there before the clock has moved at all. It is handled at 0, so SPACE is due at 500:
    // still absent at 499, there one millisecond later.
    EXPECT_EQ(Drain(), (std::vector<int>{0, 60}));
    DelayMs(499);
    EXPECT_EQ(Drain(), std::vector<int>{});
    DelayMs(1);
    EXPECT_EQ(Drain(), std::vector<int>{' '});
    EXPECT_TRUE(KeyScriptFinished());
    EXPECT_EQ(KeyScriptFinishedAt(), 500u);
}

TEST_F(ScriptDelivery, WaitCountsFromWhenThePreviousTokenWasHandled) {
    Start("a wait 100 b wait 100 c");
    EXPECT_EQ(Drain(), std::vector<int>{'a'});
    DelayMs(150);  // b arrives late, at 150, so c is due at 250
    EXPECT_EQ(Drain(), std::vector<int>{'b'});
    // 150 + 99 is 249, one short of 250. Had the wait counted from 100, when b was due, c would
    // have come at 200 and this Drain would find it.
    DelayMs(99);
    EXPECT_EQ(Drain(), std::vector<int>{});
    DelayMs(1);
    EXPECT_EQ(Drain(), std::vector<int>{'c'});
}

// Tokens keep their order, so b cannot overtake a although its time is earlier. When a arrives at
// 300, the reading 100 is already past and b follows at once.
TEST_F(ScriptDelivery, AtWaitsForTheClockReading) {
    Start("at 300 a at 100 b at 400 c");
    DelayMs(299);
    EXPECT_EQ(Drain(), std::vector<int>{});
    DelayMs(1);
    EXPECT_EQ(Drain(), (std::vector<int>{'a', 'b'}));
    DelayMs(100);
    EXPECT_EQ(Drain(), std::vector<int>{'c'});
}

// Nothing polls the keyboard here: DelayMs alone must carry the script to its end, and the
// finishing time is the moment x was handed over.
TEST_F(ScriptDelivery, IsReadOnWhenTheClockMovesWithoutAPoll) {
    Start("wait 10 x");
    DelayMs(10);
    EXPECT_TRUE(KeyScriptFinished());
    EXPECT_EQ(KeyScriptFinishedAt(), 10u);
}

// The text has 20 letters but the buffer takes 15, a to o. The letters p to t are lost, not held
// back, as the later Drain finds only z.
TEST_F(ScriptDelivery, KeysThatFindTheBufferFullAreDropped) {
    Start("\"abcdefghijklmnopqrst\" wait 5 z");
    std::string read;
    for (int byte : Drain()) {
        read += static_cast<char>(byte);
    }
    EXPECT_EQ(read, "abcdefghijklmno");
    DelayMs(5);
    EXPECT_EQ(Drain(), std::vector<int>{'z'});
}

}  // namespace
