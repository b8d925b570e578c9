// The ends of a run, seen from outside: a signal at every stage of the game, stderr on a
// closed pipe, outputs that cannot be written, key scripts that are no text files, and memory
// running out. Every child runs under a deadline, so that a hang fails the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using Args = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr int kExitUsage = 64;
constexpr int kExitOutputFailed = 74;
constexpr int kExitScriptEnded = 125;
constexpr int kOutOfMemory = 203;
// Generous: the sanitizer build takes seconds to end a run of a large script.
constexpr auto kDeadline = 60s;
// Long enough that a run waiting for a signal never ends by itself.
const std::string kLingerForEver = "4000000000";

// The keys of one game up to its stages: drop two bricks, end it with ESC, type a name.
const std::string kToNameEntry = "F2 wait 300 SPACE wait 2000 SPACE wait 2000 ESC wait 500 \"AB\"";
const std::string kToQuestion = kToNameEntry + " ENTER wait 500 x wait 500";
const std::string kWholeGame = kToQuestion + " Y";

struct Outcome {
    bool exited = false;
    int code = -1;    // the exit code, when it exited
    int signal = 0;   // the signal that killed it, when it did not
    std::string err;  // what it wrote on stderr
    long maxRssKb = 0;
};

// build/palvek in a directory of its own, stdin from /dev/null, stderr into a file (or onto a
// pipe nobody reads).
class Child {
  public:
    Child(const ScratchDir& dir, const Args& args, bool stderrOnClosedPipe = false) : dir_(dir) {
        int closedPipe[2] = {-1, -1};
        if (stderrOnClosedPipe && ::pipe(closedPipe) != 0) {
            ADD_FAILURE() << "no pipe";
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            if (stderrOnClosedPipe) {
                ::close(closedPipe[0]);
                ::dup2(closedPipe[1], STDERR_FILENO);
            } else {
                const int err =
                    ::open(dir.File(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(err, STDERR_FILENO);
            }
            if (limitBytes_ > 0) {
                const rlimit rl = {limitBytes_, limitBytes_};
                ::setrlimit(RLIMIT_AS, &rl);
            }
            ExecPalvekIn(dir, args);
        }
        if (stderrOnClosedPipe) {
            ::close(closedPipe[0]);
            ::close(closedPipe[1]);
        }
    }

    // A child whose address space is limited to limit bytes.
    static Outcome RunLimited(const ScratchDir& dir, const Args& args, rlim_t limit) {
        limitBytes_ = limit;
        Child child(dir, args);
        limitBytes_ = 0;
        return child.Wait();
    }

    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // True once the file is there; false when the deadline passed or the child ended first.
    bool WaitForFile(const std::string& name) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            if (dir_.Exists(name)) {
                return true;
            }
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    // The end of the child; a child still running at the deadline is killed and the test fails.
    Outcome Wait() {
        Outcome outcome;
        rusage usage{};
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (pid_ > 0) {
            if (::wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
                pid_ = -1;
                outcome.maxRssKb = usage.ru_maxrss;
                break;
            }
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "the program still ran after " << kDeadline.count()
                              << " s: " << StderrSoFar();
                return outcome;
            }
            std::this_thread::sleep_for(2ms);
        }
        outcome.exited = WIFEXITED(status_);
        outcome.code = outcome.exited ? WEXITSTATUS(status_) : -1;
        outcome.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
        outcome.err = StderrSoFar();
        return outcome;
    }

    std::string StderrSoFar() const {
        const auto bytes = dir_.Exists(".stderr") ? dir_.Read(".stderr") : std::vector<uint8_t>();
        return std::string(bytes.begin(), bytes.end());
    }

  private:
    static inline rlim_t limitBytes_ = 0;
    const ScratchDir& dir_;
    pid_t pid_ = -1;
    int status_ = 0;
};

class GameDir : public ScratchDir {
  public:
    GameDir() { WriteFixtureData(path()); }
};

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The names of the ten ranks of PALVEK.TOP: records of 20 bytes, a length byte, then the name.
std::vector<std::string> RankNames(const ScratchDir& dir) {
    const auto table = dir.Read("PALVEK.TOP");
    std::vector<std::string> names;
    for (size_t record = 0; record + 20 <= table.size() && names.size() < 10; record += 20) {
        const size_t length = std::min<size_t>(table[record], 15);
        names.emplace_back(table.begin() + record + 1, table.begin() + record + 1 + length);
    }
    return names;
}

const std::string kEmptyName(15, ' ');

std::vector<std::string> NamesWithFirst(const std::string& first) {
    std::vector<std::string> names(10, kEmptyName);
    if (!first.empty()) {
        names[0] = first;
    }
    return names;
}

// ---- signals ----

struct Stage {
    std::string name;
    std::string keys;     // brings the game there; then the run waits
    std::string rankOne;  // the name at rank 1 afterwards; empty: the table as created
};

const Stage kStages[] = {
    {"Title", "wait 200", ""},
    {"Play", "F2 wait 500", ""},
    {"NameEntry", kToNameEntry + " wait 100", ""},
    {"Question", kToQuestion, "AB"},
    // The second game's entry would move AB down a rank: nothing of it may be stored.
    {"SecondNameEntry", kToQuestion + " N wait 500 ESC wait 500 \"CD\" wait 100", "AB"},
};

struct SignalCase {
    int signal;
    int exitCode;
};

const SignalCase kSignals[] = {{SIGINT, 0}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};

class SignalAtStage : public testing::TestWithParam<std::tuple<SignalCase, Stage>> {};

TEST_P(SignalAtStage, EndsInOrderKeepingCompletedEntriesAndTheScreenshot) {
    const auto& [signal, stage] = GetParam();
    GameDir dir;
    dir.WriteText("keys.txt", stage.keys + " shot ready.png");
    Child child(dir, {"--headless", "--keys", "keys.txt", "--linger", kLingerForEver,
                      "--screenshot", "s.png", "v"});
    ASSERT_TRUE(child.WaitForFile("ready.png")) << "the run never reached " << stage.name;
    child.Signal(signal.signal);
    const Outcome r = child.Wait();
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.code, signal.exitCode) << r.err;
    EXPECT_EQ(ReadPng(dir.File("s.png")).width, 320);
    EXPECT_EQ(RankNames(dir), NamesWithFirst(stage.rankOne));
}

