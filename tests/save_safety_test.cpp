// Every save of the game's files, killed at every moment and failed at every step: afterwards
// the file is the old one or the new one, never a short one, the exit code is the run-time
// error of the failure, and the next start works.
//
// PALVEK_CRASH_KILLS sets how many kills at random times each kind of save gets besides the
// kill before and after each of its file operations (default 60).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "support/file_runs.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kDefaultRandomKills = 60;
constexpr int kSlowOperationUs = 1000;

// A game ended at once with score 0, a name, the top-ten screen and the way out.
constexpr const char* kGameWithEntry =
    "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y";
// The options screen: two presses of + make the game one step faster each, F3 saves.
constexpr const char* kSaveSettings = "F3 + + F3 F4";

const TableEntries kOldEntries = {{"ALMA", 50}, {"BO", 40}, {"CY", 30}, {"DAN", 20}, {"EVE", 10}};

// One kind of save: the file before it (none when absent) and after it.
struct SaveKind {
    const char* label;
    const char* file;
    std::optional<Bytes> before;
    Bytes after;
    const char* script;
};

Bytes Tail(Bytes head) {
    head.insert(head.end(), 6, 0xAA);
    return head;
}

std::vector<SaveKind> SaveKinds() {
    TableEntries withAnna = kOldEntries;
    withAnna.emplace_back("ANNA", 0);  // the first rank whose score is 0 or less
    return {
        {"TableAtStartUp", "PALVEK.TOP", std::nullopt, TableFile({}), "F4"},
        {"TableAtTheEnd", "PALVEK.TOP", TableFile(kOldEntries), TableFile(withAnna),
         kGameWithEntry},
        {"FirstSettings", "PALVEK.CFG", std::nullopt, Bytes{148, 0, 0, 0}, kSaveSettings},
        {"SettingsOverALongerFile", "PALVEK.CFG", Tail({100, 0, 1, 0}), Tail({98, 0, 1, 0}),
         kSaveSettings},
    };
}

// The data files and, for a save of the settings, a table, copied into each run's directory.
class Template {
  public:
    Template() { WriteFixtureData(dir_.path()); }
    void Fill(const ScratchDir& dir, const SaveKind& kind) const {
        CopyFiles(dir_.path(), dir.path());
        if (std::string(kind.file) != "PALVEK.TOP") {
            dir.Write("PALVEK.TOP", TableFile(kOldEntries));
        }
        if (kind.before) {
            dir.Write(kind.file, *kind.before);
        }
        dir.WriteText("keys.txt", kind.script);
    }

  private:
    ScratchDir dir_;
};

const Template& Data() {
    static const Template data;
    return data;
}

Launch SaveRun(const ScratchDir& dir, const SaveKind& kind, std::vector<std::string> shim) {
    shim.push_back(std::string("PALVEK_SHIM_FILE=") + kind.file);
    return {dir.path(), {"--headless", "--keys", "keys.txt"}, ShimEnvironment(shim), {}};
}

std::optional<Bytes> Content(const ScratchDir& dir, const std::string& name) {
    if (!dir.Exists(name)) {
        return std::nullopt;
    }
    return dir.Read(name);
}

std::string Shown(const std::optional<Bytes>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes" : "no file";
}

// The file is the old one or the new one, and the next start of the game works.
void ExpectWholeAndStartable(const ScratchDir& dir, const SaveKind& kind, const std::string& how) {
    const auto now = Content(dir, kind.file);
    EXPECT_TRUE(now == kind.before || now == kind.after)
        << kind.label << " " << how << ": " << kind.file << " holds " << Shown(now);
    dir.WriteText("keys.txt", "F4");
    const Ended next = RunPalvekWith({dir.path(), {"--headless", "--keys", "keys.txt"}, {}, {}});
    EXPECT_EQ(next.exitCode, 0) << kind.label << " " << how << ", next start: " << next.err;
}

int RandomKillsPerKind() {
    const char* setting = std::getenv("PALVEK_CRASH_KILLS");
    return setting != nullptr ? std::atoi(setting) : kDefaultRandomKills;
}

void PrintTo(const SaveKind& kind, std::ostream* out) {
    *out << kind.label;
}

class EverySave : public testing::TestWithParam<SaveKind> {};

