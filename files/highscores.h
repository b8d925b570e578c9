// The ten best results: the table in memory, the file PALVEK.TOP and the top-ten screen.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kRanks = 10;
inline constexpr size_t kMaxNameLength = 15;
inline constexpr int32_t kHighScoreRecordBytes = 20;

struct HighScoreEntry {
    std::string name;
    int32_t score;
};

// Ranks 1..10, best first.
extern HighScoreEntry highScoreTable[kRanks + 1];

void LoadHighScores();
void SaveHighScores();
void EnterHighScore();
void ShowTopTen();
// When the window is closed mid-run: writes the table as it stood after its last completed
// entry, and nothing when the table was never read.
void SaveCompletedHighScores();
