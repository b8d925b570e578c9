// The program seen from outside: options, exit codes, the detection codes, the sound log and
// the end of a headless run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/speaker.h"
#include "platform/run/backend.h"
#include "platform/run/keyscript.h"
#include "platform/run/options.h"
#include "platform/run/session.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

using Args = std::vector<std::string>;

// Bad options, bad key scripts and outputs refused for landing on a game file all end with this
// code, so the tests tell them apart by the text on stderr.
constexpr int kExitUsage = 64;
// A usage error is one line of a sensible length, whatever it quotes.
constexpr size_t kLongestUsageLine = 500;
// The run ended because the script ran out and the linger time passed. A game that is quit by its
// own keys ends with 0 instead.
constexpr int kExitScriptEnded = 125;

// A whole game: start it, drop two bricks, end it, enter a name, leave the top ten, quit.
const char* const kWholeGame =
    "F2 wait 300 SPACE wait 2000 SPACE wait 2000 ESC wait 500 \"AB\" ENTER wait 500 x "
    "wait 500 Y";

// A scratch directory that already holds the fixture data, for runs that are meant to get as far
// as the game. Plain ScratchDir serves where a directory without that data is wanted.
class GameDir : public ScratchDir {
  public:
    GameDir() { WriteFixtureData(path()); }
};

