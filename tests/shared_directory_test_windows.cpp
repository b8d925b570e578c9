// Two games in one folder on Windows, each ending with an entry in the top ten: both entries
// are in the table afterwards, the file is whole, and both games exit 0. Without a library to
// stop a game inside its save, the test holds the folder's lock itself: both games wait for it
// at their start, then meet at every step from there.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/machine/safe_write.h"
#include "support/file_runs.h"
#include "support/test_support.h"
#include "support/two_games.h"

namespace {

// Far longer than a whole game takes that no lock holds back.
constexpr int kHeldMs = 1500;
constexpr int kPairs = 4;

Launch Game(const ScratchDir& dir, const std::string& keys) {
    return {dir.path(), {"--headless", "--keys", keys}, {}, {}};
}

class TwoGamesOnWindows : public testing::TestWithParam<bool> {};

TEST_P(TwoGamesOnWindows, WaitForTheFoldersLockAndKeepBothEntries) {
    const bool tableBefore = GetParam();
    DataFiles();
    Pair pair(tableBefore);
    const std::vector<uint8_t> before = pair.dir.Read("PALVEK.TOP");
    pid_t anna = -1;
    pid_t bert = -1;
    {
        const DirectoryLock held(pair.dir.File("PALVEK.TOP"));
        anna = StartPalvek(Game(pair.dir, "anna.txt"), pair.dir.File(".anna"));
        bert = StartPalvek(Game(pair.dir, "bert.txt"), pair.dir.File(".bert"));
        EXPECT_FALSE(EndsWithin(anna, kHeldMs)) << "Anna's game did not wait for the lock";
        EXPECT_FALSE(EndsWithin(bert, 0)) << "Bert's game did not wait for the lock";
        EXPECT_EQ(pair.dir.Read("PALVEK.TOP"), before) << "the table changed under the lock";
    }
    const Ended annaEnd = WaitForPalvek(anna, pair.dir.File(".anna"));
    const Ended bertEnd = WaitForPalvek(bert, pair.dir.File(".bert"));
    pair.Check(annaEnd, bertEnd, tableBefore, "both waited for the lock");
}

// Started a little apart, from both at once to the second starting as the first ends.
TEST_P(TwoGamesOnWindows, KeepBothEntriesStartedAtAnyOffset) {
    const bool tableBefore = GetParam();
    PlayPairsAtOffsets(tableBefore, kPairs, Game);
}

INSTANTIATE_TEST_SUITE_P(Tables, TwoGamesOnWindows, testing::Bool(),
                         [](const auto& info) { return info.param ? "OverATable" : "NoTableYet"; });

}  // namespace