// First a whole run counts the file operations of the save; then one run is killed just before
// and one just after each of them.
TEST_P(EverySave, KilledBeforeOrAfterAnyFileOperationLeavesTheOldOrTheNewFile) {
    const SaveKind& kind = GetParam();
    ScratchDir counted;
    Data().Fill(counted, kind);
    const std::string report = counted.File(".operations");
    const Ended whole = RunPalvekWith(SaveRun(counted, kind, {"PALVEK_SHIM_REPORT=" + report}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(Content(counted, kind.file), kind.after);
    const int operations = ReportedOperations(report);
    ASSERT_GE(operations, 3) << "a save opens, writes and closes at least";
    std::atomic<int> kills{0};
    RunInParallel(2 * operations, [&](int i) {
        const std::string moment = std::to_string(i + 1);
        ScratchDir dir;
        Data().Fill(dir, kind);
        const Ended run = RunPalvekWith(SaveRun(dir, kind, {"PALVEK_SHIM_KILL_AT=" + moment}));
        EXPECT_EQ(run.signal, SIGKILL) << "moment " << moment << ": " << run.err;
        kills += run.signal == SIGKILL;
        ExpectWholeAndStartable(dir, kind, "killed at moment " + moment);
    });
    std::printf("%s: %d kills at the %d moments around its file operations\n", kind.label,
                kills.load(), 2 * operations);
}

// The file operations are slowed down so that a kill at a random time of the run often lands
// inside the save; the kills that land anywhere count.
TEST_P(EverySave, KilledAtRandomTimesLeavesTheOldOrTheNewFile) {
    const SaveKind& kind = GetParam();
    const std::vector<std::string> slow = {"PALVEK_SHIM_SLOW_US=" +
                                           std::to_string(kSlowOperationUs)};
    ScratchDir timed;
    Data().Fill(timed, kind);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunPalvekWith(SaveRun(timed, kind, slow)).exitCode, 0);
    const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    std::mutex randomLock;
    std::mt19937 random(std::random_device{}());
    std::atomic<int> kills{0};
    RunInParallel(RandomKillsPerKind(), [&](int) {
        int64_t delayUs;
        {
            std::lock_guard<std::mutex> guard(randomLock);
            delayUs = std::uniform_int_distribution<int64_t>(0, runUs)(random);
        }
        ScratchDir dir;
        Data().Fill(dir, kind);
        const std::string errFile = dir.File(".stderr");
        const pid_t pid = StartPalvek(SaveRun(dir, kind, slow), errFile);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(pid, SIGKILL);
        const Ended run = WaitForPalvek(pid, errFile);
        kills += run.signal == SIGKILL;
        ExpectWholeAndStartable(dir, kind, "killed after " + std::to_string(delayUs) + " us");
    });
    std::printf("%s: %d random kills landed in runs of %lld us\n", kind.label, kills.load(),
                static_cast<long long>(runUs));
}

INSTANTIATE_TEST_SUITE_P(Saves, EverySave, testing::ValuesIn(SaveKinds()),
                         [](const auto& info) { return info.param.label; });

// An injected failure of one step of a save, and the run-time error it ends with: a full disk
// or used-up quota is error 101 (disk full); a read-only file system denies access, error 5;
// an input/output error is the nearest of these, 5 where a file is opened or renamed and 101
// where bytes are written.
struct Fault {
    const char* op;
    int error;
    int exitCode;
};

std::string ErrorName(int error) {
    switch (error) {
        case ENOSPC:
            return "ENOSPC";
        case EDQUOT:
            return "EDQUOT";
        case EROFS:
            return "EROFS";
        default:
            return "EIO";
    }
}

std::vector<Fault> Faults() {
    std::vector<Fault> faults;
    for (const char* op : {"open", "write", "fsync", "rename", "close"}) {
        const bool writes = std::string(op) != "open" && std::string(op) != "rename";
        faults.push_back({op, ENOSPC, 101});
        faults.push_back({op, EDQUOT, 101});
        faults.push_back({op, EROFS, 5});
        faults.push_back({op, EIO, writes ? 101 : 5});
    }
    return faults;
}

// A disk too full for the new file still takes the new bytes over an old file at least as long,
// as the game always wrote them, rather than lose the entry: the file is rewritten in place.
bool RewrittenInPlace(const SaveKind& kind, const Fault& fault) {
    return kind.before && kind.before->size() >= kind.after.size() &&
           (fault.error == ENOSPC || fault.error == EDQUOT) && std::string(fault.op) != "rename";
}

class FailedSave : public testing::TestWithParam<SaveKind> {};

TEST_P(FailedSave, EndsWithTheRunTimeErrorAndKeepsTheOldFile) {
    const SaveKind& kind = GetParam();
    const std::vector<Fault> faults = Faults();
    RunInParallel(static_cast<int>(faults.size()), [&](int i) {
        const Fault& fault = faults[i];
        const std::string how = std::string(fault.op) + " failing with " + ErrorName(fault.error);
        ScratchDir dir;
        Data().Fill(dir, kind);
        const Ended run = RunPalvekWith(SaveRun(
            dir, kind,
            {"PALVEK_SHIM_FAIL=" + std::string(fault.op) + ":" + std::to_string(fault.error)}));
        if (RewrittenInPlace(kind, fault)) {
            EXPECT_EQ(run.exitCode, 0) << kind.label << ", " << how << ": " << run.err;
            EXPECT_EQ(Content(dir, kind.file), kind.after) << kind.label << ", " << how;
            EXPECT_FALSE(LeftBeside(dir.path(), kind.file)) << kind.label << ", " << how;
            return;
        }
        EXPECT_EQ(run.exitCode, fault.exitCode) << kind.label << ", " << how << ": " << run.err;
        const std::string line =
            "Runtime error " + std::to_string(fault.exitCode) + ": " + kind.file + " ";
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << kind.label << ", " << how << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Content(dir, kind.file), kind.before) << kind.label << ", " << how;
        EXPECT_FALSE(LeftBeside(dir.path(), kind.file)) << kind.label << ", " << how;
        ExpectWholeAndStartable(dir, kind, how);
    });
}

INSTANTIATE_TEST_SUITE_P(Saves, FailedSave, testing::ValuesIn(SaveKinds()),
                         [](const auto& info) { return info.param.label; });

// The directory is synced after the rename, so the new file is in place when that fails: the
// run still reports it, since a power cut could yet take the rename back.
TEST(FailedSave, ADirectoryThatCannotBeSyncedIsReportedOverTheNewFile) {
    const SaveKind kind = SaveKinds()[1];
    ScratchDir dir;
    Data().Fill(dir, kind);
    const Ended run =
        RunPalvekWith(SaveRun(dir, kind, {"PALVEK_SHIM_FAIL=fsync:" + std::to_string(EIO) + ":2"}));
    EXPECT_EQ(run.exitCode, 101) << run.err;
    EXPECT_EQ(run.err.rfind("Runtime error 101: PALVEK.TOP was written, but its directory", 0), 0u)
        << run.err;
    EXPECT_EQ(Content(dir, kind.file), kind.after);
}

}  // namespace
