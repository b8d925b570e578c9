// Random play, many seeded games in each set-up: every key of play, the pause, the options
// page with its palette changes, names with umlauts and names too long for the table.
// Throughout every game the scores must add up and the well must hold only bricks that stay,
// and every game must end. PALVEK_SOAK_GAMES sets the games per set-up (a longer soak is the
// same test with more).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

#include "base/state.h"
#include "display/playfield.h"
#include "files/highscores.h"
#include "files/images.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/random.h"
#include "screens/options_screen.h"
#include "screens/popup.h"
#include "screens/top_ten.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

constexpr int kDefaultGamesPerSetUp = 300;
constexpr int kLongestName = 25;
// Random keys drop most bricks at once, so a game lasts for dozens of them: fewer on average
// means the games were not really played.
constexpr long kFewestBricksPerGame = 20;

int GamesPerSetUp() {
    const char* text = std::getenv("PALVEK_SOAK_GAMES");
    return text != nullptr ? std::atoi(text) : kDefaultGamesPerSetUp;
}

std::string Chr(uint8_t byte) {
    return "chr:" + std::to_string(byte) + " ";
}

// A random name typed with corrections; expected is what the table must keep of it.
std::string NameScript(std::mt19937& rng, std::string& expected) {
    const size_t characters = std::strlen(nameCharacters);
    std::uniform_int_distribution<size_t> pick(0, characters - 1);
    std::uniform_int_distribution<int> length(0, kLongestName);
    std::bernoulli_distribution correct(0.1);
    std::string typed;
    std::string script;
    for (int i = length(rng); i > 0; --i) {
        if (correct(rng)) {
            script += "wait 5 BS ";
            if (!typed.empty()) {
                typed.pop_back();
            }
        }
        const auto c = static_cast<uint8_t>(nameCharacters[pick(rng)]);
        script += "wait 5 " + Chr(c);
        typed += static_cast<char>(c);
    }
    expected = typed.substr(0, kMaxNameLength);
    return script + "wait 5 ENTER wait 5 F1 wait 50 N wait 50 N wait 50 N";
}

// Speed changes, the speed test now and then, and two palette changes on CGA.
std::string OptionsScript(std::mt19937& rng) {
    std::bernoulli_distribution speedTest(0.2);
    return std::string("wait 5 F2 wait 5 F2 wait 5 + wait 5 + wait 5 - ") +
           (speedTest(rng) ? "wait 5 F1 " : "") + "wait 5 ESC";
}

// Every game qualifies at rank 1, so the name is always asked for.
void EmptyTheTable() {
    for (auto& entry : highScoreTable) {
        entry = {"", INT32_MIN};
    }
}

void Soak(DisplayKind kind, uint32_t firstSeed) {
    GameFixture game(kind);
    ShowTitlePicture();
    DrawPlayfield();
    const int games = GamesPerSetUp();
    long bricks = 0;
    long checks = 0;
    int fullColumnEnds = 0;
    int32_t bestScore = 0;
    for (int g = 0; g < games; ++g) {
        const uint32_t seed = firstSeed + static_cast<uint32_t>(g);
        std::mt19937 rng(seed);
        ResetGameClock();
        SeedRandom(seed);
        if (rng() % 5 == 0) {
            ClearKeyboard();
            game.Keys(OptionsScript(rng));
            OptionsScreen();
            DrawPlayfield();
        }
        const RandomGame played = PlayRandomGame(seed);
        ASSERT_TRUE(played.ended) << "seed " << seed;
        ASSERT_EQ(played.fault, "") << "seed " << seed << " at brick " << played.faultAtBrick;
        bricks += brickTotal;
        checks += played.checks;
        fullColumnEnds += gameOverFlag;
        bestScore = std::max(bestScore, score);
        std::string expected;
        ClearKeyboard();
        game.Keys(NameScript(rng, expected));
        EmptyTheTable();
        EnterHighScore();
        ASSERT_EQ(highScoreTable[1].name, expected) << "seed " << seed;
        ASSERT_EQ(highScoreTable[1].score, score) << "seed " << seed;
        ASSERT_FALSE(AskGameOver()) << "seed " << seed;
    }
    EXPECT_GT(bricks, kFewestBricksPerGame * games) << "the games were played";
    std::cout << games << " games, " << bricks << " bricks, " << checks << " checks, "
              << fullColumnEnds << " ended by a full column, best score " << bestScore << "\n";
}

class RandomPlay : public ::testing::TestWithParam<DisplayKind> {};

TEST_P(RandomPlay, ScoresAddUpAfterEveryGame) {
    Soak(GetParam(), 1000u * static_cast<uint32_t>(GetParam() + 1));
}

INSTANTIATE_TEST_SUITE_P(SetUps, RandomPlay, ::testing::Values(kVga256, kCga, kEga),
                         DisplayParamName);

}  // namespace
