// The ten best results: the table in memory, its file PALVEK.TOP and the rule that ranks a
// new result.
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
// The rank a new score earns (ties rank the newer result first); 0 when it earns none.
int HighScorePlace(int32_t newScore);
// Frees that rank for a new entry: the ranks below it move one down and rank 10 is lost.
void MakeRoomForHighScore(int place);
// Puts a finished entry in the rank freed for it; it is saved with the table.
void PutHighScore(int place, const std::string& name, int32_t newScore);
// When the window is closed mid-run: writes the table as it stood after its last completed
// entry, and nothing when the table was never read.
void SaveCompletedHighScores();
