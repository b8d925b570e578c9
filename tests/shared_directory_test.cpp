// Two games in one directory, started together or one a little after the other, each ending
// with an entry in the top ten: both entries are in the table afterwards, the file is whole,
// and both games exit 0.
//
// PALVEK_PAIRS sets how many pairs started at different offsets each case runs (default 24),
// besides the pairs that meet at every moment of the first game's file operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/file_runs.h"
#include "support/test_support.h"
#include "support/two_games.h"

namespace {

constexpr int kDefaultPairs = 24;
constexpr int kSlowOperationUs = 500;
// Slow enough that a signal lands inside the last save.
constexpr int kSlowLastSaveUs = 100000;
// Long enough for a whole game that the first one's lock does not hold back.
constexpr int kHeldBackMs = 150;

int Pairs() {
    const char* setting = std::getenv("PALVEK_PAIRS");
    return setting != nullptr ? std::atoi(setting) : kDefaultPairs;
}

Launch Game(const ScratchDir& dir, const std::string& keys) {
    // Slow file operations on the table widen the moments where the two can meet.
    return {dir.path(),
            {"--headless", "--keys", keys},
            ShimEnvironment({"PALVEK_SHIM_FILE=PALVEK.TOP",
                             "PALVEK_SHIM_SLOW_US=" + std::to_string(kSlowOperationUs)}),
            {}};
}

class TwoGames : public testing::TestWithParam<bool> {};

// The first game stops at one moment around one of its file operations on the table, from
// its start-up to the end of its save; the second plays its whole game meanwhile, or as far
// as the first game's lock lets it; then the first goes on. Every moment is tried once.
TEST_P(TwoGames, KeepBothEntriesWhereverTheSecondMeetsTheFirst) {
    const bool tableBefore = GetParam();
    DataFiles();
    Pair counted(tableBefore);
    const std::string report = counted.dir.File(".operations");
    Launch anna = Game(counted.dir, "anna.txt");
    anna.env.push_back("PALVEK_SHIM_REPORT=" + report);
    ASSERT_EQ(RunPalvekWith(anna).exitCode, 0);
    const int moments = 2 * ReportedOperations(report);
    ASSERT_GE(moments, 8) << "a start-up read and a save";
    RunInParallel(moments, [&](int i) {
        const std::string when =
            "the second game ran while the first stopped at moment " + std::to_string(i + 1);
        Pair pair(tableBefore);
        Launch stopped = Game(pair.dir, "anna.txt");
        stopped.env.push_back("PALVEK_SHIM_STOP_AT=" + std::to_string(i + 1));
        const pid_t first = StartPalvek(stopped, pair.dir.File(".anna"));
        ASSERT_TRUE(WaitUntilStopped(first)) << when;
        const pid_t second = StartPalvek(Game(pair.dir, "bert.txt"), pair.dir.File(".bert"));
        // Where the first holds the lock, the second waits for it until the first goes on.
        EndsWithin(second, kHeldBackMs);
        ::kill(first, SIGCONT);
        const Ended annaEnd = WaitForPalvek(first, pair.dir.File(".anna"));
        const Ended bertEnd = WaitForPalvek(second, pair.dir.File(".bert"));
        pair.Check(annaEnd, bertEnd, tableBefore, when);
    });
    std::printf("%d interleavings of two games in one directory\n", moments);
}

// Started a little apart, from both at once to the second starting as the first saves.
TEST_P(TwoGames, KeepBothEntriesStartedAtAnyOffset) {
    const bool tableBefore = GetParam();
    PlayPairsAtOffsets(tableBefore, Pairs(), Game);
}

INSTANTIATE_TEST_SUITE_P(Tables, TwoGames, testing::Bool(),
                         [](const auto& info) { return info.param ? "OverATable" : "NoTableYet"; });

// The directory's lock held by this test, as flock(1) or any program that may read the
// directory can hold it, for as long as it likes.
class HeldLock {
  public:
    explicit HeldLock(const std::string& dir)
        : handle_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(handle_, LOCK_EX), 0);
    }
    ~HeldLock() { ::close(handle_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int handle_;
};

// True once the program has the directory open: it is then waiting for its lock. (Until the
// program is started in the child, the child holds this test's handles.)
bool WaitsForTheLock(pid_t pid, const std::string& dir, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const std::string process = "/proc/" + std::to_string(pid);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::error_code error;
        if (std::filesystem::read_symlink(process + "/exe", error) != PALVEK_BINARY) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(entry.path(), unreadable) == dir) {
                return true;
            }
        }
    }
    return false;
}

