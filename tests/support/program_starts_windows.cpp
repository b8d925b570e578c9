// Whole-program runs of the tests of the game's files, started as Windows starts programs.
// Windows has no fault shim to preload and no command to run a program as another user.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <mutex>

#include "support/file_runs.h"
#include "support/windows_process.h"

namespace {

// The processes started and not yet waited for, by their ids.
std::mutex gMutex;
std::map<pid_t, HANDLE> gStarted;

HANDLE ProcessOf(pid_t pid) {
    std::lock_guard lock(gMutex);
    const auto found = gStarted.find(pid);
    return found == gStarted.end() ? nullptr : found->second;
}

}  // namespace

pid_t StartPalvek(const Launch& launch, const std::string& errFile) {
    EXPECT_TRUE(launch.command.empty()) << "Windows runs no program under another command";
    WindowsLaunch windows{{launch.program}, launch.directory, "NUL", errFile, launch.env};
    windows.arguments.insert(windows.arguments.end(), launch.args.begin(), launch.args.end());
    const HANDLE process = StartWindowsProgram(windows);
    if (process == nullptr) {
        return -1;
    }
    const auto pid = static_cast<pid_t>(GetProcessId(process));
    std::lock_guard lock(gMutex);
    gStarted[pid] = process;
    return pid;
}

Ended WaitForPalvek(pid_t pid, const std::string& errFile, int limitMs) {
    Ended ended;
    const HANDLE process = ProcessOf(pid);
    if (process == nullptr) {
        return ended;
    }
    if (WaitForSingleObject(process, static_cast<DWORD>(limitMs)) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        ended.timedOut = true;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        ended.exitCode = static_cast<int>(code);
    }
    {
        std::lock_guard lock(gMutex);
        gStarted.erase(pid);
    }
    CloseHandle(process);
    const std::string err = ReadText(errFile);
    ended.err = WithoutCarriageReturns(std::vector<uint8_t>(err.begin(), err.end()));
    return ended;
}

bool EndsWithin(pid_t pid, int limitMs) {
    const HANDLE process = ProcessOf(pid);
    return process != nullptr &&
           WaitForSingleObject(process, static_cast<DWORD>(limitMs)) == WAIT_OBJECT_0;
}
