/*
 * Starts two games in one shared directory at varied distances in time and checks that both
 * results reach the top-ten table. PlayPairsAtOffsets times a single game, spreads the second
 * starts over that time and gives each pair a directory of its own, whose Check compares the whole
 * table.
 */
#include "support/two_games.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

const TableEntries kOldEntries = {{"ALMA", 50}, {"BO", 40}, {"CY", 30}};

std::string GameWithEntry(const std::string& name) {
    return "F2 wait 300 ESC wait 300 \"" + name + "\" ENTER wait 50 SPACE wait 50 Y";
}

// Which game saves last depends on timing, so both orders are accepted, but a lost, doubled or
// damaged entry matches neither.
bool HoldsBoth(const TableEntries& table, const TableEntries& before) {
    TableEntries annaFirst = before;
    annaFirst.insert(annaFirst.end(), {{"ANNA", 0}, {"BERT", 0}});
    TableEntries bertFirst = before;
    bertFirst.insert(bertFirst.end(), {{"BERT", 0}, {"ANNA", 0}});
    return table == AllTen(annaFirst) || table == AllTen(bertFirst);
}

// The statics are set up once, in this order, even when several threads call: written needs the
// directory that data makes.
const std::string& DataFiles() {
    static const ScratchDir data;
    static const bool written = (WriteFixtureData(data.path()), true);
    return written ? data.path() : data.path();
}

Pair::Pair(bool tableBefore) {
    CopyFiles(DataFiles(), dir.path());
    if (tableBefore) {
        dir.Write("PALVEK.TOP", TableFile(kOldEntries));
    }
    dir.WriteText("anna.txt", GameWithEntry("ANNA"));
    dir.WriteText("bert.txt", GameWithEntry("BERT"));
}

void Pair::Check(const Ended& anna, const Ended& bert, bool tableBefore, const std::string& when) {
    EXPECT_EQ(anna.exitCode, 0) << when << ": " << anna.err;
    EXPECT_EQ(bert.exitCode, 0) << when << ": " << bert.err;
    const TableEntries table = TableEntriesOf(dir.Read("PALVEK.TOP"));
    EXPECT_TRUE(HoldsBoth(table, tableBefore ? kOldEntries : TableEntries{}))
        << when << ": " << testing::PrintToString(table);
}

void PlayPairsAtOffsets(bool tableBefore, int pairs, const GameLaunch& game) {
    DataFiles();
    Pair timing(tableBefore);
    const auto start = std::chrono::steady_clock::now();
    // A failed timing game leaves the function here, before any pair starts.
    ASSERT_EQ(RunPalvekWith(game(timing.dir, "anna.txt")).exitCode, 0);
    const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    RunInParallel(pairs, [&](int i) {
        // With 4 pairs and a game of 1000 us the offsets are 0, 250, 500 and 750 us.
        const auto offset = std::chrono::microseconds(runUs * i / pairs);
        Pair pair(tableBefore);
        // The games share a directory, so their .anna and .bert files need different names.
        const pid_t anna = StartPalvek(game(pair.dir, "anna.txt"), pair.dir.File(".anna"));
        std::this_thread::sleep_for(offset);
        const pid_t bert = StartPalvek(game(pair.dir, "bert.txt"), pair.dir.File(".bert"));
        const Ended annaEnd = WaitForPalvek(anna, pair.dir.File(".anna"));
        const Ended bertEnd = WaitForPalvek(bert, pair.dir.File(".bert"));
        pair.Check(annaEnd, bertEnd, tableBefore,
                   "second started after " + std::to_string(offset.count()) + " us");
    });
    std::printf("%d pairs of games in one directory, offsets 0 to %lld us\n", pairs,
                static_cast<long long>(runUs));
}