const std::string kLockLine =
    "palvek: the directory of PALVEK.TOP has been locked by another "
    "program for ";

struct EndSignal {
    const char* name;
    int signal;
    int exitCode;
};

void PrintTo(const EndSignal& signal, std::ostream* out) {
    *out << signal.name;
}

class LockedDirectory : public testing::TestWithParam<EndSignal> {};

// A signal ends the wait for a lock that is never given up: the run ends in order with the
// signal's exit code, saying why in one line, and the table is the one that was there.
TEST_P(LockedDirectory, ASignalEndsTheWaitInOrder) {
    Pair pair(true);
    const HeldLock held(pair.dir.path());
    const pid_t game = StartPalvek(Game(pair.dir, "anna.txt"), pair.dir.File(".anna"));
    ASSERT_TRUE(WaitsForTheLock(game, pair.dir.path(), kRunTimeLimitMs));
    ::kill(game, GetParam().signal);
    const Ended end = WaitForPalvek(game, pair.dir.File(".anna"));
    EXPECT_FALSE(end.timedOut) << "still waiting after " << kRunTimeLimitMs << " ms";
    EXPECT_EQ(end.exitCode, GetParam().exitCode) << end.err;
    EXPECT_EQ(end.err.rfind(kLockLine, 0), 0u) << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
    EXPECT_EQ(pair.dir.Read("PALVEK.TOP"), TableFile(kOldEntries));
}

INSTANTIATE_TEST_SUITE_P(Signals, LockedDirectory,
                         testing::Values(EndSignal{"Sigterm", SIGTERM, 128 + SIGTERM},
                                         EndSignal{"Sigint", SIGINT, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal that comes during the last save, after the game's last wait, still gives the run
// the signal's exit code; the save is whole and holds the entry.
TEST(SignalInTheLastSave, EndsWithTheSignalsCode) {
    Pair pair(true);
    const Launch slow{pair.dir.path(),
                      {"--headless", "--keys", "anna.txt"},
                      ShimEnvironment({"PALVEK_SHIM_FILE=PALVEK.TOP",
                                       "PALVEK_SHIM_SLOW_US=" + std::to_string(kSlowLastSaveUs)}),
                      {}};
    const pid_t game = StartPalvek(slow, pair.dir.File(".anna"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!LeftBeside(pair.dir.path(), "PALVEK.TOP") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(LeftBeside(pair.dir.path(), "PALVEK.TOP")) << "the last save never began";
    ::kill(game, SIGTERM);
    const Ended end = WaitForPalvek(game, pair.dir.File(".anna"));
    EXPECT_EQ(end.exitCode, 128 + SIGTERM) << end.err;
    EXPECT_EQ(TableEntriesOf(pair.dir.Read("PALVEK.TOP")),
              AllTen({{"ALMA", 50}, {"BO", 40}, {"CY", 30}, {"ANNA", 0}}));
}

// Without a signal the game waits for a holder that keeps the lock for 10 s, then saves
// without it: its write is whole all the same.
TEST(LockedDirectoryForGood, IsWaitedForTenSecondsThenTheSaveGoesOn) {
    Pair pair(false);
    pair.dir.WriteText("quit.txt", "F4");
    const HeldLock held(pair.dir.path());
    const auto start = std::chrono::steady_clock::now();
    const Ended end = RunPalvekWith(Game(pair.dir, "quit.txt"), 3 * kRunTimeLimitMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err.rfind(kLockLine, 0), 0u) << end.err;
    EXPECT_NE(end.err.find(" s; the save goes on without the lock\n"), std::string::npos)
        << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_EQ(pair.dir.Read("PALVEK.TOP"), TableFile({}));
}

}  // namespace
