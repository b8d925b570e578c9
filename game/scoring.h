// The rules that turn bricks into points: neighbour bonuses, row values, full rows.
#pragma once
#include <cstdint>

// The payout of the row that TestFullRow found full.
extern int16_t fullRowPayout;

void ScoreNeighbours();
void AddLandingValue();
void BankErasedBrick(int16_t row);
bool TestFullRow(int16_t row);
void CollapseFullRow();
// Add: the amount goes into the bonus and the score. Set: the amount becomes the bonus and the
// score stays. Either way both fields are drawn again.
enum class BonusChange { Add, Set };
void ShowBonus(int32_t amount, BonusChange change);

// The weight of a brick in a row: 14 in row 1 down to 1 in row 14.
inline constexpr int16_t RowWeight(int16_t row) {
    return 15 - row;
}
