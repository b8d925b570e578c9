// Whole-program runs for the tests of the game's files: with extra environment (the fault
// shim), under another command (another user), started together, and ended by a time limit
// that fails the test instead of hanging it. Also the table file written from the rules.
// Started as each system starts programs (program_starts.cpp, program_starts_windows.cpp);
// Windows has no fault shim, no other command and no stopped program.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Launch {
    std::string directory;
    std::vector<std::string> args;     // the program's arguments
    std::vector<std::string> env;      // NAME=value, added to the test's environment
    std::vector<std::string> command;  // runs the program, such as setpriv and its options
    std::string program = PALVEK_BINARY;
};

struct Ended {
    int exitCode = -1;  // -1 unless the program exited
    int signal = 0;     // the signal that ended it
    bool timedOut = false;
    std::string err;
};

inline constexpr int kRunTimeLimitMs = 10000;

// Starts the program with stdout and stdin on /dev/null and stderr into errFile.
pid_t StartPalvek(const Launch& launch, const std::string& errFile);
// Waits for a started program; past the limit it is killed and timedOut set.
Ended WaitForPalvek(pid_t pid, const std::string& errFile, int limitMs = kRunTimeLimitMs);
Ended RunPalvekWith(const Launch& launch, int limitMs = kRunTimeLimitMs);
// True when a started program has ended within limitMs; it is left running otherwise.
bool EndsWithin(pid_t pid, int limitMs);

// Waits until a started program stops itself (SIGSTOP); false when it ended or the limit
// passed first.
bool WaitUntilStopped(pid_t pid, int limitMs = kRunTimeLimitMs);

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

// True when a save left its new file (".NAME.xxxxxx") in the directory beside NAME.
bool LeftBeside(const std::string& directory, const std::string& name);

// Copies the files of one directory into another: threads cannot write fixtures at once.
void CopyFiles(const std::string& from, const std::string& to);

// Runs job(0) .. job(count - 1) on a few threads.
void RunInParallel(int count, const std::function<void(int)>& job);

// The number of file operations the fault shim counted in a run given PALVEK_SHIM_REPORT.
int ReportedOperations(const std::string& reportFile);

// The environment that preloads the fault shim, with the given PALVEK_SHIM_ settings.
std::vector<std::string> ShimEnvironment(const std::vector<std::string>& settings);

// A high-score table as the game stores it: the entries from rank 1, then empty entries (15
// spaces, score 0) up to rank 10; 20 bytes a rank: name length, 15 name bytes, score as
// 32-bit little-endian.
using TableEntries = std::vector<std::pair<std::string, int32_t>>;
std::vector<uint8_t> TableFile(const TableEntries& entries);
// The ten entries of a 200-byte table file (the name bytes past its length ignored); no
// entries for a file of another size.
TableEntries TableEntriesOf(const std::vector<uint8_t>& file);
// The entries of TableFile(entries): ten, the empty ones included.
TableEntries AllTen(const TableEntries& entries);