// Counts newline characters, so a last line without its newline is not counted: "a\nb" gives 1. A
// check for exactly 1 therefore also demands that a single message ends in a newline.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Program, HelpAndVersionPrintOnStdoutAndRunNothing) {
    GameDir dir;
    // The screenshot is asked for only so that its absence below shows that --help stopped the run
    // before any output was made.
    const RunResult help = RunPalvek(dir, {"--help", "--screenshot", "s.png"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--keys"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
    const RunResult version = RunPalvek(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    EXPECT_EQ(version.out.rfind("PALVEK ", 0), 0u) << version.out;
    EXPECT_EQ(CountLines(version.out), 1);
    EXPECT_FALSE(dir.Exists("PALVEK.TOP"));
    EXPECT_FALSE(dir.Exists("s.png"));
}

struct UsageCase {
    std::string name;
    Args args;
    std::string script;
    std::vector<std::string> named;  // what the one line on stderr must name
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWith64BeforeAnythingOfTheGameRuns) {
    GameDir dir;
    // The KeyScriptIsADirectory case names this folder. Without it that case would meet a missing
    // file and repeat MissingKeyScript.
    std::filesystem::create_directory(dir.File("folder"));
    // The case's own arguments are added after these, so ScreenshotOverTheTable passes
    // --screenshot twice and it is the second value that must be refused.
    Args args = {"--screenshot", "s.png", "--sound-log", "s.log"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const RunResult r = RunPalvek(dir, args, GetParam().script);
    EXPECT_EQ(r.exitCode, kExitUsage) << r.err.substr(0, kLongestUsageLine);
    EXPECT_EQ(CountLines(r.err), 1) << r.err.substr(0, kLongestUsageLine);
    // Some cases pass 100000 characters in one argument. The limit shows that the message cuts
    // what it quotes, and the substr calls keep a failing test's own output just as short.
    EXPECT_LE(r.err.size(), kLongestUsageLine) << r.err.substr(0, kLongestUsageLine);
    // Each word may stand anywhere in the message; their order is not checked.
    for (const std::string& word : GetParam().named) {
        EXPECT_NE(r.err.find(word), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(dir.Exists("PALVEK.TOP"));
    EXPECT_FALSE(dir.Exists("s.png"));
}

// Several cases rest on small details. "--s " ends in a blank so that --seed or --sound-log in the
// message cannot satisfy it. 4294967296 is 2^32, one more than 32 bits hold. The bad token sits in
// the third line of its script, after a comment, so the line count must include lines that end in
// one. The outputs over game files are spelled in mixed case, and one lies in a subdirectory,
// because the refusal must ignore both case and folder.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsageErrors,
    testing::Values(
        UsageCase{"UnknownOption", {"--bogus", "v"}, "", {"--bogus", "--help"}},
        UsageCase{"AmbiguousOption", {"--s", "5", "v"}, "", {"--s ", "--seed", "--help"}},
        UsageCase{"FlagWithValue", {"--headless=1", "v"}, "", {"--headless", "--help"}},
        UsageCase{"OptionWithoutValue", {"v", "--seed"}, "", {"--seed", "--help"}},
        UsageCase{"BadNumber", {"--seed", "12x"}, "", {"--seed", "12x"}},
        UsageCase{"NumberTooLarge", {"--seed", "4294967296"}, "", {"4294967296"}},
        UsageCase{"BadLinger", {"--linger", "soon"}, "", {"--linger"}},
        UsageCase{"MissingKeyScript", {"--headless", "--keys", "none.txt"}, "", {"none.txt"}},
        UsageCase{"KeyScriptIsADirectory", {"--headless", "--keys", "folder"}, "", {"folder"}},
        UsageCase{"BadToken", {}, "F2\nwait 100 # fine\n  SPACE bogus\n", {"line 3", "bogus"}},
        UsageCase{"SeedAfterKey", {}, "x seed 4", {"line 1", "seed"}},
        UsageCase{"MissingDirectory", {"--dir", "nowhere"}, "", {"nowhere"}},
        UsageCase{"ScreenshotOverTheTable", {"--screenshot", "PALVEK.TOP"}, "", {"--screenshot"}},
        UsageCase{"SoundLogOverTheTable", {"--sound-log", "palvek.top"}, "", {"palvek.top"}},
        UsageCase{"ReadyLogOverTheTable", {"--ready-log", "PALVEK.top"}, "", {"PALVEK.top"}},
        UsageCase{"RecordOverAPicture", {"--record", "sub/Palvec.Vga"}, "", {"Palvec.Vga"}},
        UsageCase{"ShotOverTheSettings", {}, "F2\nshot PALVEK.CFG", {"line 2", "PALVEK.CFG"}},
        // An empty value names nothing; it is not the same as leaving the option out.
        UsageCase{"EmptyKeyScriptName", {"--keys="}, "", {"--keys needs a value"}},
        UsageCase{"EmptyDirectory", {"--dir", ""}, "", {"--dir needs a value"}},
        // What is quoted of a huge argument or token is its beginning only.
        UsageCase{"HugeUnknownOption", {"--" + std::string(100000, 'x')}, "", {"--xxxx", "..."}},
        UsageCase{"HugeNumber", {"--seed", std::string(100000, '7')}, "", {"--seed", "777..."}},
        UsageCase{"HugeKeyScriptName", {"--keys", std::string(100000, 'k')}, "", {"kkk..."}},
        UsageCase{"ScriptOfNulBytes", {}, std::string(kMaxKeyScriptBytes, '\0'), {"\\x00..."}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// An output that would land on one of the game's files under another name: a symbolic link
// to it (dangling too, when the file is still to be made), or a second hard link.
struct LinkedOutput {
    std::string name;
    // Called after the test has written PALVEK.TOP, so it may link to an existing table.
    std::function<void(const ScratchDir& dir)> make;
    Args args;
    std::string script;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it the report would show the raw bytes of the struct.
void PrintTo(const LinkedOutput& c, std::ostream* out) {
    *out << c.name;
}

void LinkToTheTable(const ScratchDir& dir) {
    // The target is a relative name, which the system resolves from the directory the link lies
    // in, so it means the table beside the link whatever the working directory is.
    std::filesystem::create_symlink("PALVEK.TOP", dir.File("out.file"));
}

class LinkedOutputs : public testing::TestWithParam<LinkedOutput> {};

TEST_P(LinkedOutputs, AreRefusedWith64AndTheTableStays) {
    GameDir dir;
    // The table has the 200 bytes that a finished game leaves, filled with blanks. Comparing the
    // whole content at the end catches a truncated file as well as an overwritten one.
    const std::vector<uint8_t> table(200, 0x20);
    dir.Write("PALVEK.TOP", table);
    // The link has to be made after the table is written, since a hard link needs an existing
    // file.
    GetParam().make(dir);
    const RunResult r = RunPalvek(dir, GetParam().args, GetParam().script);
    EXPECT_EQ(r.exitCode, kExitUsage) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    // Exit code 64 alone could come from some other usage error, so the reason is checked too.
    EXPECT_NE(r.err.find("one of the game's own files"), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("PALVEK.TOP"), table);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedOutputs,
    testing::Values(
        LinkedOutput{"ScreenshotThroughALink", LinkToTheTable, {"--screenshot", "out.file"}, ""},
        LinkedOutput{"RecordThroughALink", LinkToTheTable, {"--record", "out.file"}, ""},
        LinkedOutput{"SoundLogThroughALink", LinkToTheTable, {"--sound-log", "out.file"}, ""},
        LinkedOutput{"SoundLogThroughAHardLink",
                     [](const ScratchDir& dir) {
                         // Both paths are full ones: unlike a symbolic link's text, the target of
                         // a hard link is looked up at once, from the working directory of this
                         // test.
                         std::filesystem::create_hard_link(dir.File("PALVEK.TOP"),
                                                           dir.File("out.file"));
                     },
                     {"--sound-log", "out.file"},
                     ""},
        LinkedOutput{"ScreenshotThroughADanglingLink",
                     [](const ScratchDir& dir) {
                         // A symbolic link can be made without its target, so the refusal has to
                         // work from the name the link leads to, not from comparing two existing
                         // files.
                         std::filesystem::create_symlink("PALVEK.CFG", dir.File("out.file"));
                     },
                     {"--screenshot", "out.file"},
                     ""},
        LinkedOutput{"ShotThroughALink", LinkToTheTable, {}, "F2 shot out.file"}),
    [](const auto& info) { return info.param.name; });

// A link that leads in a circle under the table's name is said to be one, not a read-only file.
TEST(Program, ATableThatIsALinkLoopSaysSo) {
    GameDir dir;
    // The link names itself, so following it never reaches a file and opening it fails with ELOOP,
    // whose system text ends the message expected below.
    std::filesystem::create_symlink("PALVEK.TOP", dir.File("PALVEK.TOP"));
    const RunResult r = RunPalvek(dir, {}, "F4");
    // A directory or a read-only file in the table's place gives code 5 as well, so the full text
    // is compared next.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.err,
              "Runtime error 5: PALVEK.TOP cannot be opened: Too many levels of symbolic links\n");
}

TEST(Program, AWholeGameEndsWithZero) {
    GameDir dir;
    const RunResult r = RunPalvek(dir, {"--screenshot", "s.png"}, kWholeGame);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(dir.Read("PALVEK.TOP").size(), 200u);
    // No display letter is passed, so the width of 320 also shows that detection chose the VGA
    // screen.
    EXPECT_EQ(ReadPng(dir.File("s.png")).width, 320);
}

// The game-clock time at which the linger message says the run ended.
long EndOfRunMs(const std::string& err) {
    const std::string still = "running at ";
    const size_t at = err.find(still);
    // Returns -1 when the phrase is missing, which is below every lower bound the linger test uses
    // and so fails there. Otherwise stol reads the digits after the phrase and stops at the first
    // other character.
    return at == std::string::npos ? -1 : std::stol(err.substr(at + still.size()));
}

bool AllDigits(const std::string& text) {
    // An empty text, a sign or a blank is refused, so a text that passes can go to stol without
    // failing for lack of a number.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A sound-log line: the clock, one blank, then a frequency or "off".
bool ParseSoundLogLine(const std::string& line, long& ms, std::string& what) {
    // The split is at the first blank: "43 19" gives ms 43 and what "19". A second blank would
    // stay in what and be refused as not a digit.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return false;
    }
    const std::string clock = line.substr(0, blank);
    what = line.substr(blank + 1);
    // A negative frequency is refused here, though the log can hold one when the program passes
    // it; the in-process test below therefore compares whole lines instead. On failure ms keeps
    // its old value, while what may already have changed.
    if (!AllDigits(clock) || !(AllDigits(what) || what == "off")) {
        return false;
    }
    ms = std::stol(clock);
    return true;
}

struct LingerCase {
    Args args;
    // The linger expected from args. With no arguments it is the program's default, 10000 ms.
    long lingerMs;
};

class Linger : public testing::TestWithParam<LingerCase> {};

TEST_P(Linger, EndsTheRunWith125AndStillWritesTheScreenshot) {
    GameDir dir;
    Args args = {"--screenshot", "s.png"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const RunResult r = RunPalvek(dir, args, "F2 wait 100");
    EXPECT_EQ(r.exitCode, kExitScriptEnded);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    // Game time moves in whole delays, so the run may end somewhat after the linger is over. The
    // script itself takes 100 ms, so a linger of 2000 must end from 2100 up to 2599.
    constexpr long kLongestSingleDelayMs = 500;
    const long endedAt = EndOfRunMs(r.err);
    EXPECT_GE(endedAt, 100 + GetParam().lingerMs) << r.err;
    EXPECT_LT(endedAt, 100 + GetParam().lingerMs + kLongestSingleDelayMs) << r.err;
    EXPECT_EQ(ReadPng(dir.File("s.png")).width, 320);
}

INSTANTIATE_TEST_SUITE_P(Times, Linger,
                         testing::Values(LingerCase{{"--linger", "2000"}, 2000},
                                         LingerCase{{"--linger", "0"}, 0}, LingerCase{{}, 10000}),
                         [](const auto& info) {
                             // A test name may not be empty, so the case without arguments needs
                             // one of its own.
                             return info.param.args.empty() ? "Default"
                                                            : NameOfArguments(info.param.args);
                         });

TEST(Program, HeadlessWithoutAScriptEndsAfterTheLinger) {
    GameDir dir;
    const RunResult r = RunPalvek(dir, {"--headless", "--linger", "50"});
    EXPECT_EQ(r.exitCode, kExitScriptEnded);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
}

TEST(Program, DirOptionRunsInThatDirectory) {
    GameDir game;
    ScratchDir elsewhere;
    elsewhere.WriteText("keys.txt", "F4");
    const RunResult r = RunPalvek(
        elsewhere, {"--dir", game.path(), "--headless", "--keys", "k.txt", "--screenshot", "s.png"},
        "");
    EXPECT_EQ(r.exitCode, kExitUsage) << "the key script is looked for in the directory";
    // With the script placed in the directory that --dir names, the same arguments now succeed.
    game.WriteText("k.txt", "F4");
    const RunResult ok = RunPalvek(elsewhere, {"--dir", game.path(), "--headless", "--keys",
                                               "k.txt", "--screenshot", "s.png"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // The relative names of the outputs are taken from the --dir directory too, and nothing is
    // left where the program was started.
    EXPECT_TRUE(game.Exists("PALVEK.TOP"));
    EXPECT_TRUE(game.Exists("s.png"));
    EXPECT_FALSE(elsewhere.Exists("PALVEK.TOP"));
}

struct DisplayCase {
    std::string name;
    Args args;
    int width;  // 0: the program never leaves text mode
    // The number of colours in the PNG's palette: 4 for CGA, 16 for EGA and 256 for VGA.
    size_t paletteSize;
    std::string message;  // what stdout must hold
};

class DisplayChoice : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayChoice, FollowsTheLetterOrTheDetectedCode) {
    GameDir dir;
    Args args = {"--screenshot", "s.png"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const RunResult r = RunPalvek(dir, args, "F4");
    // Even a run that finds no usable adapter ends with 0; that case shows in the missing picture
    // and the message on stdout.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Png png = ReadPng(dir.File("s.png"));
    EXPECT_EQ(png.width, GetParam().width);
    // Without graphics there is no picture whose height and palette could be compared.
    if (GetParam().width != 0) {
        EXPECT_EQ(png.height, 200);
        EXPECT_EQ(png.palette.size(), GetParam().paletteSize);
    }
    // The whole of stdout is compared, so an empty message demands that the program prints
    // nothing.
    EXPECT_EQ(r.out, GetParam().message);
}

std::string NoAdapter(int code) {
    // The second line is indented by eight blanks, the length of "PALVEK: ", so the two texts line
    // up. The comparison is exact, so these blanks count.
    return "PALVEK: Grafikkarte konnte nicht automatisch ermittelt werden, Code=" +
           std::to_string(code) + "\n        PALVEK mit Parameter aufrufen, siehe PALVEK.DOC.\n";
}

// Codes 1, 3 and 9 lead to CGA, EGA and VGA, and the other codes tried end in the message.
// LetterSkipsDetection uses code 2, which fails by itself in DetectMcga, so its success shows that
// the letter overrides the detected code.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayChoice,
    testing::Values(DisplayCase{"HeadlessDetectsVga", {}, 320, 256, ""},
                    DisplayCase{"SeedThenCga", {"--seed", "5", "cga"}, 320, 4, ""},
                    DisplayCase{"OptionsAfterTheLetter", {"E", "--seed", "5"}, 640, 16, ""},
                    DisplayCase{"LetterSkipsDetection", {"--detect", "2", "v"}, 320, 256, ""},
                    DisplayCase{"DetectCga", {"--detect", "1"}, 320, 4, ""},
                    DisplayCase{"DetectEga", {"--detect", "3"}, 640, 16, ""},
                    DisplayCase{"DetectVga", {"--detect", "9"}, 320, 256, ""},
                    DisplayCase{"DetectMcga", {"--detect", "2"}, 0, 0, NoAdapter(2)},
                    DisplayCase{"DetectHercules", {"--detect", "7"}, 0, 0, NoAdapter(7)},
                    DisplayCase{"DetectPc3270", {"--detect", "10"}, 0, 0, NoAdapter(10)},
                    DisplayCase{"DetectNothing", {"--detect", "-2"}, 0, 0, NoAdapter(-2)}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

struct Outcome {
    // Stays -1 when the pipe could not be made, and is set to -1 when a signal ended the program,
    // so it never equals an expected exit code.
    int exitCode = -1;
    std::string err;
};

// Runs the program in dir with its files limited to limit bytes, as on a full disk. Its
// output goes to pipes, which the limit does not touch.
Outcome RunOnFullDisk(const ScratchDir& dir, const Args& args, rlim_t limit) {
    int errPipe[2];
    if (::pipe(errPipe) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    // The child rearranges its own descriptors and limits here, which leaves those of the test
    // process untouched.
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::close(errPipe[0]);
        // Soft and hard limit are set alike, so the program cannot raise its limit again without
        // privileges. Limits are kept across an exec, which is why this is done before the program
        // is started.
        const rlimit rl = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ExecPalvekIn(dir, args);
    }
    ::close(errPipe[1]);
    Outcome outcome;
    char buffer[256];
    // Reading ends when no write end of the pipe is open, hence the parent's close of its own copy
    // just before; with it open this loop would never finish. Reading comes before waitpid so that
    // a child with much to say cannot block on a full pipe.
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) {
        outcome.err.append(buffer, static_cast<size_t>(n));
    }
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A write beyond the limit raises SIGXFSZ, which kills a process that neither ignores nor
    // handles it. That death would show as -1 here.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(RunTimeErrors, WriteOnAFullDiskEndsWith101NotASignal) {
    GameDir dir;
    dir.WriteText("keys.txt", "F4");
    // A full table takes 200 bytes, so a limit of 100 is sure to stop the write partway.
    const Outcome r = RunOnFullDisk(dir, {"--headless", "--keys", dir.File("keys.txt")}, 100);
    EXPECT_EQ(r.exitCode, 101) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("101"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("PALVEK.TOP"), std::string::npos) << r.err;
}

struct FailureCase {
    std::string name;
    std::function<void(const ScratchDir&)> damage;
    int code;
    std::string file;
    bool inGraphics;  // the error comes after the display was set up
};

class RunTimeErrorExits : public testing::TestWithParam<FailureCase> {};

TEST_P(RunTimeErrorExits, ReportOneLineAndExitWithTheCode) {
    GameDir dir;
    GetParam().damage(dir);
    const RunResult r = RunPalvek(dir, {"v", "--screenshot", "s.png"}, "F4");
    EXPECT_EQ(r.exitCode, GetParam().code) << r.err;
    // The screenshot must exist exactly when the error came after the display was set up, so an
    // unexpected picture fails as well as a missing one.
    EXPECT_EQ(dir.Exists("s.png"), GetParam().inGraphics);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    // A prefix test, so code 5 would also accept a longer number beginning with 5; the exit code
    // above settles the exact value.
    EXPECT_EQ(r.err.rfind("Runtime error " + std::to_string(GetParam().code), 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().file), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunTimeErrorExits,
    testing::Values(FailureCase{"MissingBrickImages",
                                [](const ScratchDir& d) {
                                    std::filesystem::remove(d.File("PALVEC.VGA"));
                                },
                                2, "PALVEC.VGA", true},
                    FailureCase{"HighScoresIsADirectory",
                                [](const ScratchDir& d) {
                                    std::filesystem::create_directory(d.File("PALVEK.TOP"));
                                },
                                5, "PALVEK.TOP", false},
                    FailureCase{"HighScoresReadOnly",
                                [](const ScratchDir& d) {
                                    // The size is the right one, so the missing write permission
                                    // is the sole thing wrong with the file.
                                    d.Write("PALVEK.TOP", std::vector<uint8_t>(200, 0));
                                    ::chmod(d.File("PALVEK.TOP").c_str(), 0444);
                                },
                                5, "PALVEK.TOP", false},
                    FailureCase{"HighScoresTooShort",
                                [](const ScratchDir& d) {
                                    // 50 bytes short of a table: the file opens, and the error
                                    // comes from reading it.
                                    d.Write("PALVEK.TOP", std::vector<uint8_t>(150, 0));
                                },
                                100, "PALVEK.TOP", false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SoundLog, EveryLineIsTheClockAndTheFrequencyOrOff) {
    GameDir dir;
    const RunResult r = RunPalvek(dir, {"--sound-log", "s.log"}, kWholeGame);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = ReadLines(dir.File("s.log"));
    ASSERT_FALSE(lines.empty());
    long previous = 0;
    bool clickSeen = false;
    // Indexed rather than ranged, because recognising a click needs the following line too.
    for (size_t i = 0; i < lines.size(); ++i) {
        long ms = 0;
        std::string what;
        ASSERT_TRUE(ParseSoundLogLine(lines[i], ms, what)) << lines[i];
        // Equal times are allowed, since the speaker can change more than once without the clock
        // moving.
        EXPECT_GE(ms, previous) << lines[i];
        previous = ms;
        // The click of a sweep step: 100 Hz, and off 5 ms later.
        if (what == "100" && i + 1 < lines.size() &&
            lines[i + 1] == std::to_string(ms + 5) + " off") {
            // For example "1200 100" followed by "1205 off". One such pair in the game is enough.
            clickSeen = true;
        }
    }
    EXPECT_TRUE(clickSeen);
}

// Starts the platform in this process as the program would, with a sound log.
class InProcessRun : public testing::Test {
  protected:
    void Start(Args args) {
        // The first argument is the program's name by convention, so the options start at index 1
        // as they do in main.
        args.insert(args.begin(), "palvek");
        std::vector<char*> argv;
        for (auto& a : args) {
            // The pointers lead into the strings of args, so args must not be changed after this
            // loop. It is a copy owned by this call and is gone when Start returns.
            argv.push_back(a.data());
        }
        // -1 means that the platform is up and the run may go on. A failed assertion leaves Start
        // only, and the calling test continues.
        ASSERT_EQ(StartPlatform(static_cast<int>(argv.size()), argv.data()), -1);
    }
    // Options, backend, clock and signal handling belong to the whole process, so they are put
    // back here for the next test. GoogleTest calls this after a failed assertion too.
    void TearDown() override {
        SetCurrentOptions({});
        InstallBackend(MakeHeadlessBackend());
        ResetPlatform();
        std::signal(SIGINT, SIG_DFL);
    }
    ScratchDir dir;
};

TEST_F(InProcessRun, SoundLogKeepsEveryFrequencyAsPassed) {
    ResetPlatform();
    Start({"--headless", "--sound-log", dir.File("s.log")});
    // At time 0 this gives "0 18". After 3 ms come "3 0" and "3 -7", and after 40 more "43 19" and
    // "43 off". A tone of 0 is logged as the number; "off" comes from SpeakerOff alone.
    SpeakerTone(18);
    DelayMs(3);
    SpeakerTone(0);
    SpeakerTone(-7);
    DelayMs(40);
    SpeakerTone(19);
    SpeakerOff();
    // Ends the log, so the file is read after this call and the later tone must not appear in it.
    FinishPlatform(0);
    SpeakerTone(500);  // after the end of the run: not logged
    EXPECT_EQ(ReadLines(dir.File("s.log")),
              (std::vector<std::string>{"0 18", "3 0", "3 -7", "43 19", "43 off"}));
}

}  // namespace
