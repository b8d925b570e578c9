/*
 * Keeps the points in step with the board: each brick is worth its code times the weight of its
 * row, summed in rowValues and rowTotal, and all other points go into bonus. Every change here
 * preserves score = rowTotal + bonus. TestFullRow leaves its payout in fullRowPayout for
 * CollapseFullRow, so the two run in that order.
 */
#include "game/scoring.h"

#include "base/state.h"
#include "display/playfield.h"
#include "platform/machine/speaker.h"

int16_t fullRowPayout = 0;

namespace {

constexpr int16_t kNeighbourBonus = 2;
constexpr int16_t kFullRowFactor = 15;

bool Holds(int16_t row, int16_t column, BrickCode code) {
    return board.at(row, column) == code;
}

int16_t WeightedRowSum(int16_t row) {
    int16_t sum = 0;
    for (int16_t column = 0; column < kColumns; ++column) {
        sum += board.at(row, column);
    }
    return RowWeight(row) * sum;
}

int32_t SumOfRowValues() {
    int32_t total = 0;
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        total += rowValues[row];
    }
    return total;
}

}  // namespace

// Compares the landed brick with its neighbours except the one directly above. An equal brick
// below adds the code itself, the other six places add 2 each: code 5 with equals below and to the
// left earns 7. The row above is read unchecked, so fallRow must be at least 1.
void ScoreNeighbours() {
    const int16_t r = fallRow;
    const int16_t c = fallColumn;
    const BrickCode k = board.at(r, c);
    int32_t n = 0;
    if (r < kBottomRow) {
        if (Holds(r + 1, c, k)) {
            n += k;
        }
        if (c > 0 && Holds(r + 1, c - 1, k)) {
            n += kNeighbourBonus;
        }
        if (c < kLastColumn && Holds(r + 1, c + 1, k)) {
            n += kNeighbourBonus;
        }
    }
    if (c < kLastColumn && Holds(r, c + 1, k)) {
        n += kNeighbourBonus;
    }
    if (c > 0 && Holds(r, c - 1, k)) {
        n += kNeighbourBonus;
    }
    if (c > 0 && Holds(r - 1, c - 1, k)) {
        n += kNeighbourBonus;
    }
    if (c < kLastColumn && Holds(r - 1, c + 1, k)) {
        n += kNeighbourBonus;
    }
    if (brickTotal == kBricksPerGame) {
        n += rowTotal;
    }
    ShowBonus(n, BonusChange::Add);
}

void AddLandingValue() {
    const int16_t r = fallRow;
    const int16_t v = RowWeight(r) * board.at(r, fallColumn);
    rowValues[r] += v;
    rowTotal += v;
    score += v;
    DrawRowValue(r);
}

// Moves the brick's value from its row to the bonus, so the score is unchanged. The brick must
// still be on the board; the caller redraws the bonus field.
void BankErasedBrick(int16_t row) {
    const int16_t v = RowWeight(row) * board.at(row, fallColumn);
    bonus += v;
    rowValues[row] -= v;
    rowTotal -= v;
    DrawRowValue(row);
}

bool TestFullRow(int16_t row) {
    fullRowPayout = 0;
    bool full = true;
    bool oneKind = true;
    const BrickCode first = board.at(row, 0);
    for (int16_t column = 0; column < kColumns; ++column) {
        const BrickCode code = board.at(row, column);
        if (code == kEmptyCell || code == kTroublemaker) {
            full = false;
        }
        if (code != first) {
            oneKind = false;
        }
    }
    // A full row of mixed kinds pays 0. Code 2 pays (2 * 15) squared, 900; codes above 12 would
    // exceed int16_t. The payout counts only when the result is true.
    if (oneKind) {
        const int16_t base = first * kFullRowFactor;
        fullRowPayout = base * base;
    }
    return full;
}

void CollapseFullRow() {
    const int16_t fullRow = fallRow;
    // Works upwards, since each row must be copied down before it is overwritten itself.
    for (int16_t i = fullRow; i >= topRow; --i) {
        for (int16_t c = 0; c < kColumns; ++c) {
            if (soundOn) {
                SpeakerTone(c * i + fullRowPayout);
            }
            board.at(i, c) = board.at(i - 1, c);
            DrawCell(i, c, board.at(i, c));
            SpeakerOff();
        }
        rowValues[i] = WeightedRowSum(i);
        rowTotal = SumOfRowValues();
        DrawRowValue(i);
    }
    score += fullRowPayout;
    // Bricks that sank a row weigh less, but the score keeps their points, so the bonus takes up
    // the difference: with no payout and score 100, a rowTotal falling from 80 to 50 lifts the
    // bonus from 20 to 50.
    ShowBonus(score - rowTotal, BonusChange::Set);
    ++topRow;
}

void ShowBonus(int32_t amount, BonusChange change) {
    if (change == BonusChange::Add) {
        bonus += amount;
    } else {
        bonus = amount;
    }
    DrawBonusField();
    if (change == BonusChange::Add) {
        score += amount;
    }
    DrawScoreField();
}
