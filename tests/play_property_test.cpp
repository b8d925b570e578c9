// Many seeded games played by random keys: whatever the player does, the row values, the
// row total and the score stay consistent with the board, and the board holds only bricks
// that can stay there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "game/flow.h"
#include "game/state.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t kGuardMs = 6000000;
constexpr int kGames = 40;
constexpr int kKeyPercent = 30;  // chance that a look at the keyboard finds a new key
constexpr int kEscPerMille = 2;

// The keys of play, SPACE most of all so that bricks land.
const std::array<Keystroke, 24> kKeys = {{
    {false, ' '}, {false, ' '}, {false, ' '}, {false, ' '}, {false, ' '}, {false, ' '},
    {false, ' '}, {false, ' '}, {false, 'x'}, {true, 75},   {false, '1'}, {false, '2'},
    {false, '3'}, {false, 13},  {true, 83},   {true, 82},   {false, 'S'}, {false, 'R'},
    {false, 's'}, {false, 'h'}, {true, 72},   {false, 'p'}, {true, 80},   {false, 'H'},
}};

// The first way the state of play is inconsistent, or empty when it is not.
std::string Inconsistency() {
    int32_t total = 0;
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        int32_t codes = 0;
        for (int16_t column = 0; column < kColumns; ++column) {
            const BrickCode code = board.at(row, column);
            if (code > kTroublemaker) {
                return "code " + std::to_string(code) + " at row " + std::to_string(row);
            }
            codes += code;
        }
        if (rowValues[row] != (15 - row) * codes) {
            return "row " + std::to_string(row) + " value " + std::to_string(rowValues[row]);
        }
        total += rowValues[row];
    }
    if (rowTotal != total) {
        return "row total " + std::to_string(rowTotal) + " for " + std::to_string(total);
    }
    if (score != bonus + rowTotal) {
        return "score " + std::to_string(score) + " for bonus " + std::to_string(bonus) +
               " and row total " + std::to_string(rowTotal);
    }
    return "";
}

// The random player: at every look at the keyboard it may type a key, and it checks the state
// of play, which the game has settled by then (each landing is followed by such a look).
class RandomPlayer final : public Backend {
  public:
    explicit RandomPlayer(uint32_t seed) : random_(seed) {}
    void WaitForGameClock(uint32_t) override {}
    void Poll() override {
        ++checks;
        if (fault.empty()) {
            fault = Inconsistency();
            faultAtBrick = brickTotal;
        }
        if (Percent() >= kKeyPercent) {
            return;
        }
        if (std::uniform_int_distribution<int>(0, 999)(random_) < kEscPerMille) {
            PushKeystroke({false, 27});
            return;
        }
        PushKeystroke(kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(random_)]);
    }
    void Speaker(uint32_t, int32_t) override {}
    int16_t DetectedAdapter() override { return 9; }
    void Shutdown() override {}

    std::string fault;
    int16_t faultAtBrick = 0;
    long checks = 0;

  private:
    int Percent() { return std::uniform_int_distribution<int>(0, 99)(random_); }
    std::mt19937 random_;
};

TEST(PlayProperty, RandomGamesKeepTheScoreConsistentWithTheBoard) {
    GameFixture game(kVga256);
    const PlatformOptions saved = CurrentOptions();
    PlatformOptions guarded = saved;
    guarded.headless = true;
    guarded.lingerMs = kGuardMs;
    SetCurrentOptions(guarded);
    long bricks = 0;
    long checks = 0;
    int fullColumnEnds = 0;
    int32_t bestScore = 0;
    for (uint32_t seed = 1; seed <= kGames; ++seed) {
        SeedRandom(seed);
        ResetGameClock();
        auto player = std::make_unique<RandomPlayer>(seed);
        RandomPlayer& ref = *player;
        InstallBackend(std::move(player));
        try {
            PlayGame();
        } catch (const ProgramHalt&) {
            ADD_FAILURE() << "game " << seed << " never ended";
        }
        ref.Poll();
        EXPECT_EQ(ref.fault, "") << "game " << seed << " at brick " << ref.faultAtBrick;
        bricks += brickTotal;
        checks += ref.checks;
        fullColumnEnds += gameOverFlag;
        bestScore = std::max(bestScore, score);
        ClearKeyboard();
    }
    InstallBackend(MakeHeadlessBackend());
    SetCurrentOptions(saved);
    EXPECT_GT(bricks, kGames * 20) << "the games were played";
    std::cout << kGames << " games, " << bricks << " bricks, " << checks << " checks, "
              << fullColumnEnds << " ended by a full column, best score " << bestScore << "\n";
}

}  // namespace