INSTANTIATE_TEST_SUITE_P(Everywhere, SignalAtStage,
                         testing::Combine(testing::ValuesIn(kSignals), testing::ValuesIn(kStages)),
                         [](const testing::TestParamInfo<std::tuple<SignalCase, Stage>>& info) {
                             return std::string(sigabbrev_np(std::get<0>(info.param).signal)) +
                                    std::get<1>(info.param).name;
                         });

TEST(ClosedPipe, TheEndOfScriptMessageDoesNotKillTheRunBeforeItsScreenshot) {
    GameDir dir;
    dir.WriteText("keys.txt", "F2");
    Child child(
        dir, {"--headless", "--keys", "keys.txt", "--linger", "100", "--screenshot", "s.png", "v"},
        /*stderrOnClosedPipe=*/true);
    const Outcome r = child.Wait();
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.code, kExitScriptEnded);
    EXPECT_EQ(ReadPng(dir.File("s.png")).width, 320);
}

// ---- outputs ----

struct OutputCase {
    std::string name;
    Args args;
    std::string keys;
    std::string named;  // the file the one line names
    bool gameSaved;     // the game's table holds the finished entry
};

class FailedOutputs : public testing::TestWithParam<OutputCase> {};

TEST_P(FailedOutputs, EndWith74AndOneLineWhileTheGameKeepsItsFiles) {
    GameDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    dir.WriteText("keys.txt", GetParam().keys);
    Args args = {"--headless", "--keys", "keys.txt", "v"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Outcome r = Child(dir, args).Wait();
    EXPECT_EQ(r.code, kExitOutputFailed) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    if (GetParam().gameSaved) {
        EXPECT_EQ(RankNames(dir), NamesWithFirst("AB"));
    }
}

const std::string kShotAfterTheEntry = kToQuestion + " shot ";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutputs,
    testing::Values(
        OutputCase{
            "ScreenshotIsADirectory", {"--screenshot", "folder"}, kWholeGame, "folder", true},
        OutputCase{"ScreenshotInAMissingDirectory",
                   {"--screenshot", "nowhere/s.png"},
                   kWholeGame,
                   "nowhere/s.png",
                   true},
        OutputCase{"ScreenshotOnAFullDevice",
                   {"--screenshot", "/dev/full"},
                   kWholeGame,
                   "/dev/full",
                   true},
        OutputCase{"ShotIsADirectory", {}, kShotAfterTheEntry + "folder Y", "folder", true},
        OutputCase{"ShotInAMissingDirectory",
                   {},
                   kShotAfterTheEntry + "nowhere/a.png Y",
                   "nowhere/a.png",
                   true},
        OutputCase{"ShotOnAFullDevice", {}, kShotAfterTheEntry + "/dev/full Y", "/dev/full", true},
        OutputCase{"RecordOnAFullDevice", {"--record", "/dev/full"}, kWholeGame, "/dev/full", true},
        OutputCase{"RecordInAMissingDirectory",
                   {"--record", "nowhere/r.txt"},
                   kWholeGame,
                   "nowhere/r.txt",
                   true},
        // The log fills its buffer during the game: the run ends where it fails.
        OutputCase{
            "SoundLogOnAFullDevice", {"--sound-log", "/dev/full"}, kWholeGame, "/dev/full", false},
        OutputCase{"SoundLogIsADirectory", {"--sound-log", "folder"}, kWholeGame, "folder", false},
        // Each line of the ready log is written at once: the run ends at the first.
        OutputCase{
            "ReadyLogOnAFullDevice", {"--ready-log", "/dev/full"}, kWholeGame, "/dev/full", false},
        OutputCase{"ReadyLogIsADirectory", {"--ready-log", "folder"}, kWholeGame, "folder", false}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

TEST(FailedOutputs, ASoundLogThatCannotBeOpenedEndsTheRunBeforeTheGame) {
    GameDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    dir.WriteText("keys.txt", kWholeGame);
    const Outcome r =
        Child(dir, {"--headless", "--keys", "keys.txt", "--sound-log", "folder"}).Wait();
    EXPECT_EQ(r.code, kExitOutputFailed) << r.err;
    EXPECT_FALSE(dir.Exists("PALVEK.TOP"));
}

// ---- key scripts that are not text files ----

struct ScriptFileCase {
    std::string name;
    std::function<std::string(const ScratchDir&)> make;  // returns the --keys argument
    std::vector<std::string> named;
};

class KeyScriptFiles : public testing::TestWithParam<ScriptFileCase> {};

TEST_P(KeyScriptFiles, AreRefusedWith64AtOnce) {
    GameDir dir;
    const Outcome r =
        Child(dir, {"--headless", "--keys", GetParam().make(dir), "--screenshot", "s.png"}).Wait();
    EXPECT_EQ(r.code, kExitUsage) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    for (const std::string& word : GetParam().named) {
        EXPECT_NE(r.err.find(word), std::string::npos) << r.err;
    }
    EXPECT_FALSE(dir.Exists("PALVEK.TOP"));
}

constexpr size_t kSixteenMb = 16 * 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Files, KeyScriptFiles,
    testing::Values(ScriptFileCase{"Fifo",
                                   [](const ScratchDir& d) {
                                       ::mkfifo(d.File("fifo").c_str(), 0600);
                                       return std::string("fifo");
                                   },
                                   {"fifo", "not a regular file"}},
                    ScriptFileCase{"EndlessDevice",
                                   [](const ScratchDir&) { return std::string("/dev/zero"); },
                                   {"/dev/zero", "not a regular file"}},
                    ScriptFileCase{"LargerThan16Mb",
                                   [](const ScratchDir& d) {
                                       d.WriteText("big.txt", "");
                                       std::filesystem::resize_file(d.File("big.txt"),
                                                                    kSixteenMb + 1);
                                       return std::string("big.txt");
                                   },
                                   {"big.txt", "16 MB"}},
                    ScriptFileCase{"OverlongSlash",
                                   [](const ScratchDir& d) {
                                       d.WriteText("k.txt", "F2\nwait 10 \xC0\xAF\n");
                                       return std::string("k.txt");
                                   },
                                   {"line 2", "UTF-8", "\\xC0\\xAF"}},
                    ScriptFileCase{"OverlongQuoteInsideAText",
                                   [](const ScratchDir& d) {
                                       d.WriteText("k.txt", "\n\n\"a\xC0\xA2\"");
                                       return std::string("k.txt");
                                   },
                                   {"line 3", "UTF-8"}},
                    ScriptFileCase{"WaitBeyondTheClock",
                                   [](const ScratchDir& d) {
                                       d.WriteText("k.txt", "at 4294967295\nwait 1 x");
                                       return std::string("k.txt");
                                   },
                                   {"line 2", "4294967295"}}),
    [](const testing::TestParamInfo<ScriptFileCase>& info) { return info.param.name; });

TEST(KeyScriptFiles, ExactlySixteenMegabytesAreAccepted) {
    GameDir dir;
    // One long comment: the size is what is tested, and eight million keystrokes would only
    // make the run slow (under the sanitizers, slower than the deadline).
    std::string text = "#" + std::string(kSixteenMb - 2, '-') + "\n";
    dir.WriteText("k.txt", text);
    const Outcome r = Child(dir, {"--headless", "--keys", "k.txt", "--linger", "0"}).Wait();
    EXPECT_EQ(r.code, kExitScriptEnded) << r.err;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Memory in proportion to the script: a few bytes for each of its bytes, where every key
// token once took 68.
TEST(KeyScriptFiles, TakeAFewBytesOfMemoryForEachOfTheirBytes) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's own allocations hide the program's";
    }
    constexpr size_t kScriptBytes = 10 * 1024 * 1024;
    constexpr long kMostBytesPerByte = 8;
    GameDir dir;
    std::string keys;
    for (size_t i = 0; i < kScriptBytes / 2; ++i) {
        keys += "x\n";
    }
    dir.WriteText("big.txt", keys);
    dir.WriteText("small.txt", "x\n");
    const Outcome small = Child(dir, {"--headless", "--keys", "small.txt", "--linger", "0"}).Wait();
    const Outcome big = Child(dir, {"--headless", "--keys", "big.txt", "--linger", "0"}).Wait();
    ASSERT_EQ(big.code, kExitScriptEnded) << big.err;
    const long grownBytes = (big.maxRssKb - small.maxRssKb) * 1024;
    EXPECT_LT(grownBytes, kMostBytesPerByte * static_cast<long>(kScriptBytes))
        << grownBytes / static_cast<long>(kScriptBytes) << " bytes a byte";
}

