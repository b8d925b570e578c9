// Many seeded games played by random keys: whatever the player does, the row values, the
// row total and the score stay consistent with the board, and the board holds only bricks
// that can stay there.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "base/state.h"
#include "support/test_support.h"

namespace {

constexpr int kGames = 40;

TEST(PlayProperty, RandomGamesKeepTheScoreConsistentWithTheBoard) {
    GameFixture fixture(kVga256);
    long bricks = 0;
    long checks = 0;
    int fullColumnEnds = 0;
    int32_t bestScore = 0;
    for (uint32_t seed = 1; seed <= kGames; ++seed) {
        const RandomGame game = PlayRandomGame(seed);
        EXPECT_TRUE(game.ended) << "game " << seed << " never ended";
        EXPECT_EQ(game.fault, "") << "game " << seed << " at brick " << game.faultAtBrick;
        bricks += brickTotal;
        checks += game.checks;
        fullColumnEnds += gameOverFlag;
        bestScore = std::max(bestScore, score);
    }
    EXPECT_GT(bricks, kGames * 20) << "the games were played";
    std::cout << kGames << " games, " << bricks << " bricks, " << checks << " checks, "
              << fullColumnEnds << " ended by a full column, best score " << bestScore << "\n";
}

}  // namespace
