// Two games in one directory, Anna's and Bert's, each ending at once with score 0 and an entry
// in the top ten, as the tests of a shared directory play them on every system.
#pragma once
#include <functional>
#include <string>

#include "support/file_runs.h"
#include "support/test_support.h"

// The table some pairs find before they start.
extern const TableEntries kOldEntries;

// A game ended at once with score 0, a name, the top-ten screen and the way out.
std::string GameWithEntry(const std::string& name);

// Both score 0, and a tie ranks the newer result first: the game that saved last is above.
bool HoldsBoth(const TableEntries& table, const TableEntries& before);

// The data files, written once and copied into each pair's directory.
const std::string& DataFiles();

// A directory with the data files, the two games' key scripts (anna.txt, bert.txt) and, when
// asked, the old table.
struct Pair {
    ScratchDir dir;
    explicit Pair(bool tableBefore);
    // Both exited 0 and both entries are in a whole table.
    void Check(const Ended& anna, const Ended& bert, bool tableBefore, const std::string& when);
};

// How a pair's game is started: the launch of one of its key scripts in its directory.
using GameLaunch = std::function<Launch(const ScratchDir& dir, const std::string& keys)>;

// Pairs started a little apart, from both at once to the second starting as the first ends (a
// whole game is timed first): each leaves both entries.
void PlayPairsAtOffsets(bool tableBefore, int pairs, const GameLaunch& game);
