/*
 * Runs the whole program once, quitting with F4, and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(Program, PlaysThroughTitleAndQuits) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    auto result = RunPalvek(dir, {"--screenshot", "end.png", "V"}, "F4");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}
