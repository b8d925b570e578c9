// Starting a program on Windows for the tests: its command line from the arguments, its
// standard handles on files, a working directory and settings added to the environment.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct WindowsLaunch {
    std::vector<std::string> arguments;  // the program first
    std::string directory;
    std::string out = "NUL";  // the files its stdout and stderr go to
    std::string err = "NUL";
    std::vector<std::string> env;  // NAME=value, added to the test's environment
};

// The started program's process, or nullptr; the caller closes it.
HANDLE StartWindowsProgram(const WindowsLaunch& launch);

// The file's text with Windows' line ends (CR LF) as LF, as the tests read lines.
std::string WithoutCarriageReturns(const std::vector<uint8_t>& bytes);
