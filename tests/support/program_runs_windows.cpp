// What the tests' support asks of Windows: a scratch directory and whole-program runs.
#include <windows.h>

#include <random>

#include "platform/machine/host_windows.h"
#include "support/test_support.h"
#include "support/windows_process.h"

namespace {

constexpr int kNameTries = 100;

}  // namespace

ScratchDir::ScratchDir() {
    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporary);
    std::random_device random;
    for (int i = 0; i < kNameTries; ++i) {
        const std::wstring name =
            std::wstring(temporary) + L"palvek-test-" + std::to_wstring(random());
        // CreateDirectoryW fails on a name that already exists, so success means the directory is
        // new; otherwise another random name is tried, at most kNameTries times.
        if (CreateDirectoryW(name.c_str(), nullptr)) {
            path_ = Utf8Name(name);
            return;
        }
    }
}

RunResult RunPalvek(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::string& script) {
    WindowsLaunch launch{{PALVEK_BINARY}, dir.path(), dir.File(".stdout"), dir.File(".stderr"), {}};
    if (!script.empty()) {
        dir.WriteText("keys.txt", script);
        launch.arguments.insert(launch.arguments.end(), {"--headless", "--keys", "keys.txt"});
    }
    launch.arguments.insert(launch.arguments.end(), args.begin(), args.end());
    RunResult result;
    // With no process, result keeps the exit code it was constructed with, and the output files
    // are still read.
    if (const HANDLE process = StartWindowsProgram(launch)) {
        // Without this wait GetExitCodeProcess could give STILL_ACTIVE, 259, for a program still
        // running.
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
        result.exitCode = static_cast<int>(code);
        CloseHandle(process);
    }
    result.out = WithoutCarriageReturns(dir.Read(".stdout"));
    result.err = WithoutCarriageReturns(dir.Read(".stderr"));
    return result;
}
