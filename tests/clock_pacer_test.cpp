// The wall clock kept in step with the game clock by the window and the page.
#include <gtest/gtest.h>

#include "platform/realtime/clock_pacer.h"

namespace {

using Clock = ClockPacer::Clock;
using std::chrono::milliseconds;

const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(1);

Clock::time_point At(int ms) {
    return kStart + milliseconds(ms);
}

TEST(ClockPacer, AWaitEndsWhenTheWallClockReachesTheGameClock) {
    ClockPacer pacer(kStart);
    const ClockPacer::Wait wait = pacer.Start(150, At(3));
    EXPECT_EQ(wait.due, At(150));
    EXPECT_EQ(wait.target, At(150));
}

// The game clock is 64 bits wide: 60 days after the start the wall clock is 60 days on.
TEST(ClockPacer, KeepsPaceBeyondTheLastMillisecondOf32Bits) {
    ClockPacer pacer(kStart);
    constexpr uint64_t kSixtyDaysMs = uint64_t{60} * 24 * 3600 * 1000;
    EXPECT_EQ(pacer.TimeOf(kSixtyDaysMs), kStart + std::chrono::hours(60 * 24));
}

TEST(ClockPacer, AWallClockUpTo100MsBehindCatchesUpAndAStallMovesTheMark) {
    struct LagCase {
        int wallMs;  // where the wall clock stands when the game clock reaches 500
        int dueMs;   // where that wait is due
        int markMs;  // where the game clock's 0 stands afterwards
    };
    const LagCase cases[] = {
        {560, 500, 0},
        {600, 500, 0},
        {601, 601, 101},
        {2500, 2500, 2000},
    };
    for (const LagCase& c : cases) {
        ClockPacer pacer(kStart);
        const ClockPacer::Wait wait = pacer.Start(500, At(c.wallMs));
        EXPECT_EQ(wait.due, At(c.dueMs)) << c.wallMs;
        EXPECT_EQ(pacer.TimeOf(0), At(c.markMs)) << c.wallMs;
    }
}

TEST(ClockPacer, OneMillisecondStepsAreCaughtUpWithOnceARefreshAndTenTimesASecondWhenQuiet) {
    ClockPacer pacer(kStart);
    pacer.Start(500, At(500));  // a wait of the game's own is something happening
    ClockPacer::Wait step = pacer.Start(501, At(501));
    EXPECT_EQ(step.due, At(501));
    EXPECT_EQ(step.target, At(512));
    EXPECT_EQ(pacer.Start(502, At(512)).target, At(512));
    // More than a second later, with nothing happening, the batches are 96 ms.
    for (uint32_t ms = 503; ms <= 1600; ++ms) {
        step = pacer.Start(ms, At(static_cast<int>(ms)));
    }
    EXPECT_EQ(step.target, At(1632));
    // A key, a picture or a sound makes the batches short again.
    pacer.NoteActivity(At(1601));
    EXPECT_EQ(pacer.Start(1601, At(1601)).target, At(1616));
}

TEST(ClockPacer, AKeyThatEndsAWaitLateMovesTheMarkByTheDelay) {
    ClockPacer pacer(kStart);
    pacer.Start(40, At(40));
    pacer.MoveMark(milliseconds(7));
    EXPECT_EQ(pacer.TimeOf(40), At(47));
    EXPECT_EQ(pacer.Start(41, At(48)).due, At(48));
}

}  // namespace
