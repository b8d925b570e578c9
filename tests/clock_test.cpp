// The game clock: what advances it, by how much, and what leaves it alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/machine/speaker.h"
#include "platform/machine/video.h"
#include "platform/run/keyscript.h"
#include "support/test_support.h"

namespace {

enum class Call { Delay, Poll, Tone, Off, Random, Draw };

// The meaning of n depends on the call: milliseconds for Delay, the frequency for Tone, the limit
// for Random. Poll, Off and Draw ignore it.
struct Step {
    Call call;
    int32_t n = 0;
};

void Perform(const Step& step) {
    switch (step.call) {
        case Call::Delay:
            DelayMs(step.n);
            break;
        case Call::Poll:
            // The sequences run with no key pushed or scripted, so each poll must come back empty.
            // The chain of polls that costs time depends on that.
            EXPECT_FALSE(KeyAvailable());
            break;
        case Call::Tone:
            SpeakerTone(step.n);
            break;
        case Call::Off:
            SpeakerOff();
            break;
        case Call::Random:
            // The number drawn does not matter here, only what the call does to the chain of
            // polls.
            RandomBelow(step.n);
            break;
        case Call::Draw:
            // Needs a graphics mode, which SetUp opens.
            Line(1, 1, 2, 2);
            break;
    }
}

struct ClockCase {
    std::string name;
    std::vector<Step> steps;
    uint32_t expectedMs;
};

const Step kPoll = {Call::Poll};

class GameClockRules : public testing::TestWithParam<ClockCase> {
  protected:
    void SetUp() override {
        ResetPlatform();
        int16_t driver = kCga;
        int16_t mode = 0;
        InitGraph(driver, mode, "");
        // Comes last, so that each sequence starts from 0 whatever the set-up did to the clock.
        ResetGameClock();
    }
    void TearDown() override { ResetPlatform(); }
};

TEST_P(GameClockRules, AdvancesExactlyAsTheRulesSay) {
    for (const Step& step : GetParam().steps) {
        Perform(step);
    }
    EXPECT_EQ(GameClockMs(), GetParam().expectedMs);
}

// The first empty poll is free and each one directly after another costs 1 ms, so five cost 4. A
// delay of 0 takes no time but still breaks the chain: the row with delays of 3 and 0 gives 3 and
// not 4. In the last row three polls cost 2, the tone breaks the chain, and two more cost 1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GameClockRules,
    testing::Values(
        ClockCase{"DelaysAddUp", {{Call::Delay, 7}, {Call::Delay, 13}, {Call::Delay, 1}}, 21},
        ClockCase{"ZeroAndNegativeDelaysCostNothing",
                  {{Call::Delay, 0}, {Call::Delay, -5}, {Call::Delay, INT32_MIN}},
                  0},
        ClockCase{"SinglePollIsFree", {kPoll}, 0},
        ClockCase{"EachPollAfterAnEmptyPollCostsOneMs", {kPoll, kPoll, kPoll, kPoll, kPoll}, 4},
        ClockCase{"DelayBetweenPollsResetsTheChain",
                  {kPoll, {Call::Delay, 3}, kPoll, {Call::Delay, 0}, kPoll},
                  3},
        ClockCase{"SpeakerCallsResetTheChain",
                  {kPoll, {Call::Tone, 100}, kPoll, {Call::Off}, kPoll, {Call::Tone, 5}, kPoll},
                  0},
        ClockCase{"RandomResetsTheChain", {kPoll, {Call::Random, 6}, kPoll}, 0},
        ClockCase{"DrawingResetsTheChainAndTakesNoTime",
                  {kPoll, {Call::Draw}, kPoll, {Call::Draw}, {Call::Draw}},
                  0},
        ClockCase{"ChainRestartsAfterAnInterruption",
                  {kPoll, kPoll, kPoll, {Call::Tone, 100}, kPoll, kPoll},
                  3}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

class GameClock : public testing::Test {
  protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(GameClock, PollsThatFindAKeyCostNothing) {
    PushKeystroke({false, 'a'});
    // Asking does not take the key from the queue, so all five polls find the same one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(KeyAvailable());
    }
    EXPECT_EQ(ReadKeyByte(), 'a');
    EXPECT_FALSE(KeyAvailable());  // follows ReadKeyByte, so it is free
    EXPECT_EQ(GameClockMs(), 0u);
    // This poll directly follows an empty one, so it costs the first millisecond.
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(GameClockMs(), 1u);
}

TEST_F(GameClock, ReadKeyByteWaitsOneMsPerCheckUntilTheKeyArrives) {
    // A wait counts from the key before it, while at names a time on the game clock. So y comes at
    // 120 ms and not at 157.
    StartKeyScript(ParseKeyScript("wait 37 x at 120 y"));
    EXPECT_EQ(ReadKeyByte(), 'x');
    EXPECT_EQ(GameClockMs(), 37u);
    EXPECT_EQ(ReadKeyByte(), 'y');
    EXPECT_EQ(GameClockMs(), 120u);
}

TEST_F(GameClock, ReadKeyByteWithAKeyWaitingTakesNoTime) {
    // An extended key is read as two bytes, 0 and then its scan code. Neither read may move the
    // clock.
    PushKeystroke({true, 72});
    EXPECT_EQ(ReadKeyByte(), 0);
    EXPECT_EQ(ReadKeyByte(), 72);
    EXPECT_EQ(GameClockMs(), 0u);
}

TEST_F(GameClock, ATightPollLoopMeetsAScriptedKeyOnTime) {
    StartKeyScript(ParseKeyScript("wait 250 z"));
    int polls = 0;
    while (!KeyAvailable()) {
        ++polls;
    }
    EXPECT_EQ(GameClockMs(), 250u);
    // Each empty poll adds at most 1 ms, so the loop cannot reach 250 ms in fewer polls.
    EXPECT_GE(polls, 250);
    EXPECT_EQ(ReadKeyByte(), 'z');
}

// The game clock never wraps: a window open for 50 days, or a run that lingers past 2^32 ms,
// goes on counting, and everything that hears the clock (the speaker, the key script, the end
// of a lingering run) hears it go forward. Two of the longest waits the game can ask for reach
// the 32 bits' last millisecond.
constexpr uint64_t kTwoLongestWaits = 2 * uint64_t{INT32_MAX};

// Two waits of 2147483647 ms bring the clock to 4294967294, one short of the last 32-bit value.
// The next 10 ms cross it, and a 32-bit clock would then show 8. SpeakerOff reaches the listener
// as frequency 0.
TEST_F(GameClock, CountsOnPastTheLastMillisecondOf32Bits) {
    SpeakerListener speaker;
    DelayMs(INT32_MAX);
    DelayMs(INT32_MAX);
    SpeakerTone(440);
    DelayMs(10);
    SpeakerOff();
    EXPECT_EQ(GameClockMs(), kTwoLongestWaits + 10);
    EXPECT_EQ(speaker.calls,
              (std::vector<SpeakerCall>{{kTwoLongestWaits, 440}, {kTwoLongestWaits + 10, 0}}));
}

// The key is due at 4294967290 but is handled at 4294967294, when the second long wait is over,
// and the 10000 ms of linger count from there. The wait of 9999 ms must still return, and the 1 ms
// after it ends the run at 4294977294.
TEST_F(GameClock, ALingerPastTheLastMillisecondOf32BitsEndsOnTime) {
    const HeadlessRun run(10000);
    StartKeyScript(ParseKeyScript("at 4294967290 x"));
    DelayMs(INT32_MAX);
    DelayMs(INT32_MAX);  // the script's last token is handled here
    DelayMs(9999);
    // The capture starts only now, so the text compared holds just what the last wait prints.
    testing::internal::CaptureStderr();
    EXPECT_THROW(DelayMs(1), ProgramHalt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "palvek: the key script ended at 4294967294 ms and the program was still running "
              "at 4294977294 ms; run ended\n");
}

TEST_F(GameClock, DrawingInEveryModeTakesNoTime) {
    BiosSetVideoMode(kBiosModeVga256);
    const uint8_t dac[3] = {63, 0, 0};
    BiosSetDacBlock(0, 1, dac);
    // Writes a pixel straight into video memory, so this way of drawing is covered along with the
    // calls in the loop below.
    VgaVideoMemory()[0] = 1;
    for (DisplayKind kind : {kCga, kEga}) {
        int16_t driver = kind;
        int16_t mode = 0;
        InitGraph(driver, mode, "");
        SetFillStyle(SolidFill, 2);
        Bar(0, 0, GetMaxX(), GetMaxY());
        Line(0, 0, 100, 100);
        OutTextXY(10, 10, "PALVEK");
        ClearDevice();
    }
    TextMode80();
    EXPECT_EQ(GameClockMs(), 0u);
}

}  // namespace