// ---- memory running out ----

// The outcome of a run in an address space of limit bytes, checked: never a signal, and an
// exit other than the whole game's 0 is run-time error 203 in one line. True for 203.
bool RanOutOfMemoryInOrder(const Outcome& r, rlim_t limit) {
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal << " at " << limit << " bytes";
    if (r.code == 0) {
        return false;
    }
    EXPECT_EQ(r.code, kOutOfMemory) << limit << " bytes: " << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("Runtime error 203: no memory left", 0), 0u) << r.err;
    return true;
}

// The address space is limited ever closer to the least the program loads in, then widened
// step by step: wherever an allocation fails (at start-up, in the video state, loading the
// images, writing the screenshot) the run ends with run-time error 203, never an abort.
TEST(OutOfMemory, AnyFailedAllocationIsRunTimeError203) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer needs an address space without limit";
    }
    constexpr int kLoaderFailed = 127;
    constexpr rlim_t kStep = 64 * 1024;
    constexpr int kSteps = 48;
    GameDir dir;
    dir.WriteText("keys.txt", kWholeGame);
    const Args args = {"--headless", "--keys", "keys.txt", "--screenshot", "s.png", "v"};
    rlim_t unloadable = 1 << 20;  // too little to load the program at all
    rlim_t loads = 1ul << 32;     // the whole game runs in this much
    ASSERT_EQ(Child::RunLimited(dir, args, loads).code, 0);
    while (loads - unloadable > kStep / 4) {
        const rlim_t limit = (unloadable + loads) / 2;
        const Outcome r = Child::RunLimited(dir, args, limit);
        (r.code == kLoaderFailed ? unloadable : loads) = limit;
    }
    int outOfMemory = 0;
    for (int step = 0; step < kSteps; ++step) {
        const rlim_t limit = loads + step * kStep;
        std::filesystem::remove(dir.File("PALVEK.TOP"));
        outOfMemory += RanOutOfMemoryInOrder(Child::RunLimited(dir, args, limit), limit) ? 1 : 0;
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail";
}

}  // namespace
